#pragma once
// The programme one analysis finds: the address it came from, the title, the
// streams on offer and the files made for it. The download takes it with the
// index of the chosen stream; the window renders the stream entries.

#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

// One stream of the master playlist.
struct StromOppforing {
    QString tekst;         // as the stream choice shows it
    int linje = -1;        // index of its "#EXT-X-STREAM-INF:" line in ParamListe
    QString adresse;       // its playlist, without line end
    QString lydgruppe;     // the AUDIO group it names, empty when none
    QString opplosning;    // RESOLUTION, empty for an audio-only stream
    qint64 bandbredde = 0; // BANDWIDTH in bits per second, 0 when unreadable
};

// One subtitle track of a programme that offers several.
struct UndertekstSpor {
    QString VttFilnavn;
    QString type;                 // the service's kind: "ttv" (everything), "nor" (foreign speech only), ...
    QString sprak;                // ISO 639-2 tag
    QString navn;                 // the service's label, the track's name
    bool tjenestensValg = false;  // on by default in the service's player
    bool tvungenNarValgt = false; // also forced when the preferred kind picks it
};

struct Program {
    QString adresse; // the programme page
    QString tittel;  // as found; the user may still change it before the download
    // What the service's documents call the programme and, for an episode,
    // the episode itself (the series' title and "Episode 3"); empty when
    // they do not say.
    QString dokumenttittel;
    QString undertittel;
    // Lines of the fetched master playlist, relative playlists made absolute.
    QStringList ParamListe;
    QVector<StromOppforing> strommer;
    int forhandsvalg = -1; // the entry chosen for the user, -1 when none
    qint64 Sekunder = 0;   // length in seconds, 0 = not found
    QString BildeFilnavn;
    QString SrtFilnavn;
    QString VttFilnavn;
    QString KapFilnavn;
    QString UndertekstSprak; // language tag of the subtitle track; empty = "nor"
    // Every offered subtitle track when the service offers more than one;
    // empty otherwise (the one track is then VttFilnavn).
    QVector<UndertekstSpor> undertekstspor;
    // Every temporary file the analysis named (subtitle, chapter, cover,
    // manifest and debug files), for their removal once the programme is
    // done with.
    QStringList tempfiler;
};

} // namespace vmt
