#pragma once
// What a stage of the analysis needs of the run it serves, handed down from
// the analysis so that the stages below it know nothing of the window: the
// sink, the Debug option as it stood when the stage began, the programme
// page's address (the referer of the stage's requests), and what names its
// temporary files.

#include "platform/Rapport.h"
#include "web/Tekst.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Steg {
    Rapport& rapport;
    bool debug = false;
    QString adresse;
    QString tempDir;
    QString tittel;
    // Where the names of the temporary files handed out are noted, so that
    // the run's owner can remove them; none when not set.
    QStringList* tempfiler = nullptr;

    // A debug file ("debug-..."), written with Debug on for a look at what the
    // services sent, stays: it is not noted for removal. The two documents
    // saved with Debug off as well are noted and go with the run's files.
    QString tempFil(const QString& suffiks) const {
        QString navn = TempFilnavn(tempDir, tittel, suffiks);
        const bool beholdes = debug && suffiks.startsWith(QLatin1String("debug-"));
        if (tempfiler && !beholdes && !tempfiler->contains(navn)) tempfiler->append(navn);
        return navn;
    }
    void logg(const QString& tekst, bool visLogg = false) const { rapport.LoggLinje(tekst, visLogg); }
    // Logs only with Debug on.
    void debugLogg(const QString& tekst) const {
        if (debug) rapport.LoggLinje(tekst);
    }
};

} // namespace vmt
