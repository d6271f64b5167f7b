#include "analysis/Katalog.h"

#include "analysis/DagensJson.h"
#include "analysis/DagensSvt.h"
#include "analysis/DagensVmt.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "web/Steg.h"
#include <algorithm>

namespace vmt {

namespace {

const QRegularExpression TryggtNavn(QStringLiteral("^[A-Za-z0-9_-]+$"));
const QRegularExpression ProgramIdLedd(QStringLiteral("^([A-Z]{4}\\d{8}|l_[0-9a-fA-F-]{36})$"));

QString Tekst(const QJsonObject& o, const QString& sti) {
    return JsonFelt(o, sti).toString();
}

// "duration" comes as seconds, as an ISO 8601 text or as an object holding either.
qint64 Sekunder(const QJsonValue& verdi) {
    if (verdi.isDouble()) return JsonSekunder(verdi);
    if (verdi.isString()) return IsoVarighetMs(verdi.toString()).value_or(0) / 1000;
    if (verdi.isObject()) {
        const QJsonObject o = verdi.toObject();
        if (o.value(QLatin1String("seconds")).isDouble())
            return JsonSekunder(o.value(QLatin1String("seconds")));
        return Sekunder(o.value(QLatin1String("iso8601")));
    }
    return 0;
}

// What the catalogue reader carries from page to page.
struct Leser {
    const Steg& s;
    const KatalogAdresse& a;
    QSet<QString> sett; // pages already read, so a loop of next links ends
    int antall = 0;
    bool fullt = false; // the bound was reached and said so
    // The seasons' first pages are named together and come in at once.
    Forhandshenting* forhand = nullptr;
    QStringList feil; // what was not read, for Katalog::feil
};

// Something the catalogue names could not be read: the log says what, and
// the catalogue counts as incomplete.
void Feilet(Leser& l, const QString& melding, const QString& hva) {
    l.s.logg(QStringLiteral("Feil! ") + melding);
    l.feil << hva;
}

// A link of the programme API: absolute, or relative with or without a leading "/".
QString ApiAdresse(const QString& href) {
    if (href.startsWith(QLatin1String("http://")) || href.startsWith(QLatin1String("https://"))) return href;
    const QString api = endepunkter().ProgramApi;
    return href.startsWith(QLatin1Char('/')) ? api + href : api + QLatin1Char('/') + href;
}

KatalogEpisode LesEpisode(Leser& l, const QJsonObject& o) {
    KatalogEpisode e;
    e.id = Tekst(o, QStringLiteral("prfId"));
    if (e.id.isEmpty()) e.id = Tekst(o, QStringLiteral("episodeId"));
    if (e.id.isEmpty()) e.id = Tekst(o, QStringLiteral("id"));
    e.tittel = Tekst(o, QStringLiteral("titles.title"));
    e.undertittel = Tekst(o, QStringLiteral("titles.subtitle"));
    e.nummer = JsonFelt(o, QStringLiteral("sequenceNumber")).toInt();
    e.dato = Tekst(o, QStringLiteral("date")).left(10);
    e.sekunder = Sekunder(o.value(QLatin1String("duration")));
    const QString status = Tekst(o, QStringLiteral("availability.status"));
    e.tilgjengelig = status.isEmpty() || status == QLatin1String("available");
    e.avspilling = Tekst(o, QStringLiteral("_links.playback.href"));
    // The episode's identifier goes into an address: letters, digits, "_" and "-" only.
    if (!TryggtNavn.match(e.id).hasMatch()) {
        // Offered, yet it cannot be fetched: the catalogue is incomplete.
        if (e.tilgjengelig) {
            QString navn = e.undertittel.isEmpty() ? e.tittel : e.undertittel;
            if (navn.isEmpty()) navn = QStringLiteral("uten tittel");
            if (e.nummer > 0) navn += QStringLiteral(" (episode %1)").arg(e.nummer);
            Feilet(l, QStringLiteral("Episoden %1 i episodelisten har ingen brukbar identifikator").arg(navn),
                   QStringLiteral("episoden ") + navn);
        }
        e.id.clear();
        e.tilgjengelig = false;
        return e;
    }
    switch (l.a.slag) {
    case KatalogSlag::TvSerie:
    case KatalogSlag::TvSesong:
        e.adresse = l.a.base + QStringLiteral("/program/") + e.id;
        break;
    case KatalogSlag::RadioSerie:
        e.adresse = l.a.base + QStringLiteral("/serie/%1/%2").arg(l.a.navn, e.id);
        break;
    case KatalogSlag::Podkast:
        e.adresse = l.a.base + QStringLiteral("/podkast/%1/%2").arg(l.a.navn, e.id);
        break;
    case KatalogSlag::Ingen:
    case KatalogSlag::SvtSerie:
        break;
    }
    return e;
}

// The episodes of one document: flat (_embedded.episodes[] or
// _embedded.instalments[]) or one level deeper
// (_embedded.episodes._embedded.episodes[]). Returns the next page's link.
QString LesEpisoder(Leser& l, const QJsonObject& dok, QList<KatalogEpisode>& ut) {
    QString neste = Tekst(dok, QStringLiteral("_links.next.href"));
    QJsonArray liste;
    for (const char* navn : {"episodes", "instalments"}) {
        const QJsonValue felt = JsonFelt(dok, QStringLiteral("_embedded.") + QLatin1String(navn));
        if (felt.isArray()) {
            liste = felt.toArray();
        } else if (felt.isObject()) {
            liste = JsonFelt(felt.toObject(), QStringLiteral("_embedded.") + QLatin1String(navn)).toArray();
            const QString indre = Tekst(felt.toObject(), QStringLiteral("_links.next.href"));
            if (!indre.isEmpty()) neste = indre;
        }
        if (!liste.isEmpty()) break;
    }
    for (const QJsonValue e : liste) {
        if (l.antall >= MaksEpisoder) {
            if (!l.fullt)
                Feilet(l,
                       QStringLiteral("Katalogen har flere enn %1 episoder; leser ikke videre")
                           .arg(MaksEpisoder),
                       QStringLiteral("episodene etter de første %1").arg(MaksEpisoder));
            l.fullt = true;
            return {};
        }
        ut << LesEpisode(l, e.toObject());
        ++l.antall;
    }
    return neste;
}

// The episodes from the first page on, following next links until none is
// left, a page comes round again, MaksTommeSider pages in a row held no
// episode or the bound is reached. A page that cannot be read ends the season
// as a failure.
void LesSider(Leser& l, const QString& forste, QList<KatalogEpisode>& ut,
              const JsonDokument* lest = nullptr) {
    QString adresse = forste;
    int tommePaRad = 0;
    while (!adresse.isEmpty() && !l.fullt) {
        if (l.sett.contains(adresse)) {
            l.s.logg(QStringLiteral("Info: Siden %1 er lest før; leser ikke videre").arg(adresse));
            return;
        }
        l.sett.insert(adresse);
        JsonDokument d;
        if (lest && lest->adresse == adresse)
            d = *lest;
        else
            d = HentJson(l.s, adresse, ProgramApiAccept);
        if (!d.ok) {
            Feilet(l,
                   QStringLiteral(
                       "Kunne ikke lese siden %1 av episodelisten; episodene der og etter den mangler")
                       .arg(adresse),
                   adresse);
            return;
        }
        const qsizetype for_ = ut.size();
        const QString neste = LesEpisoder(l, d.rot, ut);
        tommePaRad = ut.size() == for_ ? tommePaRad + 1 : 0;
        if (!neste.isEmpty() && tommePaRad >= MaksTommeSider) {
            // A list that keeps naming pages of nothing has ended.
            l.s.logg(QStringLiteral("Info: %1 sider på rad uten episoder; leser ikke videre enn %2")
                         .arg(tommePaRad)
                         .arg(adresse));
            return;
        }
        adresse = neste.isEmpty() ? QString() : ApiAdresse(neste);
    }
}

// A season as the log names it.
QString SesongNavn(const KatalogSesong& s) {
    if (!s.tittel.isEmpty()) return QLatin1Char('"') + s.tittel + QLatin1Char('"');
    return s.nummer > 0 ? QString::number(s.nummer) : QStringLiteral("uten navn");
}

int SesongNummer(const QString& navn) {
    bool ok = false;
    const int n = navn.toInt(&ok);
    return ok ? n : 0;
}

// A season's number from its name in an address. A name of four digits or
// more is a date ("2024", "200511"), no number: the season is then named by
// its title where the catalogue gives one.
int SesongNummer(const QString& navn, const QString& tittel) {
    const int n = SesongNummer(navn);
    return n >= 1000 && !tittel.isEmpty() ? 0 : n;
}

// The series' title in a document: titles.title, else the sequential title.
QString SerieTittel(const QJsonObject& o) {
    QString tittel = Tekst(o, QStringLiteral("titles.title"));
    if (tittel.isEmpty()) tittel = Tekst(o, QStringLiteral("sequential.titles.title"));
    return tittel;
}

void Sorter(KatalogSesong& s) {
    std::stable_sort(s.episoder.begin(), s.episoder.end(),
                     [](const KatalogEpisode& a, const KatalogEpisode& b) {
                         if (a.nummer != b.nummer) return a.nummer < b.nummer;
                         return a.dato < b.dato; // radio and podcast episodes: oldest first
                     });
}

// TV: the seasons of _embedded.seasons[], each read from its own link; a
// series without seasons holds its episodes itself.
void LesTv(Leser& l, const JsonDokument& serie, Katalog& k) {
    const QJsonArray sesonger = JsonFelt(serie.rot, QStringLiteral("_embedded.seasons")).toArray();
    for (const QJsonValue verdi : sesonger) {
        const QString href = Tekst(verdi.toObject(), QStringLiteral("_links.self.href"));
        if (!href.isEmpty()) HentJsonForut(l.s, l.forhand, ApiAdresse(href), ProgramApiAccept);
    }
    for (const QJsonValue verdi : sesonger) {
        const QJsonObject o = verdi.toObject();
        const QString href = Tekst(o, QStringLiteral("_links.self.href"));
        KatalogSesong s;
        s.tittel = Tekst(o, QStringLiteral("titles.title"));
        if (s.tittel.isEmpty()) s.tittel = Tekst(o, QStringLiteral("title"));
        s.nummer = SesongNummer(href.section(QLatin1Char('/'), -1), s.tittel);
        if (!href.isEmpty())
            LesSider(l, ApiAdresse(href), s.episoder);
        else
            Feilet(l,
                   QStringLiteral("Sesongen %1 i episodelisten har ingen lenke til episodene")
                       .arg(SesongNavn(s)),
                   QStringLiteral("sesongen ") + SesongNavn(s));
        k.sesonger << s;
    }
    if (sesonger.isEmpty()) {
        KatalogSesong s;
        LesSider(l, serie.adresse, s.episoder, &serie);
        k.sesonger << s;
    }
}

// Radio series and podcasts: seasons in _links.seasons[], each with its own
// /episodes list; without seasons, a podcast's /episodes list or the
// episodes the series document holds.
void LesRadio(Leser& l, const JsonDokument& serie, const QString& rot, Katalog& k) {
    const QString forsteSide = QStringLiteral("?page=1&pageSize=20&sort=desc");
    const QJsonArray sesonger = JsonFelt(serie.rot, QStringLiteral("_links.seasons")).toArray();
    // A season's first page; empty for a name that cannot go into an address.
    const auto forsteSideAv = [&](const QString& navn) {
        return TryggtNavn.match(navn).hasMatch()
                   ? rot + QStringLiteral("/seasons/") + navn + QStringLiteral("/episodes") + forsteSide
                   : QString();
    };
    const auto navnAv = [](const QJsonValue& verdi) {
        return verdi.toObject().value(QLatin1String("name")).toString();
    };
    const auto lesesIkke = [&](const QString& navn) { return !l.a.sesong.isEmpty() && navn != l.a.sesong; };
    for (const QJsonValue verdi : sesonger) {
        const QString navn = navnAv(verdi);
        const QString side = forsteSideAv(navn);
        if (!lesesIkke(navn) && !side.isEmpty()) HentJsonForut(l.s, l.forhand, side, ProgramApiAccept);
    }
    for (const QJsonValue verdi : sesonger) {
        const QString navn = navnAv(verdi);
        if (lesesIkke(navn)) continue;
        KatalogSesong s;
        s.tittel = verdi.toObject().value(QLatin1String("title")).toString();
        s.nummer = SesongNummer(navn, s.tittel);
        const QString side = forsteSideAv(navn);
        if (!side.isEmpty())
            LesSider(l, side, s.episoder);
        else
            Feilet(l,
                   QStringLiteral("Sesongen %1 i episodelisten har et navn som ikke kan brukes i en adresse")
                       .arg(SesongNavn(s)),
                   QStringLiteral("sesongen ") + SesongNavn(s));
        k.sesonger << s;
    }
    if (!sesonger.isEmpty()) return;
    KatalogSesong s;
    if (l.a.slag == KatalogSlag::Podkast)
        LesSider(l, rot + QStringLiteral("/episodes") + forsteSide, s.episoder);
    else
        LesSider(l, serie.adresse, s.episoder, &serie);
    k.sesonger << s;
}

} // namespace

int Katalog::antall() const {
    int n = 0;
    for (const KatalogSesong& s : sesonger)
        n += int(s.episoder.size());
    return n;
}

namespace {

// host:port of a web address (the port only when it is given).
QString vertMedPort(const QUrl& url) {
    QString vert = url.host();
    if (url.port() > 0) vert += QLatin1Char(':') + QString::number(url.port());
    return vert;
}

// Which of the broadcaster's web hosts an http(s) address is on.
enum class VmtVert { Ingen, Tv, Radio };
VmtVert vmtVert(const QUrl& url) {
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return VmtVert::Ingen;
    const Endepunkter& e = endepunkter();
    const QString vert = vertMedPort(url);
    if (vert == QStringLiteral("tv.") + e.Domene || vert == QStringLiteral("tv.") + e.BarneDomene)
        return VmtVert::Tv;
    if (vert == QStringLiteral("radio.") + e.Domene) return VmtVert::Radio;
    return VmtVert::Ingen;
}

} // namespace

KatalogAdresse TolkKatalogAdresse(const QString& adresse) {
    KatalogAdresse a;
    if (TolkSvtSerieAdresse(adresse, a)) return a;
    const QUrl url(adresse);
    const VmtVert hvor = vmtVert(url);
    if (hvor == VmtVert::Ingen) return a;
    const bool tv = hvor == VmtVert::Tv;
    const bool radio = hvor == VmtVert::Radio;
    const QStringList ledd = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (ledd.size() != 2 && !(ledd.size() == 4 && ledd[2] == QLatin1String("sesong"))) return a;
    for (const QString& l : ledd)
        if (!TryggtNavn.match(l).hasMatch() || ProgramIdLedd.match(l).hasMatch()) return a;
    const bool serie = ledd[0] == QLatin1String("serie");
    const bool podkast = ledd[0] == QLatin1String("podkast");
    if (tv && serie)
        a.slag = ledd.size() == 4 ? KatalogSlag::TvSesong : KatalogSlag::TvSerie;
    else if (radio && serie)
        a.slag = KatalogSlag::RadioSerie;
    else if (radio && podkast)
        a.slag = KatalogSlag::Podkast;
    else
        return a;
    a.navn = ledd[1];
    if (ledd.size() == 4) a.sesong = ledd[3];
    a.base = url.scheme() + QStringLiteral("://") + vertMedPort(url);
    return a;
}

bool ErKatalogEpisode(const QString& adresse) {
    return vmtVert(QUrl(adresse)) != VmtVert::Ingen && !endepunkter().Domene.isEmpty() &&
           !VmtIdentifikator(adresse, QByteArray()).isEmpty();
}

Katalog LesKatalog(const Steg& steg, const KatalogAdresse& a) {
    Katalog k;
    if (a.slag == KatalogSlag::Ingen) return k;
    if (a.slag == KatalogSlag::SvtSerie) return LesSvtKatalog(steg, a);
    const QString api = endepunkter().ProgramApi;
    QString rot;
    switch (a.slag) {
    case KatalogSlag::TvSerie:
    case KatalogSlag::TvSesong:
        rot = api + QStringLiteral("/tv/catalog/series/") + a.navn;
        break;
    case KatalogSlag::RadioSerie:
        rot = api + QStringLiteral("/radio/catalog/series/") + a.navn;
        break;
    case KatalogSlag::Podkast:
        rot = api + QStringLiteral("/radio/catalog/podcast/") + a.navn;
        break;
    case KatalogSlag::Ingen:
    case KatalogSlag::SvtSerie:
        break;
    }
    steg.logg(QStringLiteral("Leser episodelisten for %1...").arg(a.navn));
    Forhandshenting forhand(steg.rapport);
    Leser l{steg, a, {}, 0, false, &forhand, {}};
    if (a.slag == KatalogSlag::TvSesong) {
        // A season address: only that season's document.
        KatalogSesong s;
        const JsonDokument d = HentJson(steg, rot + QStringLiteral("/seasons/") + a.sesong, ProgramApiAccept);
        if (!d.ok) return k;
        k.ok = true;
        s.tittel = Tekst(d.rot, QStringLiteral("titles.title"));
        s.nummer = SesongNummer(a.sesong, s.tittel);
        k.tittel = SerieTittel(d.rot.value(QLatin1String("series")).toObject());
        if (k.tittel.isEmpty()) k.tittel = Tekst(d.rot, QStringLiteral("_links.series.title"));
        if (k.tittel.isEmpty()) {
            // The season names its series only by the address: the series'
            // document has the title, as the whole series' queue uses it.
            const JsonDokument serie = HentJson(steg, rot, ProgramApiAccept);
            if (serie.ok) k.tittel = SerieTittel(serie.rot);
        }
        LesSider(l, d.adresse, s.episoder, &d);
        k.sesonger << s;
    } else {
        const JsonDokument d = HentJson(steg, rot, ProgramApiAccept);
        if (!d.ok) return k;
        k.ok = true;
        k.tittel = SerieTittel(d.rot);
        if (a.slag == KatalogSlag::TvSerie)
            LesTv(l, d, k);
        else
            LesRadio(l, d, rot, k);
    }
    if (k.tittel.isEmpty()) k.tittel = a.navn;
    k.feil = l.feil;
    for (KatalogSesong& s : k.sesonger)
        Sorter(s);
    steg.logg(QStringLiteral("Fant %1 episoder i %2 sesong(er)").arg(k.antall()).arg(k.sesonger.size()));
    return k;
}

} // namespace vmt
