#pragma once
// The program state of the main window: every value that passes from the
// analysis of a programme page to the download lives here. No field is saved
// between runs.

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace vmt {

class NavneLaas;

struct Tilstand {
    // Lines of the fetched master playlist, one stream entry per line.
    QStringList ParamListe;
    // For each stream-choice item, the index of the ParamListe line it came from.
    QVector<int> ParamLinjeForValg;
    qint64 BitsPerSek = 0;
    qint64 Sekunder = 0; // programme length in seconds, 0 = not found
    QString UtFilnavn;   // file being written now; empty = nothing to watch
    QString BildeFilnavn;
    QString SrtFilnavn;
    QString VttFilnavn;
    QString KapFilnavn;
    QString UndertekstSprak; // language tag of the subtitle track; empty = "nor"
    QString SisteUrl;
    qint64 SisteTid = 0; // monotonic ms of the last growth of UtFilnavn
    qint64 SisteLen = 0;
    bool KillMe = false;
    QString TempDir;
    QString VideoDir;
    // Lock named after the address in the URL field; empty = none.
    std::shared_ptr<NavneLaas> NavnMutex;
};

} // namespace vmt
