#pragma once
// A view without a window, for runs that no one watches (a timer's
// "--oppdater-fulgte"): the log goes to standard error, and nothing waits
// for a user.

#include "app/Visning.h"
#include "settings/Innstillinger.h"

#include <functional>

namespace vmt {

class Konsollvisning : public Visning {
  public:
    // Where each log line goes; standard error unless set.
    std::function<void(const QString&)> vedLogg;

    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override {}
    void settOpptatt(bool) override {}
    bool lukkes() const override { return m_lukkes; }
    // A termination signal came: the run does not count as done.
    void stopp() { m_lukkes = true; }

    void settFase(Fase) override {}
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
    int m_kode = -1;
    bool m_lukkes = false;
};

// The settings file's values for a run without a window, with the defaults
// the window would start with (the video folder, the program's temporary
// folder, ffmpeg and mkvpropedit on the path); "Info: " when the temporary
// folder had to be another.
Oppsett KommandolinjeOppsett(Konsollvisning& v);

// "vmt-strimhent --oppdater-fulgte": the followed series checked for new
// episodes with the settings file's values, without a window or a display.
// One line per episode on standard output ("Lagret: FIL", "Feilet: NAVN"),
// the log on standard error. Needs a QCoreApplication; returns the exit
// status: 0 when every new episode was saved or there was none, 1 otherwise.
int OppdaterFulgte();

} // namespace vmt
