#pragma once
// The working values of one analysis run, handed from stage to stage. Values
// cut from documents stay byte strings (one byte per character); titles are
// Unicode. Empty means not found.

#include "analysis/DagensProgram.h"
#include "web/HentSide.h"

#include <QByteArray>
#include <QString>

namespace vmt {

struct Kjoring {
    QByteArray SideTekst;       // the programme page, response header lines first
    QString Tittel;             // the working title
    QString TittelUtenKanal;    // the cleaned page title without service names
    QByteArray MediaLenke;      // the media address being resolved
    QByteArray ApiBase;         // scheme and host of the programme API
    QByteArray ProgramDokument; // the programme document
    QByteArray TilleggsLenke;   // address of a second programme document
    QByteArray AvspillingDokument;
    QByteArray ManifestTekst;
    // MediaLenke is a master playlist named by today's documents: no manifest
    // stands between it and the stream list.
    bool MasterDirekte = false;
    // Other versions of the programme, whose streams follow the master's in
    // the stream list under their names.
    QList<DagensVariant> Varianter;
    // The first document that claimed to be JSON and could not be read, as
    // "address (reason)"; empty when none. A later failure is then blamed on it.
    QString UlesbartDokument;
    // The run's documents fetched ahead; none when it is not set.
    Forhandshenting* forhand = nullptr;

    // Starts a document a later stage will ask for with exactly these
    // arguments, beside whatever runs now.
    void hentForut(const QString& url, const QString& referer, bool medHoder,
                   const QByteArray& accept = QByteArray()) const {
        if (forhand) forhand->hent(url, referer, medHoder, accept);
    }
};

} // namespace vmt
