#pragma once
// What one of today's routes found for a programme: a plain value, filled by
// the route and taken over by the analysis run.

#include <QList>
#include <QString>

namespace vmt {

struct DagensUndertekst {
    QString adresse; // WebVTT file
    QString type;    // the service's kind ("ttv", "nor", ...)
    QString sprak;   // the service's language field
    QString etikett; // label shown by the service's player
    bool standardPa = false;
    // Written for foreign speech only: when the preferred kind picks it, it
    // is also marked forced, so that players show it without being asked.
    bool tvungenNarValgt = false;
};

// Another version of the programme the service offers beside the ordinary
// one (audio-described, sign-interpreted), with its own master playlist.
struct DagensVariant {
    QString navn;   // as the stream choice names it ("Synstolket")
    QString master; // HLS master playlist
    // Its sound differs from the programme's and can go along as a named
    // extra audio track ("Alle lydspor").
    bool lydspor = false;
};

struct DagensKapittel {
    QString tittel;
    qint64 startMs = 0;
};

struct DagensProgram {
    // True when the route recognised the address or page as its own; the
    // route then names a media address or the run ends without a file.
    bool gjelder = false;
    // Why the service gives no file ("Feil! ..."), to be logged; empty when a
    // media address was found or the route logged the reason itself.
    QString melding;

    QString master;                 // HLS master playlist
    QList<DagensVariant> varianter; // offered beside master, as named entries
    QString mp3;                    // a plain MP3 file
    QList<DagensUndertekst> undertekster;
    // Every track of undertekster goes into the file (the broadcaster's
    // manifest); otherwise only the one ValgtUndertekst picks.
    bool alleUndertekster = false;
    QString undertekstSprak; // ISO 639-2 tag for the subtitle track
    QString tittel;
    QString undertittel; // episode part, added where the title rules add one
    QString omslag;
    QList<DagensKapittel> kapitler;
    qint64 sekunder = 0; // 0 = unknown
};

// The subtitle to use: the one on by default, else a "ttv" one, else the
// first; -1 when there is none.
int ValgtUndertekst(const QList<DagensUndertekst>& spor);

} // namespace vmt
