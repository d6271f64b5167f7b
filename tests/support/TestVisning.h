#pragma once
// An in-memory view for tests, with the orchestrator it serves: every control
// is a plain value, the log is a list, and the event pump runs the Qt Core
// event loop once. settUrl hands an address to the orchestrator as the
// intake does (the command-line address counts as the command line's).

#include "analysis/Kjoring.h"
#include "app/Styring.h"
#include "app/Visning.h"
#include "download/Jobb.h"
#include "web/HentSide.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace vmt {

class TestVisning : public Visning {
  public:
    TestVisning();
    ~TestVisning() override;

    // --- The sink
    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override;
    void settOpptatt(bool o) override { opptatt = o; }

    // --- The view
    void settFase(Fase f) override;
    void visAdresse(const QString& adresse) override { urlTekst = adresse; }
    void visProgram(const QString& tittel, const QStringList& tekster, int valg) override;
    void visFremdrift(const Fremdrift& f) override;
    void visKoPlass(int episode, int antall) override;
    bool visEpisodeliste(const Katalog&) override { return false; }
    void visFerdigFil(const QString& fil, bool iFilbehandler) override;
    void visKoSlutt(const QString& oppsummering, const QString& sisteFil, bool iFilbehandler) override;
    void visMelding(const QString& t) override { meldinger << t; }
    void tilForgrunn() override { ++forgrunnKall; }
    void avslutt(int kode) override { avsluttKode = kode; }
    bool avslutningBedt() const override { return avsluttKode >= 0; }
    bool harSkjerm() const override { return skjerm; }
    void skrivLoggVedSlutt() override { ++loggSkrevet; }

    // --- The orchestrator and its settings model
    Styring& styring() { return *m_styring; }
    Oppsett& oppsett() { return m_styring->oppsett(); }
    bool valg(Valg v) const { return m_styring->valg(v); }
    void settValg(Valg v, bool pa) { oppsett().sett(v, pa); }
    Program& program() { return m_styring->program(); }
    // The run's values for a stage called on its own.
    Kjoring kjoring();
    // The address at hand, taken without an analysis (a test that starts the
    // job by itself).
    void taAdresse(const QString& url);
    // The running job; else a job for the tests that drive its steps one by
    // one, whose progress reaches this view.
    Jobb& jobb();

    // --- The URL field, the title field and the stream choice
    QString url() const { return urlTekst; }
    // An address copied (or given as the command line's first argument).
    void settUrl(const QString& url);
    QString tittel() const { return tittelTekst; }
    void settTittel(const QString& t) { tittelTekst = t; }
    int valgtStrom() const { return valgt; }
    // The user's choice in the stream list.
    void settValgtStrom(int i) { valgt = i; }
    void visStrommer(const QStringList& tekster) {
        strommer = tekster;
        valgt = -1;
    }

    // --- For the tests
    // Log texts without time stamps, in order.
    QStringList logg;
    // True when some log text contains the piece.
    bool loggHar(const QString& bit) const;
    // The log as two windows running the same analysis share it: their own
    // folders and the clock in temporary file names left out.
    QStringList sammenlignbarLogg() const;

    QTemporaryDir rot; // ut/, temp/ and prog/ live here

  private:
    std::unique_ptr<Styring> m_styring;
    std::unique_ptr<Jobb> m_jobb;

  public:
    // The settings and the command line, as the orchestrator holds them.
    QString &ffmpeg, &mkvpropedit, &ut, &temp;
    QStringList& args;
    QString& progMappe;
    bool& kjorAnalyse; // false: settUrl only takes the address, no analysis

    QString urlTekst, tittelTekst;
    bool urlErAktiv = true, tittelErAktiv = true;
    QStringList strommer;
    int valgt = -1;
    bool stromvalgErAktiv = false, startErAktiv = false;
    QString label1;
    bool label1Synlig = false, fremdriftSynlig = false;
    int fremdriftMaks = 100, fremdriftPos = 0;
    QString fremdriftHint;
    // Each new share of the whole job the bar showed (-1 = none), in order.
    QList<int> prosenter;
    int forgrunnKall = 0;
    bool oppsettAktiv = true, timer1 = true, timer2 = false, slippmal = true, opptatt = false;
    QStringList meldinger, vist, varslet;
    // The status bar's line: the last log text without "Debug", or a queue's summary.
    QString statuslinje;
    // The summaries of the queues that ended, in order.
    QStringList koSlutt;
    int koEpisode = 0, koAntall = 0;
    int avsluttKode = -1; // -1 = not asked to end
    bool skjerm = true;   // false: as on the offscreen platform
    int loggSkrevet = 0;  // calls of skrivLoggVedSlutt
    int analyser = 0;     // number of analysis runs started by settUrl
    // Called with each log text once it is in the log, before the events run.
    std::function<void(const QString&)> vedLogg;
    // Called with every progress value the job shows.
    std::function<void(const Fremdrift&)> vedFremdrift;
    Fase fase = Fase::Ledig;
};

// The window's handlers, as the tests press them.
inline void startNedlasting(TestVisning& v) {
    v.styring().jobber().startNedlasting(v.valgtStrom(), v.tittel());
}
inline void AvbrytNedlasting(TestVisning& v) {
    v.styring().jobber().AvbrytNedlasting();
}
inline void AvbrytJobb(TestVisning& v) {
    v.styring().jobber().AvbrytJobb();
}
inline bool JobbKjorer(TestVisning& v) {
    return v.styring().jobber().kjorer();
}
inline bool GyldigUrl(TestVisning& v, QString& url) {
    return v.styring().inntak().GyldigUrl(url);
}
inline void taUtklipp(TestVisning& v, const std::optional<QString>& utklipp, UrlTimerTilstand& t) {
    v.styring().inntak().taUtklipp(utklipp, t);
}
inline void taSlipp(TestVisning& v, const QString& adresse) {
    v.styring().inntak().taSlipp(adresse);
}
// The watchdog's tick: the running job's, else the test's own job's.
void tikkVakt(TestVisning& v);
inline Steg StegFra(TestVisning& v) {
    return Steg{v, v.valg(Valg::Debug), v.program().adresse, v.temp, v.tittel()};
}

// Fetching ahead off while it lives, for tests that follow the requests one
// by one at the server.
struct UtenForhandshenting {
    UtenForhandshenting() { settForhandshenting(false); }
    ~UtenForhandshenting() { settForhandshenting(true); }
    UtenForhandshenting(const UtenForhandshenting&) = delete;
    UtenForhandshenting& operator=(const UtenForhandshenting&) = delete;
};

} // namespace vmt
