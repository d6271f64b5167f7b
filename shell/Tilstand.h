#pragma once
// The program state of the main window: the programme the last analysis found,
// and the values of the running download and its watchdog. No field is saved
// between runs.

#include "analysis/Program.h"
#include "shell/Valg.h"

#include <QString>

#include <memory>

namespace vmt {

class NavneLaas;

struct Tilstand {
    Program program;
    qint64 BitsPerSek = 0;
    QString UtFilnavn; // file being written now; empty = nothing to watch
    QString SisteUrl;
    qint64 SisteTid = 0; // monotonic ms of the last growth of UtFilnavn
    qint64 SisteLen = 0;
    bool KillMe = false;
    // The user pressed "Avbryt": the running job stops and the window is given back.
    bool avbruttAvBruker = false;
    QString TempDir;
    QString VideoDir;
    // Lock named after the address in the URL field; empty = none.
    std::shared_ptr<NavneLaas> NavnMutex;
    // The track settings, as the settings tab holds them (read at the moment of use).
    Sporvalg spor;
    // "Rask nedlasting (alt i én omgang)", as the settings tab holds it.
    bool raskNedlasting = false;
    // "Samtidige nedlastinger" (1..16): segment transfers at once in "Rask nedlasting".
    int samtidigeNedlastinger = 6;
    // While a queue runs an episode: the final file's name it wants, which
    // wins over the title the analysis finds; empty otherwise.
    QString koNavn;
    bool koAvbrutt = false; // the running queue is asked to stop
};

} // namespace vmt
