#pragma once
// Files a media server understands: the naming rule ("Filnavn"), the ready
// layout "Mediebibliotek" (series and season folders), the Kodi-style .nfo
// files and pictures beside the file, and the tags inside it.

#include <QString>
#include <QStringList>

namespace vmt {

struct Program;

// What the documents tell about a programme or an episode. Empty text and 0
// mean that they tell nothing: the part that needs it is left out.
struct Mediedata {
    QString serie;       // the series' title; empty for a single programme
    QString tittel;      // the episode's or programme's title
    int sesong = 0;      // the season's number
    int episode = 0;     // the episode's number in its season
    QString dato;        // "yyyy-MM-dd"
    QString kanal;       // channel or service
    QString id;          // the service's identifier
    QString beskrivelse; // plot
    QString adresse;     // the programme's page
    qint64 sekunder = 0;
    bool erEpisode() const { return !serie.isEmpty(); }
    QString aar() const; // the date's year, empty when there is no date
};

// The ready rule, a value of the "Filnavn" setting of its own.
inline constexpr char16_t Mediebibliotek[] = u"Mediebibliotek";
bool ErMediebibliotek(const QString& regel);

// Where a rule puts a file, relative to the output folder.
struct RegelNavn {
    QString mappe; // folders below the output folder, joined by "/"; empty = the output folder
    QString navn;  // the file's name without extension
};

// One part of a path as a file system and the media servers take it: the
// characters they reserve (< > : " / \ | ? *), control characters and broken
// surrogate halves become "_", blanks are trimmed and runs of them made one,
// trailing dots go, leading "." and "-" become "_", and the part is cut at a
// character boundary to grense bytes of UTF-8. May come back empty.
QString RensDel(const QString& del, qsizetype grense = 255);

// The place of a file after the rule. Fields: {serie} {sesong} {episode}
// {tittel} {dato} {år} {kanal} {id}; {sesong} and {episode} are two digits at
// least. A field the documents do not give is empty, and what stands around it
// is tidied: empty brackets go, a dangling " - " goes, and a folder whose
// every field is empty is left out; "S{sesong}E{episode}" keeps the number
// there is ("S01", "E02") or gives the date. A name that comes out empty
// becomes the title. The rule is split at "/" (a "\" is no separator: it is
// cleaned like the other reserved characters); each part is cleaned by
// RensDel and empty parts are dropped, so the file always lands below the
// output folder. An empty rule gives an empty result (today's names).
RegelNavn NavnFraRegel(const QString& regel, const Mediedata& d);

// What a single programme's job knows: the title on show (tittel), its
// page, length and service. An episode address
// (".../serie/NAME/sesong/1/episode/3/ID") makes it an episode: season and
// number from the address, the series' and the episode's titles from the
// documents (the title on show where the documents give none or the user
// changed it), the identifier from the address's last part.
Mediedata ProgramMediedata(const Program& p, const QString& tittel);

// The service a programme address belongs to ("VMT", "SVT Play", ...), for
// the studio of the .nfo file and the channel tag; empty when unknown.
QString TjenesteFraAdresse(const QString& adresse);

// --- Descriptions beside the file (UTF-8 XML)
QByteArray EpisodeNfo(const Mediedata& d);
QByteArray SesongNfo(const Mediedata& d);
QByteArray SerieNfo(const Mediedata& d);
QByteArray FilmNfo(const Mediedata& d);

// Writes the .nfo files beside fil (the saved file) and its pictures from
// bilde (the cover the analysis fetched; may be empty): for an episode
// "<file>.nfo", "season.nfo" in its folder when it is a season folder, and
// "tvshow.nfo" and "poster.jpg" in the series' folder when missing; for a
// programme "<file>.nfo". The episode's picture is "<file>-thumb.jpg". What
// could not be written is listed in feil.
void SkrivBibliotekfiler(const QString& fil, bool seriemappe, const Mediedata& d, const QString& bilde,
                         QStringList& feil);

// --- Tags inside the file
// Matroska tags XML for mkvpropedit --tags global:FILE: the episode's or
// programme's tags at target 50, the season's at 60, the series' at 70.
// Empty when there is nothing to write.
QByteArray MatroskaMerker(const Mediedata& d);
// Title, album = series, track = episode, disc = season, date, comment into
// an M4A or MP3 file with TagLib. False when the file cannot be written.
bool SkrivLydmerker(const QString& fil, const Mediedata& d);

} // namespace vmt
