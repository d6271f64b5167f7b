#pragma once
// The narrow interface through which the analysis and the download work on the
// main window: the log, the fields, the options, the progress display, the
// control states and the message pump. The Qt window implements it; tests
// implement it with plain values.

#include "platform/Rapport.h"
#include "shell/Tilstand.h"
#include "shell/Valg.h"
#include "web/Steg.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Katalog;

class Vindu : public Rapport {
  public:
    // --- Options, read from their check boxes at the moment of use
    virtual bool valg(Valg v) const = 0;

    // --- Program state fields of the window
    virtual Tilstand& tilstand() = 0;

    // --- "  Nedlasting  " tab
    virtual QString url() const = 0;
    // Writes the URL field; a change of its text runs the analysis handler
    // (LabeledEditUrlChange) before this returns.
    virtual void settUrl(const QString& url) = 0;
    virtual bool urlAktiv() const = 0;
    virtual void settUrlAktiv(bool aktiv) = 0;

    virtual QString tittel() const = 0;
    virtual void settTittel(const QString& tittel) = 0;
    virtual void settTittelAktiv(bool aktiv) = 0;

    // Stream choice (RadioGroup1): one item per text, replacing the items
    // shown; the choice is cleared.
    virtual void visStrommer(const QStringList& tekster) = 0;
    virtual int valgtStrom() const = 0; // -1 = none
    virtual void settValgtStrom(int indeks) = 0;
    virtual void settStromvalgAktiv(bool aktiv) = 0;

    virtual bool startAktiv() const = 0; // Button6
    // "Avbryt" beside "Start nedlasting", shown while a job runs.
    virtual void visAvbryt(bool synlig) { (void)synlig; }
    virtual void settStartAktiv(bool aktiv) = 0;

    // Label1 and ProgressBar1.
    virtual void settStorrelseTekst(const QString& tekst) = 0;
    virtual void visStorrelseTekst(bool synlig) = 0;
    virtual void visFremdrift(bool synlig) = 0;
    virtual int fremdriftMax() const = 0;
    virtual void settFremdriftMax(int max) = 0;
    virtual void settFremdrift(int posisjon) = 0;
    // Hint text of ProgressBar1 ("Forventet filstørrelse ca. " + n + " MB").
    virtual void settFremdriftHint(const QString& tekst) { (void)tekst; }
    // The running queue's place ("Episode 3 av 12"), shown beside the
    // progress bar for the whole episode; antall 0 when the queue has ended.
    virtual void visKoPlass(int episode, int antall) {
        (void)episode;
        (void)antall;
    }

    // Brings the window to the front, makes "  Nedlasting  " the active tab
    // and turns that tab's hint off.
    virtual void tilForgrunn() = 0;
    // Turns the hint of the "  Nedlasting  " tab off (without raising).
    virtual void nedlastingHintAv() = 0;

    // --- "  Oppsett  " tab
    virtual QString ffmpegSti() const = 0;      // LabeledEditFfmpeg
    virtual QString mkvpropeditSti() const = 0; // LabeledMkvpropedit
    virtual QString utFelt() const = 0;         // LabeledEditUt
    virtual QString tempFelt() const = 0;       // LabeledEditTemp
    virtual void SettOppsettAktiv(bool aktiv) = 0;

    // --- Timers and drop target
    virtual void settUrlTimer(bool pa) = 0;       // URL timer
    virtual void settFremdriftTimer(bool pa) = 0; // progress timer
    virtual void settSlippmal(bool pa) = 0;

    // --- Application
    // Command-line arguments after the program name (index 0 = first argument).
    virtual QStringList argumenter() const = 0;
    // The folder of the executable (without trailing separator).
    virtual QString programMappe() const = 0;
    // A message box with the text, or only the log when no display is there.
    virtual void visMelding(const QString& tekst) = 0;
    // Asks the application to end with this exit status once control returns
    // to the event loop.
    virtual void avslutt(int kode) = 0;
    // Shows the episode list of a series, season or podcast; the list starts
    // the queue itself. False when this window has no such list.
    virtual bool visEpisodeliste(const Katalog& /*katalog*/) { return false; }
    // Shows a finished file selected in the file manager.
    virtual void visIFilbehandler(const QString& fil) = 0;
    // A finished file, told to the user beyond the log (a desktop notification).
    virtual void varsleFerdig(const QString& fil) { (void)fil; }
    // True once avslutt() has been asked for.
    virtual bool avslutningBedt() const { return false; }
    // False on a platform where no one sees the window (offscreen, minimal).
    virtual bool harSkjerm() const { return true; }
    // The log file is written at shut-down (after the settings) whatever the
    // Debug option says.
    virtual void skrivLoggVedSlutt() {}
};

// What a stage below the analysis needs of this window's run.
inline Steg StegFra(Vindu& v) {
    return Steg{v, v.valg(Valg::Debug), v.tilstand().program.adresse, v.tilstand().TempDir, v.tittel()};
}
// A temporary file named after the title field.
inline QString TempFilnavn(Vindu& v, const QString& suffiks) {
    return TempFilnavn(v.tilstand().TempDir, v.tittel(), suffiks);
}

} // namespace vmt
