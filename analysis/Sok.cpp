/*
 * Searches the broadcaster's TV, radio and podcast catalogues and SVT Play for one text. Each
 * service's answer becomes hits with a kind, a cleaned title, an address built only from checked
 * identifiers, and a picture kept only when it is on the service's own hosts. Sok starts the three
 * first-choice documents through a Forhandshenting, then reads TV (web search, else programme
 * search), radio, and SVT (GraphQL, else the search page) in turn, each reader appending to a list
 * with a cap per document. Services that could not be read are named in feilet, and the merged
 * hits keep each address once.
 */
#include "analysis/Sok.h"

#include "analysis/DagensJson.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Steg.h"
#include "web/Tekst.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <climits>
#include <cstdlib>
#include <optional>

namespace vmt {

namespace {

// Identifiers that go into an address: letters, digits, "_" and "-" only.
const QRegularExpression TryggtNavn(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
// A path of SVT Play: segments of letters, digits and "_.~-", nothing else.
const QRegularExpression TryggSti(QStringLiteral("^(/[A-Za-z0-9_.~-]{1,200}){1,6}/?$"));

// JsonFelt follows the dotted path; any value that is not a string, or a missing one, gives an
// empty string.
QString Tekst(const QJsonObject& o, const char* sti) {
    return JsonFelt(o, QLatin1String(sti)).toString();
}

// The document as a JSON object; empty when it is none.
std::optional<QJsonObject> Objekt(const QByteArray& dokument) {
    // Invalid JSON gives a null document, and a valid array at the root is not an object either;
    // both give nullopt.
    const QJsonDocument d = QJsonDocument::fromJson(dokument);
    if (!d.isObject()) return std::nullopt;
    return d.object();
}

// host:port of a web address (the port only when it is given).
QString VertMedPort(const QUrl& url) {
    QString vert = url.host();
    if (url.port() > 0) vert += QLatin1Char(':') + QString::number(url.port());
    return vert;
}

bool ErWebAdresse(const QUrl& url) {
    // A relative or schemeless address, any scheme but http or https, an empty host, or a user
    // name or password in the address all fail.
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           url.userInfo().isEmpty() && !url.host().isEmpty();
}

// True when vert is domene itself or a host below it.
bool IDomenet(const QString& vert, const QString& domene) {
    return !domene.isEmpty() && (vert == domene || vert.endsWith(QLatin1Char('.') + domene));
}

// The domain a host belongs to: the host without its first label ("www.svtplay.se" -> "svtplay.se").
QString Domenet(const QString& vert) {
    const qsizetype punkt = vert.indexOf(QLatin1Char('.'));
    // A host with fewer than two dots stays whole: "svtplay.se" stays "svtplay.se", "localhost"
    // stays "localhost", while "a.b.c.d" gives "b.c.d".
    return punkt < 0 || vert.indexOf(QLatin1Char('.'), punkt + 1) < 0 ? vert : vert.mid(punkt + 1);
}

// A picture's address when it is on the service's own hosts; empty otherwise.
QString Bilde(const QString& adresse, const QStringList& domener) {
    const QUrl url(adresse, QUrl::StrictMode);
    if (!ErWebAdresse(url)) return QString();
    // The host is compared with its port, so a picture on an explicit port matches only a domain
    // that carries the same port.
    const QString vert = VertMedPort(url);
    for (const QString& d : domener)
        if (IDomenet(vert, d)) return url.toString(QUrl::FullyEncoded);
    return QString();
}

QStringList VmtDomener() {
    return {endepunkter().Domene};
}

QStringList SvtDomener() {
    const Endepunkter& e = endepunkter();
    // SVT's domains are SVT Play's host and the video API's host:port, each without its first
    // label.
    return {Domenet(e.SvtPlay), Domenet(VertMedPort(QUrl(e.SvtVideoApi)))};
}

// The picture of a list of images nearest 300 pixels wide; the address field
// and width field are named by the document.
QString ValgtBilde(const QJsonValue& bilder, const char* adresseFelt, const char* breddeFelt,
                   const QStringList& domener) {
    QString best;
    // INT_MAX lets the first acceptable picture win at once; a later one must be strictly nearer,
    // so a tie keeps the earlier.
    int bestAvstand = INT_MAX;
    for (const QJsonValue b : bilder.toArray()) {
        const QJsonObject o = b.toObject();
        const QString adresse = Bilde(o.value(QLatin1String(adresseFelt)).toString(), domener);
        if (adresse.isEmpty()) continue;
        // A missing width reads as 0, distance 300. Widths 200, 400 and 320 give distances 100,
        // 100 and 20, so the 320-wide picture is chosen.
        const int avstand = std::abs(o.value(QLatin1String(breddeFelt)).toInt() - 300);
        if (avstand < bestAvstand) {
            best = adresse;
            bestAvstand = avstand;
        }
    }
    return best;
}

// The scheme and host the broadcaster's pages are reached at: its TV web host,
// and radio on the same scheme in its main domain.
QString TvBase() {
    return endepunkter().TvWeb;
}
QString RadioBase() {
    // Only TvWeb's scheme is taken (https when it has none); the host is always "radio." before
    // Domene, so TvWeb's host and port do not carry over.
    const QUrl tv(endepunkter().TvWeb);
    return (tv.scheme().isEmpty() ? QStringLiteral("https") : tv.scheme()) + QStringLiteral("://radio.") +
           endepunkter().Domene;
}

void LeggTil(QList<Treff>& ut, int& antall, TreffSlag slag, const QString& tittel, const QString& adresse,
             const char* tjeneste, const QString& bilde) {
    // antall belongs to the one document being read, so each document has its own
    // MaksTreffPerDokument cap; hits past it are dropped without a message.
    if (antall >= MaksTreffPerDokument) return;
    ++antall;
    ut << Treff{slag, RensTittel(tittel), adresse, QLatin1String(tjeneste), bilde};
}

// A hit of the broadcaster's TV, by its type and identifiers.
std::optional<TreffSlag> VmtSlag(const QString& type) {
    // Both spellings of each kind are accepted; any other type gives nullopt and the caller skips
    // the hit.
    if (type == QLatin1String("serie") || type == QLatin1String("series")) return TreffSlag::Serie;
    if (type == QLatin1String("program") || type == QLatin1String("programme")) return TreffSlag::Program;
    if (type == QLatin1String("episode")) return TreffSlag::Episode;
    if (type == QLatin1String("channel") || type == QLatin1String("kanal")) return TreffSlag::Kanal;
    return std::nullopt;
}

QString VmtTvAdresse(TreffSlag slag, const QString& id) {
    // An empty id, one over 200 characters, or one with any character but letters, digits, "_" and
    // "-" gives no address, and the caller skips the hit.
    if (!TryggtNavn.match(id).hasMatch()) return QString();
    switch (slag) {
    case TreffSlag::Serie:
        return TvBase() + QStringLiteral("/serie/") + id;
    case TreffSlag::Program:
    case TreffSlag::Episode:
        return TvBase() + QStringLiteral("/program/") + id;
    case TreffSlag::Kanal:
        return TvBase() + QStringLiteral("/direkte/") + id;
    // A podcast has no TV address, so it falls through to the empty result.
    case TreffSlag::Podkast:
        break;
    }
    return QString();
}

// SVT's item types; an unknown one counts by its address.
std::optional<TreffSlag> SvtSlag(const QString& type, const QString& sti) {
    static const QStringList serier = {QStringLiteral("TvSeries"), QStringLiteral("TvShow"),
                                       QStringLiteral("KidsTvShow")};
    static const QStringList program = {QStringLiteral("Single"), QStringLiteral("Movie"),
                                        QStringLiteral("Clip"), QStringLiteral("Trailer")};
    if (serier.contains(type)) return TreffSlag::Serie;
    if (program.contains(type)) return TreffSlag::Program;
    if (type == QLatin1String("Episode") || type == QLatin1String("Variant")) return TreffSlag::Episode;
    if (type == QLatin1String("TvChannel") || type == QLatin1String("Channel")) return TreffSlag::Kanal;
    // Only for a type none of the lists names: a built path under /video/ or /klipp/ counts as a
    // programme, and any other hit is dropped.
    if (sti.startsWith(QLatin1String("/video/")) || sti.startsWith(QLatin1String("/klipp/")))
        return TreffSlag::Program;
    return std::nullopt;
}

// An SVT Play address from the item's urls.svtplay: a path, or an address on
// SVT Play's own host; empty for anything else.
QString SvtAdresse(const QString& lenke) {
    const QString vert = endepunkter().SvtPlay;
    // The scheme follows the video API's: http only when the API is on http, https otherwise.
    const QString skjema = QUrl(endepunkter().SvtVideoApi).scheme() == QLatin1String("http")
                               ? QStringLiteral("http://")
                               : QStringLiteral("https://");
    QString sti = lenke;
    // A path starting with a single "/" is used as it stands; a protocol-relative "//host/..." and
    // any full address go through the host checks.
    if (!lenke.startsWith(QLatin1Char('/')) || lenke.startsWith(QLatin1String("//"))) {
        const QUrl url(lenke, QUrl::StrictMode);
        // Only SVT Play's exact host:port, with no query or fragment, is accepted.
        if (!ErWebAdresse(url) || VertMedPort(url) != vert || url.hasQuery() || url.hasFragment())
            return QString();
        sti = url.path(QUrl::FullyEncoded);
    }
    if (!TryggSti.match(sti).hasMatch()) return QString();
    // TryggSti's character set still allows "." and ".." segments, which would step out of the
    // path ("/video/../x"), so any such segment rejects the address.
    for (const QString& ledd : sti.split(QLatin1Char('/')))
        if (ledd == QLatin1String(".") || ledd == QLatin1String("..")) return QString();
    return skjema + vert + sti;
}

// The objects the SVT answer holds its search in: the GraphQL answer's data,
// or each value of the search page's URQL_DATA script (whose data is a JSON
// text, or an object).
QList<QJsonObject> SvtData(const QByteArray& dokument) {
    QList<QJsonObject> ut;
    // A body that parses as a JSON object is the GraphQL answer; its data object is the only
    // entry, and it is empty when data is missing.
    if (const auto o = Objekt(dokument)) {
        ut << o->value(QLatin1String("data")).toObject();
        return ut;
    }
    const qsizetype p = dokument.indexOf("URQL_DATA");
    if (p < 0) return ut;
    // Otherwise the text JsonObjektTekst gives at the marker is parsed. Unreadable text gives an
    // empty object, and then no entries.
    const QJsonObject urql = QJsonDocument::fromJson(JsonObjektTekst(dokument, p)).object();
    for (const QJsonValue verdi : urql) {
        const QJsonValue data = verdi.toObject().value(QLatin1String("data"));
        // A data value that is neither a JSON string nor an object, or a string that does not
        // parse, becomes an empty object.
        ut << (data.isString() ? QJsonDocument::fromJson(data.toString().toUtf8()).object()
                               : data.toObject());
    }
    return ut;
}

} // namespace

QString SlagNavn(TreffSlag slag) {
    switch (slag) {
    case TreffSlag::Serie:
        return QStringLiteral("serie");
    case TreffSlag::Program:
        return QStringLiteral("program");
    case TreffSlag::Episode:
        return QStringLiteral("episode");
    case TreffSlag::Podkast:
        return QStringLiteral("podkast");
    case TreffSlag::Kanal:
        return QStringLiteral("kanal");
    }
    // Reached only for a value outside the enum's five cases.
    return QString();
}

QString RensTittel(const QString& tittel) {
    QString ut;
    // Entities are decoded first, so an encoded control or separator is also turned into a space.
    const QString t = DekodHtml(tittel);
    ut.reserve(t.size());
    for (const QChar c : t) {
        const auto kategori = c.category();
        // Controls, line and paragraph separators and all whitespace become spaces; simplified()
        // then collapses the runs and trims the ends.
        if (kategori == QChar::Other_Control || kategori == QChar::Separator_Line ||
            kategori == QChar::Separator_Paragraph || c.isSpace())
            ut += QLatin1Char(' ');
        // Direction overrides would let a title reorder what follows it.
        else if ((c.unicode() >= 0x202A && c.unicode() <= 0x202E) ||
                 (c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
            continue;
        else
            ut += c;
    }
    ut = ut.simplified();
    // The cap counts UTF-16 units. A cut that leaves a lone high surrogate at the end drops it,
    // and the trim removes a space the cut may end on.
    if (ut.size() > 200) {
        ut.truncate(200);
        if (ut.back().isHighSurrogate()) ut.chop(1);
        ut = ut.trimmed();
    }
    // A title that cleans away to nothing is shown as "uten tittel", so every hit has a visible
    // title.
    return ut.isEmpty() ? QStringLiteral("uten tittel") : ut;
}

bool LesVmtProgramSok(const QByteArray& dokument, QList<Treff>& ut) {
    const auto rot = Objekt(dokument);
    // False only when the root is not an object with a hits array; skipped entries still give
    // true, even with no hits at all.
    if (!rot || !rot->value(QLatin1String("hits")).isArray()) return false;
    int antall = 0;
    for (const QJsonValue v : rot->value(QLatin1String("hits")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonObject hit = o.value(QLatin1String("hit")).toObject();
        const auto slag = VmtSlag(o.value(QLatin1String("type")).toString());
        if (!slag) continue;
        // Both ids are read from the nested "hit" object: seriesId for a series, programId for
        // every other kind.
        const QString id = *slag == TreffSlag::Serie ? Tekst(hit, "seriesId") : Tekst(hit, "programId");
        const QString adresse = VmtTvAdresse(*slag, id);
        if (adresse.isEmpty()) continue;
        LeggTil(ut, antall, *slag, Tekst(hit, "title"), adresse, TjenesteVmt,
                ValgtBilde(hit.value(QLatin1String("images")), "imageUrl", "pixelWidth", VmtDomener()));
    }
    return true;
}

bool LesVmtWebSok(const QByteArray& dokument, QList<Treff>& ut) {
    const auto rot = Objekt(dokument);
    if (!rot || !rot->value(QLatin1String("hits")).isArray()) return false;
    int antall = 0;
    for (const QJsonValue v : rot->value(QLatin1String("hits")).toArray()) {
        const QJsonObject o = v.toObject();
        const auto slag = VmtSlag(o.value(QLatin1String("type")).toString());
        if (!slag) continue;
        // Unlike the programme search, the id and title stand on each entry itself, and the
        // pictures use url and width.
        const QString adresse = VmtTvAdresse(*slag, Tekst(o, "id"));
        if (adresse.isEmpty()) continue;
        LeggTil(ut, antall, *slag, Tekst(o, "title"), adresse, TjenesteVmt,
                ValgtBilde(o.value(QLatin1String("images")), "url", "width", VmtDomener()));
    }
    return true;
}

bool LesVmtRadioSok(const QByteArray& dokument, QList<Treff>& ut) {
    const auto rot = Objekt(dokument);
    if (!rot || !rot->value(QLatin1String("results")).isObject()) return false;
    int antall = 0;
    // The series and episode lists share one antall, so series fill the cap before any episode is
    // taken.
    const QString base = RadioBase();
    // A series or podcast: its own page; an episode: its page below the series'.
    for (const QJsonValue v : JsonFelt(*rot, QStringLiteral("results.series.results")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString type = Tekst(o, "type");
        const QString id = Tekst(o, "seriesId");
        if (!TryggtNavn.match(id).hasMatch()) continue;
        const bool podkast = type == QLatin1String("podcast");
        // Only "podcast" and "series" entries are taken; a series entry's address uses /serie/.
        if (!podkast && type != QLatin1String("series")) continue;
        LeggTil(ut, antall, podkast ? TreffSlag::Podkast : TreffSlag::Serie, Tekst(o, "title"),
                base + (podkast ? QStringLiteral("/podkast/") : QStringLiteral("/serie/")) + id, TjenesteVmt,
                ValgtBilde(o.value(QLatin1String("images")), "uri", "width", VmtDomener()));
    }
    for (const QJsonValue v : JsonFelt(*rot, QStringLiteral("results.episodes.results")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString type = Tekst(o, "type");
        const QString serie = Tekst(o, "seriesId");
        const QString episode = Tekst(o, "episodeId");
        // Both ids go into the episode's address, so both must pass TryggtNavn.
        if (!TryggtNavn.match(serie).hasMatch() || !TryggtNavn.match(episode).hasMatch()) continue;
        const bool podkast = type == QLatin1String("podcast");
        if (!podkast && type != QLatin1String("series")) continue;
        LeggTil(ut, antall, TreffSlag::Episode, Tekst(o, "title"),
                base + (podkast ? QStringLiteral("/podkast/") : QStringLiteral("/serie/")) + serie +
                    QLatin1Char('/') + episode,
                TjenesteVmt, ValgtBilde(o.value(QLatin1String("images")), "uri", "width", VmtDomener()));
    }
    return true;
}

bool LesSvtSok(const QByteArray& dokument, QList<Treff>& ut) {
    bool funnet = false;
    int antall = 0;
    for (const QJsonObject& data : SvtData(dokument)) {
        const QJsonValue treff = JsonFelt(data, QStringLiteral("searchPage.flat.hits"));
        if (!treff.isArray()) continue;
        // The first data object with a hits array counts as read even when none of its hits is
        // usable; the break after it leaves any later objects unread.
        funnet = true;
        for (const QJsonValue v : treff.toArray()) {
            const QJsonObject teaser = v.toObject().value(QLatin1String("teaser")).toObject();
            const QString adresse = SvtAdresse(Tekst(teaser, "item.urls.svtplay"));
            if (adresse.isEmpty()) continue;
            // The kind uses the path of the address just built, not the raw link.
            const auto slag = SvtSlag(Tekst(teaser, "item.__typename"), QUrl(adresse).path());
            if (!slag) continue;
            LeggTil(ut, antall, *slag, Tekst(teaser, "heading"), adresse, TjenesteSvt,
                    Bilde(Tekst(teaser, "image.url"), SvtDomener()));
        }
        break;
    }
    return funnet;
}

namespace {

QString Kodet(const QString& tekst) {
    // toPercentEncoding leaves only letters, digits and "-._~" unescaped, so the output is ASCII
    // and fromLatin1 reads it exactly.
    return QString::fromLatin1(QUrl::toPercentEncoding(tekst));
}

} // namespace

QString VmtWebSokAdresse(const QString& tekst) {
    return endepunkter().VmtSok + QStringLiteral("/v2/search?q=") + Kodet(tekst);
}
QString VmtProgramSokAdresse(const QString& tekst) {
    return endepunkter().ProgramApi + QStringLiteral("/search?q=") + Kodet(tekst);
}
QString VmtRadioSokAdresse(const QString& tekst) {
    // take matches the cap LeggTil keeps for one document; type is left empty.
    return endepunkter().ProgramApi + QStringLiteral("/radio/search/search?q=") + Kodet(tekst) +
           QStringLiteral("&take=%1&skip=0&page=1&type=").arg(MaksTreffPerDokument);
}
QString SvtGraphqlSokAdresse(const QString& tekst) {
    // The text is placed as a JSON string value, so the JSON writer escapes any quotes in it; the
    // whole variables object is then percent-encoded.
    const QByteArray variabler =
        QJsonDocument(QJsonObject{{QStringLiteral("querystring"), tekst}}).toJson(QJsonDocument::Compact);
    return endepunkter().SvtVideoApi +
           QStringLiteral("/contento/graphql?operationName=SearchPage&variables=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(variabler)));
}
QString SvtSideSokAdresse(const QString& tekst) {
    // The same scheme rule as SvtAdresse, so search page and hit addresses agree.
    const QString skjema = QUrl(endepunkter().SvtVideoApi).scheme() == QLatin1String("http")
                               ? QStringLiteral("http://")
                               : QStringLiteral("https://");
    return skjema + endepunkter().SvtPlay + QStringLiteral("/sok?q=") + Kodet(tekst);
}

namespace {

// One document fetched and read; false (with the reason logged) when it
// could not be.
bool Les(const Steg& s, const QString& adresse, bool (*leser)(const QByteArray&, QList<Treff>&),
         QList<Treff>& ut) {
    if (s.debug) s.logg(QStringLiteral("Debug: Henter ") + adresse);
    const QByteArray dok = HentSide(s.rapport, adresse, QString(), false);
    // An empty answer fails without a log line from this function.
    if (dok.isEmpty()) return false;
    // A reader's false means the body did not have the expected shape; hits it appended before
    // that stay in ut.
    if (!leser(dok, ut)) {
        s.logg(QStringLiteral("Feil! Søkesvaret fra %1 kunne ikke leses").arg(adresse));
        return false;
    }
    return true;
}

} // namespace

Sokeresultat Sok(const Steg& s, const QString& soketekst) {
    Sokeresultat r;
    // Runs of whitespace collapse to one space; a text of only whitespace returns an empty result
    // with nothing fetched and no service named as failed.
    const QString tekst = soketekst.simplified();
    if (tekst.isEmpty()) return r;
    s.logg(QStringLiteral("Søker etter «%1» hos VMT og SVT Play...").arg(tekst));
    // The three services' first documents come in at once.
    Forhandshenting forhand(s.rapport);
    forhand.hent(VmtWebSokAdresse(tekst), QString(), false);
    forhand.hent(VmtRadioSokAdresse(tekst), QString(), false);
    forhand.hent(SvtGraphqlSokAdresse(tekst), QString(), false);

    QList<Treff> vmt;
    // || stops at the first success, so the programme search is fetched only when the web search
    // fails; SVT's search page likewise only after GraphQL fails.
    const bool tv = Les(s, VmtWebSokAdresse(tekst), LesVmtWebSok, vmt) ||
                    Les(s, VmtProgramSokAdresse(tekst), LesVmtProgramSok, vmt);
    const bool radio = Les(s, VmtRadioSokAdresse(tekst), LesVmtRadioSok, vmt);
    QList<Treff> svt;
    const bool svtOk = Les(s, SvtGraphqlSokAdresse(tekst), LesSvtSok, svt) ||
                       Les(s, SvtSideSokAdresse(tekst), LesSvtSok, svt);

    // The broadcaster counts as failed when either TV or radio failed, even if the other gave
    // hits; the log line names which part failed.
    if (!tv || !radio) {
        r.feilet << QLatin1String(TjenesteVmt);
        s.logg(QStringLiteral("Feil! Kunne ikke søke hos VMT (%1)")
                   .arg(!tv && !radio ? QStringLiteral("TV, radio og podkast")
                        : !tv         ? QStringLiteral("TV")
                                      : QStringLiteral("radio og podkast")));
    }
    if (!svtOk) {
        r.feilet << QLatin1String(TjenesteSvt);
        s.logg(QStringLiteral("Feil! Kunne ikke søke hos SVT Play"));
    }
    // Each address once, where it came first.
    QSet<QString> sett;
    // The broadcaster's hits come before SVT's, so a duplicate address keeps the first hit's
    // title, kind and picture.
    for (const Treff& t : vmt + svt)
        if (!sett.contains(t.adresse)) {
            sett.insert(t.adresse);
            r.treff << t;
        }
    s.logg(r.treff.isEmpty() ? QStringLiteral("Ingen treff")
                             : QStringLiteral("Fant %1 treff").arg(r.treff.size()));
    return r;
}

Sokeresultat Sok(Rapport& r, const QString& tekst, bool debug) {
    // A Steg with no page address, temporary folder, title or temporary-file list: the search only
    // fetches documents and logs.
    const Steg s{r, debug, QString(), QString(), QString(), nullptr};
    return Sok(s, tekst);
}

} // namespace vmt
