#pragma once
// A view without a window, for runs that no one watches (a timer's
// "--oppdater-fulgte"): the log goes to standard error, the progress
// watchdog ticks every 500 ms while a job runs, and nothing waits for a user.

#include "app/Visning.h"

#include <QTimer>

#include <functional>

namespace vmt {

class Styring;

class Konsollvisning : public Visning {
  public:
    Konsollvisning();

    // The orchestrator whose watchdog the view ticks (set before a job runs).
    Styring* styring = nullptr;
    // Where each log line goes; standard error unless set.
    std::function<void(const QString&)> vedLogg;

    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override;
    void settOpptatt(bool) override {}
    bool lukkes() const override { return m_lukkes; }
    // A termination signal: the running job is stopped and no new one starts.
    void stopp();

    void settFase(Fase fase) override;
    void visAdresse(const QString&) override {}
    void visProgram(const QString&, const QStringList&, int) override {}
    void visFremdrift(const Fremdrift&) override {}
    void visKoPlass(int, int) override {}
    bool visEpisodeliste(const Katalog&) override { return false; }
    void visFerdigFil(const QString&, bool) override {}
    void visKoSlutt(const QString& oppsummering, const QString&, bool) override;
    void visMelding(const QString& tekst) override { LoggLinje(tekst); }
    void tilForgrunn() override {}
    void avslutt(int kode) override { m_kode = kode; }
    bool avslutningBedt() const override { return m_kode >= 0; }
    bool harSkjerm() const override { return false; }
    void skrivLoggVedSlutt() override {}

  private:
    QTimer m_timer2;
    int m_kode = -1;
    bool m_lukkes = false;
};

// "vmt-strimhent --oppdater-fulgte": the followed series checked for new
// episodes with the settings file's values, without a window or a display.
// One line per episode on standard output ("Lagret: FIL", "Feilet: NAVN"),
// the log on standard error. Needs a QCoreApplication; returns the exit
// status: 0 when every new episode was saved or there was none, 1 otherwise.
int OppdaterFulgte();

} // namespace vmt
