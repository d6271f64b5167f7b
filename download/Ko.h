#pragma once
// The episodes of a series, a season or a podcast as a queue: each with a
// final name that sorts in season order.

#include "analysis/Katalog.h"
#include "download/Bibliotek.h"
#include "download/Sluttnavn.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

struct KoEpisode {
    QString adresse;
    QString navn;   // the final file's name without extension
    QString mappe;  // the naming rule's folder below the output folder; empty = the output folder
    Mediedata meta; // what the catalogue tells about the episode
};

// The most bytes of UTF-8 a queue's name takes: what is written beside the
// file under its name stays within a file name's 255 bytes.
inline constexpr qsizetype MaksNavnBytes = MaksStammeBytes;

// "Serienavn - sesong 1, episode 02 - Tittel" from the catalogue's titles;
// the parts the documents lack are left out (a season without a number goes
// by its title, a date stands in for the episode number where there is one,
// a title that repeats the series' is dropped). The episode's subtitle, a
// description, is never part of the name.
// A non-empty merke tells the episode from another of the same name:
// "... - Tittel (merke)". A name longer than MaksNavnBytes loses bytes of the
// series' name and the title, never of the season and episode part or merke.
QString EpisodeNavn(const QString& serie, const KatalogSesong& s, const KatalogEpisode& e, int sifre,
                    const QString& merke = QString());
// What the catalogue tells about an episode, for a naming rule, the .nfo
// files and the tags.
Mediedata EpisodeData(const Katalog& k, const KatalogSesong& s, const KatalogEpisode& e);
// Every available episode of the catalogue, in season order, each with a
// file name of its own: an episode whose name an earlier one has already
// taken gets its identifier added. With a naming rule (the "Filnavn"
// setting) the rule names the file and its folder.
QVector<KoEpisode> KoFraKatalog(const Katalog& k, const QString& regel = QString());

} // namespace vmt
