#pragma once
// The working values of one analysis run, handed from stage to stage. Values
// cut from documents stay byte strings (one byte per character); titles are
// Unicode. Empty means not found.

#include "analysis/DagensProgram.h"
#include "analysis/Program.h"
#include "settings/Innstillinger.h"
#include "web/HentSide.h"
#include "web/Steg.h"

#include <QByteArray>
#include <QString>

namespace vmt {

struct Kjoring {
    Kjoring(Rapport& r, const Oppsett& o, Program& p) : rapport(r), oppsett(o), program(p) {}

    // --- What the run was given
    Rapport& rapport;
    const Oppsett& oppsett; // read at the moment of use
    Program& program;       // what the run finds; program.adresse is the page
    // The address came as the first command-line argument: the run ends the
    // program, and a stream found is downloaded by itself.
    bool kommandolinje = false;
    // The second command-line argument, added to the title with "Legg til
    // sessong/episode info i tittel".
    QString ekstraTittel;
    // A queue's episode: the final name is the queue's, and an episode the
    // catalogue identifies is read from the programme API without its page.
    bool koEpisode = false;

    // --- What the run leaves for the window
    QString tittelFelt;   // the title on show; temporary files are named after it
    bool tomUrl = false;  // the address is given up: the URL field is emptied
    int avsluttKode = -1; // the program is to end with this status; -1 = not

    bool valg(Valg v) const { return oppsett.pa(v); }
    void logg(const QString& tekst, bool visLogg = false) const { rapport.LoggLinje(tekst, visLogg); }
    // What a stage below the analysis needs of this run.
    Steg steg() const {
        return Steg{rapport,      valg(Valg::Debug), program.adresse,
                    oppsett.temp, tittelFelt,        &program.tempfiler};
    }
    QString tempFil(const QString& suffiks) const { return steg().tempFil(suffiks); }
    // Debug with "behold filer": temporary files stay for a look.
    bool beholdFiler() const { return valg(Valg::Debug) && valg(Valg::DebugFiler); }
    // The address given up: the URL and title fields are emptied.
    void giOpp() {
        tomUrl = true;
        tittelFelt.clear();
    }

    // --- Working values, handed from stage to stage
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
