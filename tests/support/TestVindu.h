#pragma once
// An in-memory main window for tests: every control is a plain value, the log
// is a list, and the event pump runs the Qt Core event loop once. Changing the
// URL field runs the analysis handler, as the real window does.

#include "shell/Vindu.h"
#include "web/HentSide.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace vmt {

class TestVindu : public Vindu {
  public:
    TestVindu();
    ~TestVindu() override;

    // --- Vindu
    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override;
    void settOpptatt(bool o) override { opptatt = o; }
    bool valg(Valg v) const override { return valgene.value(int(v), valgStandard(v)); }
    Tilstand& tilstand() override { return tilst; }
    QString url() const override { return urlTekst; }
    void settUrl(const QString& url) override;
    bool urlAktiv() const override { return urlErAktiv; }
    void settUrlAktiv(bool a) override { urlErAktiv = a; }
    QString tittel() const override { return tittelTekst; }
    void settTittel(const QString& t) override { tittelTekst = t; }
    void settTittelAktiv(bool a) override { tittelErAktiv = a; }
    void visStrommer(const QStringList& tekster) override;
    int valgtStrom() const override { return valgt; }
    void settValgtStrom(int i) override { valgt = i; }
    void settStromvalgAktiv(bool a) override { stromvalgErAktiv = a; }
    bool startAktiv() const override { return startErAktiv; }
    void settStartAktiv(bool a) override { startErAktiv = a; }
    void settStorrelseTekst(const QString& t) override { label1 = t; }
    void visStorrelseTekst(bool s) override { label1Synlig = s; }
    void visFremdrift(bool s) override { fremdriftSynlig = s; }
    int fremdriftMax() const override { return fremdriftMaks; }
    void settFremdriftMax(int m) override { fremdriftMaks = m; }
    void settFremdrift(int p) override { fremdriftPos = p; }
    void settFremdriftHint(const QString& t) override { fremdriftHint = t; }
    void tilForgrunn() override { ++forgrunnKall; }
    void nedlastingHintAv() override {}
    QString ffmpegSti() const override { return ffmpeg; }
    QString mkvpropeditSti() const override { return mkvpropedit; }
    QString utFelt() const override { return ut; }
    QString tempFelt() const override { return temp; }
    void SettOppsettAktiv(bool a) override { oppsettAktiv = a; }
    void settUrlTimer(bool p) override { timer1 = p; }
    void settFremdriftTimer(bool p) override;
    void settSlippmal(bool p) override { slippmal = p; }
    QStringList argumenter() const override { return args; }
    QString programMappe() const override { return progMappe; }
    void visMelding(const QString& t) override { meldinger << t; }
    void avslutt(int kode) override { avsluttKode = kode; }
    void visIFilbehandler(const QString& fil) override { vist << fil; }
    bool avslutningBedt() const override { return avsluttKode >= 0; }
    bool harSkjerm() const override { return skjerm; }
    void skrivLoggVedSlutt() override { ++loggSkrevet; }

    // --- For the tests
    void settValg(Valg v, bool pa) { valgene[int(v)] = pa; }
    // Log texts without time stamps, in order.
    QStringList logg;
    // True when some log text contains the piece.
    bool loggHar(const QString& bit) const;
    // The log as two windows running the same analysis share it: their own
    // folders and the clock in temporary file names left out.
    QStringList sammenlignbarLogg() const;

    QTemporaryDir rot; // ut/, temp/ and prog/ live here
    Tilstand tilst;
    QMap<int, bool> valgene;
    QString urlTekst, tittelTekst;
    bool urlErAktiv = true, tittelErAktiv = true;
    QStringList strommer;
    int valgt = -1;
    bool stromvalgErAktiv = false, startErAktiv = false;
    QString label1;
    bool label1Synlig = false, fremdriftSynlig = false;
    int fremdriftMaks = 100, fremdriftPos = 0;
    QString fremdriftHint;
    int forgrunnKall = 0;
    QString ffmpeg, mkvpropedit, ut, temp, progMappe;
    bool oppsettAktiv = true, timer1 = true, timer2 = false, slippmal = true, opptatt = false;
    QStringList args, meldinger, vist;
    int avsluttKode = -1;    // -1 = not asked to end
    bool skjerm = true;      // false: as on the offscreen platform
    int loggSkrevet = 0;     // calls of skrivLoggVedSlutt
    int analyser = 0;        // number of analysis runs started by settUrl
    bool kjorAnalyse = true; // false: settUrl only records the address
    // Called with each log text once it is in the log, before the events run.
    std::function<void(const QString&)> vedLogg;

  private:
    class Timer2Pumpe;
    Timer2Pumpe* m_timer2 = nullptr;
};

// Fetching ahead off while it lives, for tests that follow the requests one
// by one at the server.
struct UtenForhandshenting {
    UtenForhandshenting() { settForhandshenting(false); }
    ~UtenForhandshenting() { settForhandshenting(true); }
    UtenForhandshenting(const UtenForhandshenting&) = delete;
    UtenForhandshenting& operator=(const UtenForhandshenting&) = delete;
};

} // namespace vmt
