#pragma once
// A queue of episodes (a series, a season, a podcast): one episode at a time
// through the same analysis and download as a single programme, with the
// stream the analysis pre-selects and a name that sorts in season order.

#include "analysis/Katalog.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

class Vindu;

struct KoEpisode {
    QString adresse;
    QString navn; // the final file's name without extension
};

struct KoResultat {
    int laget = 0;
    int fantes = 0;       // a whole final file already there: skipped
    QStringList feilet;   // names of the episodes that made no whole file
    QStringList ulest;    // what the catalogue could not give (Katalog::feil)
    bool avbrutt = false; // stopped before the end
    bool alleOk() const { return feilet.isEmpty() && ulest.isEmpty() && !avbrutt; }
};

// The most bytes of UTF-8 a queue's name takes: with the longest extension
// (".mkv", ".m4a", ".mp3") it stays within a file name's 255 bytes.
inline constexpr qsizetype MaksNavnBytes = 255 - 4;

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
// Every available episode of the catalogue, in season order, each with a
// file name of its own: an episode whose name an earlier one has already
// taken gets its identifier added.
QVector<KoEpisode> KoFraKatalog(const Katalog& k);

// Runs the queue; each episode's outcome is logged, a failed one does not stop
// the rest. Stops early when the window closes or avbryt() is called. A final
// file that is already there counts only when ffprobe finds it whole; any
// other is downloaded again. ulest (what the catalogue could not give) is
// named at the end and makes the queue fail.
KoResultat KjorKo(Vindu& v, const QVector<KoEpisode>& ko, const QStringList& ulest = QStringList());
// Asks the running queue to stop after the current episode.
void AvbrytKo(Vindu& v);

// A series, season or podcast address: read its catalogue and, from the
// command line, save every available episode and end with status 0 only when
// each was made or already existed. False when the address is no such address
// or the service has no catalogue for it (the page is then analysed as usual).
bool KjorSerieAdresse(Vindu& v, const QString& adresse);

} // namespace vmt
