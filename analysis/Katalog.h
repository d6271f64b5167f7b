#pragma once
// The broadcaster's catalogue as its web player reads it today: a TV series
// and its seasons, a radio series and its seasons, a podcast. Read into plain
// values (seasons with their episodes) for the episode list and the queue.

#include <QList>
#include <QString>
#include <QStringList>

namespace vmt {

struct Steg;

struct KatalogEpisode {
    QString id;          // prfId, episodeId or the podcast's "l_" identifier
    QString tittel;      // titles.title
    QString undertittel; // titles.subtitle
    int nummer = 0;      // sequenceNumber, 0 when the document gives none
    QString dato;        // "yyyy-MM-dd" where the document gives a date
    qint64 sekunder = 0; // 0 = unknown
    bool tilgjengelig = true;
    QString adresse;    // the episode's page, which the analysis takes as any address
    QString avspilling; // _links.playback.href as given, empty when none
};

struct KatalogSesong {
    QString tittel;
    int nummer = 0; // 0 when the season has no number
    QList<KatalogEpisode> episoder;
};

enum class KatalogSlag { Ingen, TvSerie, TvSesong, RadioSerie, Podkast, SvtSerie };

struct KatalogAdresse {
    KatalogSlag slag = KatalogSlag::Ingen;
    QString navn;   // the series' or podcast's name in the address
    QString sesong; // the season in a season address
    QString base;   // scheme and host of the address, for the episodes' pages
};

struct Katalog {
    QString tittel;  // the series' title, else its name
    QString adresse; // the address it was read for (the reader leaves it to the caller)
    QList<KatalogSesong> sesonger;
    bool ok = false; // at least the series document was read
    // What was not read (a page, a season, an episode), each named in the log
    // as it failed: the catalogue is then incomplete.
    QStringList feil;
    int antall() const;
};

// A series, season or podcast address of the broadcaster's web hosts, or an
// SVT Play series or season view; slag stays Ingen for an episode address
// (one that names a programme) and any other address.
KatalogAdresse TolkKatalogAdresse(const QString& adresse);

// An episode's address as the catalogue reader builds it: one of the
// broadcaster's web hosts and the episode's programme identifier in the path.
// Its programme API documents are found from the address alone.
bool ErKatalogEpisode(const QString& adresse);

// The most episodes read from one catalogue; the rest is left with a message.
inline constexpr int MaksEpisoder = 5000;
// Pages in a row without episodes after which next links are no longer followed.
inline constexpr int MaksTommeSider = 3;

// Reads the catalogue documents of the programme API; failures are logged
// and listed in feil.
Katalog LesKatalog(const Steg& s, const KatalogAdresse& a);

} // namespace vmt
