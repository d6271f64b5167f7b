#pragma once
// Searching the services' catalogues: the broadcaster's TV, radio and podcast
// search documents and SVT Play's search, read into hits with an address the
// intake takes. A hit whose address is not on the service's own hosts is
// dropped; titles are cleaned of control characters before anyone sees them.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace vmt {

class Rapport;
struct Steg;

enum class TreffSlag {
    Serie,   // a TV or radio series
    Program, // a single programme
    Episode, // one episode of a series or of a podcast
    Podkast, // a podcast as a whole
    Kanal,   // a live channel
};

// "serie", "program", "episode", "podkast", "kanal".
QString SlagNavn(TreffSlag slag);

struct Treff {
    TreffSlag slag = TreffSlag::Program;
    QString tittel;   // cleaned: no control characters, no line breaks
    QString adresse;  // the programme's, series' or channel's page
    QString tjeneste; // "VMT" or "SVT Play"
    QString bilde;    // a picture on the service's own hosts; empty when none
    bool operator==(const Treff&) const = default;
};

// The services as the search names them.
inline const char* const TjenesteVmt = "VMT";
inline const char* const TjenesteSvt = "SVT Play";

// The most hits taken from one document.
inline constexpr int MaksTreffPerDokument = 100;

// The readers: false when the document is no answer of that kind (no JSON
// object, or the list it holds missing); hits that cannot be used are left
// out. Each appends to ut.
// The programme API's /search: hits[{type, hit{…}}].
bool LesVmtProgramSok(const QByteArray& dokument, QList<Treff>& ut);
// The web's search host, /v2/search: hits[{type, id, title, images}].
bool LesVmtWebSok(const QByteArray& dokument, QList<Treff>& ut);
// Radio and podcasts, /radio/search/search: results.series and results.episodes.
bool LesVmtRadioSok(const QByteArray& dokument, QList<Treff>& ut);
// SVT's SearchPage answer (data.searchPage), or SVT Play's search page whose
// URQL_DATA script carries the same.
bool LesSvtSok(const QByteArray& dokument, QList<Treff>& ut);

// A title as it may be shown and printed: HTML repaired, control characters
// and line breaks made blanks, blanks collapsed, at most 200 characters.
QString RensTittel(const QString& tittel);

struct Sokeresultat {
    QList<Treff> treff; // the broadcaster's first, then SVT's, each in its own order
    QStringList feilet; // the services that could not be searched, as the user knows them
    bool operator==(const Sokeresultat&) const = default;
};

// The addresses the search asks, URL-encoded, each on its endpoint.
QString VmtWebSokAdresse(const QString& tekst);
QString VmtProgramSokAdresse(const QString& tekst);
QString VmtRadioSokAdresse(const QString& tekst);
QString SvtGraphqlSokAdresse(const QString& tekst);
QString SvtSideSokAdresse(const QString& tekst);

// Searches both services for tekst. The broadcaster's TV search asks the web's
// search host and, when that fails, the programme API; radio and podcasts are
// asked beside it. SVT is asked through its API, else its search page. A
// service counts as not searched when a part of it could not be read; its
// other parts' hits are kept. Failures are logged as they come.
Sokeresultat Sok(const Steg& s, const QString& tekst);
// The same for a sink of its own, with no page behind the requests.
Sokeresultat Sok(Rapport& r, const QString& tekst, bool debug = false);

} // namespace vmt

Q_DECLARE_METATYPE(vmt::Treff)
Q_DECLARE_METATYPE(vmt::Sokeresultat)
