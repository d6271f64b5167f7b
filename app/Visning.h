#pragma once
// What the orchestrator needs of the window: the sink for the log, and a
// small view that renders the phase and the values it is handed. The Qt
// window implements it; tests implement it with plain values.

#include "download/Jobb.h"
#include "platform/Rapport.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Katalog;

// What the user can do now.
enum class Fase {
    Ledig,      // addresses are taken (clipboard, drops), Start takes the chosen stream
    Analyserer, // an address is being analysed: no new address, no Start
    LasterNed,  // a job runs: everything locked but "Avbryt"
};

class Visning : public Rapport {
  public:
    virtual void settFase(Fase fase) = 0;
    // The address at hand in the URL field; empty when none (given up or done).
    virtual void visAdresse(const QString& adresse) = 0;
    // The programme found: its title and its streams with the pre-selection
    // (-1 = none). An empty list clears the stream choice.
    virtual void visProgram(const QString& tittel, const QStringList& strommer, int valgt) = 0;
    virtual void visFremdrift(const Fremdrift& f) = 0;
    // The running queue's place ("Episode 3 av 12"); antall 0 when it has ended.
    virtual void visKoPlass(int episode, int antall) = 0;
    // Shows the episode list of a series, season or podcast; the list starts
    // the queue itself. False when this window has no such list.
    virtual bool visEpisodeliste(const Katalog& katalog) = 0;
    // A finished file: told beyond the log (a notification), and shown in the
    // file manager when iFilbehandler.
    virtual void visFerdigFil(const QString& fil, bool iFilbehandler) = 0;
    // A queue has ended: its summary ("3 av 4 episoder lagret, 1 feilet") as
    // the one notification of the queue and the status bar's line. sisteFil
    // is the last file it made (empty when none), shown in the file manager
    // when iFilbehandler.
    virtual void visKoSlutt(const QString& oppsummering, const QString& sisteFil, bool iFilbehandler) = 0;
    // A message box with the text, or only the log when no display is there.
    virtual void visMelding(const QString& tekst) = 0;

    // --- The application
    // An analysis starts: the window comes to the front on its download tab.
    virtual void tilForgrunn() = 0;
    // Asks the application to end with this exit status once control returns
    // to the event loop.
    virtual void avslutt(int kode) = 0;
    // True once avslutt() has been asked for.
    virtual bool avslutningBedt() const = 0;
    // False on a platform where no one sees the window (offscreen, minimal).
    virtual bool harSkjerm() const = 0;
    // The log file is written at shut-down whatever the Debug option says.
    virtual void skrivLoggVedSlutt() = 0;
};

} // namespace vmt
