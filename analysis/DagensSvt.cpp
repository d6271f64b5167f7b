#include "analysis/DagensSvt.h"

#include "analysis/DagensJson.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "web/Steg.h"
#include <algorithm>
#include <cmath>

namespace vmt {

namespace {

// What the page's URQL_DATA script says of the programme: its
// detailsPageByPath object (the first that names a video, else the first).
struct SvtSide {
    QJsonObject detaljer;
    QString id;
};

SvtSide SideFraUrqlData(const QByteArray& side) {
    SvtSide ut;
    const qsizetype p = side.indexOf("URQL_DATA");
    if (p < 0) return ut;
    const QJsonObject urql = QJsonDocument::fromJson(JsonObjektTekst(side, p)).object();
    for (const QJsonValue verdi : urql) {
        const QJsonValue data = verdi.toObject().value(QLatin1String("data"));
        const QJsonObject innhold =
            data.isString() ? QJsonDocument::fromJson(data.toString().toUtf8()).object() : data.toObject();
        const QJsonValue detaljer = innhold.value(QLatin1String("detailsPageByPath"));
        if (!detaljer.isObject()) continue;
        const QString id = JsonFelt(detaljer.toObject(), QStringLiteral("smartStart.videoSvtId")).toString();
        if (!id.isEmpty()) return {detaljer.toObject(), id};
        if (ut.detaljer.isEmpty()) ut.detaljer = detaljer.toObject();
    }
    return ut;
}

// A page whose programme has nothing to play: SVT writes "smartStart": null
// for a programme that has expired or has not been broadcast yet.
bool UtenAvspilling(const SvtSide& side) {
    return side.detaljer.contains(QLatin1String("smartStart")) &&
           side.detaljer.value(QLatin1String("smartStart")).isNull();
}

const QString IkkeTilgjengelig =
    QStringLiteral("Feil! Programmet er ikke tilgjengelig hos SVT (utløpt eller ikke sendt ennå)");

// The page's highlights ("name", "positionInSeconds") as chapters, in time
// order; a highlight without a name or a usable time is left out.
QList<DagensKapittel> Hoydepunkter(const QJsonObject& detaljer) {
    QList<DagensKapittel> ut;
    for (const QJsonValue h : detaljer.value(QLatin1String("highlights")).toArray()) {
        const QJsonObject o = h.toObject();
        const QString navn = o.value(QLatin1String("name")).toString().trimmed();
        const QJsonValue tid = o.value(QLatin1String("positionInSeconds"));
        const double sekunder = tid.isString() ? tid.toString().toDouble() : tid.toDouble(-1);
        // Up to about 31 years, as for a programme's length.
        if (navn.isEmpty() || !std::isfinite(sekunder) || sekunder < 0 || sekunder > 1e9) continue;
        ut << DagensKapittel{navn, qint64(std::llround(sekunder * 1000))};
    }
    std::stable_sort(ut.begin(), ut.end(),
                     [](const DagensKapittel& a, const DagensKapittel& b) { return a.startMs < b.startMs; });
    return ut;
}

// The id= parameter; the intake may have appended "?type=embed" after the
// address's own query.
QString IdFraAdresse(const QString& adresse) {
    const qsizetype sporsmal = adresse.indexOf(QLatin1Char('?'));
    if (sporsmal < 0) return {};
    QString sporring = adresse.mid(sporsmal + 1);
    sporring.replace(QLatin1Char('?'), QLatin1Char('&'));
    return QUrlQuery(sporring).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
}

bool ErNedlagtSted(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    return adresse.contains(e.OppetArkiv + QLatin1Char('/')) ||
           adresse.contains(e.SvtFlow + QLatin1Char('/'));
}

QString Tekst(const QJsonObject& o, const char* felt) {
    return o.value(QLatin1String(felt)).toString();
}

// hls-cmaf-full, else hls-ts-full, else any HLS reference.
QJsonObject VelgReferanse(const QJsonArray& referanser) {
    for (const char* onsket : {"hls-cmaf-full", "hls-ts-full"})
        for (const QJsonValue r : referanser)
            if (Tekst(r.toObject(), "format") == QLatin1String(onsket)) return r.toObject();
    for (const QJsonValue r : referanser)
        if (Tekst(r.toObject(), "format").startsWith(QLatin1String("hls"))) return r.toObject();
    return {};
}

// The versions SVT makes for accessibility: the name the stream choice
// gives them, the address's accessService value that asks for one, the
// video document's accessibility value for it, and whether its sound
// differs from the ordinary version's (a sign interpreter changes only the
// picture).
struct Tolkning {
    const char* navn;
    const char* tjeneste;
    const char* tilgjengelighet;
    bool egenLyd;
};
const Tolkning Tolkninger[] = {
    {"Synstolket", "audioDescription", "AudioDescribed", true},
    {"Tegnspråktolket", "signInterpretation", "SignInterpreted", false},
};

// Which version a variant is: by its accessibility or accessService field
// (in either spelling), or by the key it stands under; null when none.
const Tolkning* TolkningAv(const QJsonObject& variant, const QString& nokkel) {
    QStringList merker{nokkel};
    for (const char* felt : {"accessibility", "accessService", "accessibilityType", "type"})
        merker << Tekst(variant, felt);
    for (const Tolkning& t : Tolkninger)
        for (const QString& m : merker)
            if (!m.isEmpty() && (m.compare(QLatin1String(t.tjeneste), Qt::CaseInsensitive) == 0 ||
                                 m.compare(QLatin1String(t.tilgjengelighet), Qt::CaseInsensitive) == 0))
                return &t;
    return nullptr;
}

// The accessService= parameter of the address (the intake may have added
// "?type=embed" after the address's own query); empty when none.
QString TjenesteFraAdresse(const QString& adresse) {
    const qsizetype sporsmal = adresse.indexOf(QLatin1Char('?'));
    if (sporsmal < 0) return {};
    QString sporring = adresse.mid(sporsmal + 1).section(QLatin1Char('#'), 0, 0);
    sporring.replace(QLatin1Char('?'), QLatin1Char('&'));
    return QUrlQuery(sporring).queryItemValue(QStringLiteral("accessService"), QUrl::FullyDecoded);
}

struct SvtVariant {
    const Tolkning* tolkning = nullptr;
    QJsonObject dokument; // its own videoReferences and, where given, subtitleReferences
};

// The video document's variants, as a list or as an object keyed by kind;
// one of each kind, those of no known kind left out.
QList<SvtVariant> Varianter(const QJsonObject& video) {
    QList<SvtVariant> ut;
    const QJsonValue felt = video.value(QLatin1String("variants"));
    QList<QPair<QString, QJsonObject>> alle;
    if (felt.isArray())
        for (const QJsonValue x : felt.toArray())
            alle.append({QString(), x.toObject()});
    const QJsonObject etterSlag = felt.toObject();
    if (!felt.isArray())
        for (auto it = etterSlag.begin(); it != etterSlag.end(); ++it)
            alle.append({it.key(), it.value().toObject()});
    for (const auto& [nokkel, o] : alle) {
        const Tolkning* t = TolkningAv(o, nokkel);
        if (!t || !o.value(QLatin1String("videoReferences")).isArray()) continue;
        if (std::any_of(ut.begin(), ut.end(), [t](const SvtVariant& x) { return x.tolkning == t; })) continue;
        ut << SvtVariant{t, o};
    }
    return ut;
}

bool ErSvensk(const QJsonObject& o) {
    const QString etikett = Tekst(o, "label").toLower();
    return etikett.contains(QLatin1String("svensk")) || etikett.contains(QLatin1String("swedish"));
}

// A Swedish track with every word written out ("Svenska (allt tal)"), as
// opposed to the one for foreign speech only ("Svenska", "text-open").
bool ErAlltTal(const QJsonObject& o) {
    const QString url = Tekst(o, "url").section(QLatin1Char('?'), 0, 0).toLower();
    if (url.contains(QLatin1String("text-closed"))) return true;
    if (url.contains(QLatin1String("text-open"))) return false;
    const QString slag = Tekst(o, "kind").toLower();
    if (slag == QLatin1String("sdh") || slag.startsWith(QLatin1String("caption")) ||
        slag == QLatin1String("closed"))
        return true;
    return Tekst(o, "label").toLower().contains(QLatin1String("allt tal"));
}

bool ErWebVtt(const QJsonObject& o) {
    return Tekst(o, "url").section(QLatin1Char('?'), 0, 0).endsWith(QLatin1String(".vtt"));
}

// The master playlist of a document's videoReferences: hls-cmaf-full, else
// hls-ts-full, else any HLS reference, through its resolve address when it
// has one. Empty when there is none (a reason in melding where the log has
// none yet).
QString MasterAdresse(const Steg& s, const JsonDokument& dokument, const QJsonArray& referanser,
                      QString& melding) {
    const QJsonObject valgt = VelgReferanse(referanser);
    if (valgt.isEmpty()) {
        melding = QStringLiteral("Feil! Fant ingen HLS-strøm i ") + dokument.adresse;
        return {};
    }
    if (s.debug) s.logg(QStringLiteral("Debug: Valgte SVT-format ") + Tekst(valgt, "format"));
    if (Tekst(valgt, "resolve").isEmpty()) return Tekst(valgt, "url");
    const JsonDokument oppslag = HentJson(s, Tekst(valgt, "resolve"));
    if (!oppslag.ok) return {};
    return KrevFelt(s, oppslag, QStringLiteral("location")).toString();
}

// The subtitle tracks: both Swedish kinds in the file when both are offered
// (the foreign-speech one first, on by default as in SVT's player, kind
// "nor"; every word "ttv"); otherwise every WebVTT track for the choice of one.
void LesUndertekster(DagensProgram& p, const QJsonArray& referanser) {
    QList<DagensUndertekst> apne, lukkede;
    for (const QJsonValue u : referanser) {
        const QJsonObject o = u.toObject();
        if (!ErWebVtt(o)) continue;
        p.undertekster << DagensUndertekst{Tekst(o, "url"), Tekst(o, "format"), QStringLiteral("sv"),
                                           Tekst(o, "label"), ErSvensk(o)};
        if (!ErSvensk(o)) continue;
        const bool alt = ErAlltTal(o);
        QList<DagensUndertekst>& slag = alt ? lukkede : apne;
        if (slag.isEmpty())
            slag << DagensUndertekst{Tekst(o, "url"),
                                     alt ? QStringLiteral("ttv") : QStringLiteral("nor"),
                                     QStringLiteral("sv"),
                                     Tekst(o, "label"),
                                     !alt,
                                     !alt};
    }
    if (apne.isEmpty() || lukkede.isEmpty()) return;
    p.undertekster = apne + lukkede;
    p.alleUndertekster = true;
}

const QRegularExpression TryggtNavn(QStringLiteral("^[A-Za-z0-9_-]+$"));

// A number after one of SVT's words for it ("Säsong 2", "Avsnitt 12"); 0 when none.
int NummerEtter(const QString& tekst, const char* ord) {
    const QRegularExpression re(QStringLiteral("%1\\s*(\\d{1,6})").arg(QString::fromUtf8(ord)),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tekst);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int Sesongnummer(const QString& tekst) {
    const int n = NummerEtter(tekst, "säsong");
    return n > 0 ? n : NummerEtter(tekst, "season");
}

int Avsnittnummer(const QString& tekst) {
    const int n = NummerEtter(tekst, "avsnitt");
    return n > 0 ? n : NummerEtter(tekst, "episode");
}

// One item of a season: the episode's page under the site's host, from
// urls.svtplay (a path), else /video/ID.
KatalogEpisode SvtEpisode(const KatalogAdresse& a, const QJsonObject& innslag, QStringList& feil) {
    const QJsonObject o = innslag.value(QLatin1String("item")).isObject()
                              ? innslag.value(QLatin1String("item")).toObject()
                              : innslag;
    KatalogEpisode e;
    e.id = Tekst(o, "videoSvtId");
    if (e.id.isEmpty()) e.id = Tekst(o, "svtId");
    e.tittel = Tekst(o, "name");
    if (e.tittel.isEmpty()) e.tittel = Tekst(innslag, "heading");
    const QString plass = Tekst(o, "positionInSeason");
    e.nummer = Avsnittnummer(plass);
    const QString sti = JsonFelt(o, QStringLiteral("urls.svtplay")).toString();
    // Only a path of the site itself: no other host, no way out of the root.
    const bool stiOk = sti.startsWith(QLatin1Char('/')) && !sti.startsWith(QLatin1String("//")) &&
                       !sti.contains(QLatin1String("..")) && !sti.contains(QLatin1Char('\\')) &&
                       !sti.contains(QLatin1Char(' '));
    if (stiOk)
        e.adresse = a.base + sti;
    else if (TryggtNavn.match(e.id).hasMatch())
        e.adresse = a.base + QStringLiteral("/video/") + e.id;
    if (e.adresse.isEmpty()) {
        const QString navn = e.tittel.isEmpty() ? QStringLiteral("uten tittel") : e.tittel;
        feil << QStringLiteral("episoden ") + navn;
        e.tilgjengelig = false;
    }
    return e;
}

// A selection of the page that is a season: so marked, or, where the page
// gives no kind, one that lists episodes.
bool erSesong(const QJsonObject& utvalg) {
    const QString slag = Tekst(utvalg, "selectionType");
    if (!slag.isEmpty()) return slag == QLatin1String("season");
    for (const QJsonValue innslag : utvalg.value(QLatin1String("items")).toArray())
        if (Tekst(innslag.toObject().value(QLatin1String("item")).toObject(), "__typename") ==
            QLatin1String("Episode"))
            return true;
    return false;
}

// The page's seasons in either of the shapes SVT serves: the entries of
// associatedContent, and the selection of each of modules; a season both
// name (by its id) is taken once.
QList<QJsonObject> Sesongutvalg(const QJsonObject& detaljer) {
    QList<QJsonObject> alle;
    for (const QJsonValue verdi : detaljer.value(QLatin1String("associatedContent")).toArray())
        alle << verdi.toObject();
    for (const QJsonValue modul : detaljer.value(QLatin1String("modules")).toArray())
        alle << modul.toObject().value(QLatin1String("selection")).toObject();
    QList<QJsonObject> sesonger;
    QStringList sett;
    for (const QJsonObject& o : alle) {
        if (!erSesong(o)) continue;
        const QString id = Tekst(o, "id");
        if (!id.isEmpty() && sett.contains(id)) continue;
        sett << id;
        sesonger << o;
    }
    return sesonger;
}

} // namespace

bool TolkSvtSerieAdresse(const QString& adresse, KatalogAdresse& a) {
    const QString vert = endepunkter().SvtPlay;
    if (vert.isEmpty()) return false;
    QString skjema;
    for (const char* s : {"https://", "http://"})
        if (adresse.startsWith(QLatin1String(s))) skjema = QLatin1String(s);
    if (skjema.isEmpty() || !adresse.mid(skjema.size()).startsWith(vert + QLatin1Char('/'))) return false;
    const QString rest = adresse.mid(skjema.size() + vert.size());
    if (rest.contains(QLatin1Char('#'))) return false;
    const qsizetype sporsmal = rest.indexOf(QLatin1Char('?'));
    QString sti = sporsmal < 0 ? rest : rest.left(sporsmal);
    if (sti.endsWith(QLatin1Char('/'))) sti.chop(1);
    const QString navn = sti.mid(1);
    static const QStringList avdelinger = {QStringLiteral("video"),   QStringLiteral("klipp"),
                                           QStringLiteral("kanaler"), QStringLiteral("kategori"),
                                           QStringLiteral("sok"),     QStringLiteral("program"),
                                           QStringLiteral("genre"),   QStringLiteral("mina-sidor")};
    if (!TryggtNavn.match(navn).hasMatch() || avdelinger.contains(navn.toLower())) return false;
    QString sesong;
    // The intake may have added "?type=embed" after the address's own query.
    const QString sporring = sporsmal < 0 ? QString() : rest.mid(sporsmal + 1);
    for (const QString& ledd :
         sporring.split(QRegularExpression(QStringLiteral("[?&]")), Qt::SkipEmptyParts)) {
        if (ledd == QLatin1String("type=embed")) continue;
        if (!ledd.startsWith(QLatin1String("tab="))) return false;
        sesong = ledd.mid(4);
        if (!TryggtNavn.match(sesong).hasMatch()) return false;
    }
    a.slag = KatalogSlag::SvtSerie;
    a.navn = navn;
    a.sesong = sesong;
    a.base = skjema + vert;
    return true;
}

Katalog LesSvtKatalog(const Steg& s, const KatalogAdresse& a) {
    s.logg(QStringLiteral("Leser episodelisten for %1 hos SVT...").arg(a.navn));
    const QByteArray side = HentSide(s.rapport, a.base + QLatin1Char('/') + a.navn, QString(), true);
    if (side.isEmpty()) return {};
    return SvtKatalogFraSide(s, a, side);
}

Katalog SvtKatalogFraSide(const Steg& s, const KatalogAdresse& a, const QByteArray& side) {
    Katalog k;
    const QString adresse = a.base + QLatin1Char('/') + a.navn;
    const QJsonObject detaljer = SideFraUrqlData(side).detaljer;
    const QList<QJsonObject> sesonger = Sesongutvalg(detaljer);
    if (sesonger.isEmpty()) return k; // a programme's page, or no series SVT lists
    k.ok = true;
    k.tittel = Tekst(detaljer, "heading");
    if (k.tittel.isEmpty()) k.tittel = JsonFelt(detaljer, QStringLiteral("moreDetails.heading")).toString();
    if (k.tittel.isEmpty()) k.tittel = a.navn;
    bool funnet = a.sesong.isEmpty();
    for (const QJsonObject& o : sesonger) {
        if (!a.sesong.isEmpty() && Tekst(o, "id") != a.sesong) continue;
        funnet = true;
        KatalogSesong s;
        s.tittel = Tekst(o, "name");
        s.nummer = Sesongnummer(s.tittel);
        for (const QJsonValue innslag : o.value(QLatin1String("items")).toArray()) {
            if (k.antall() + s.episoder.size() >= MaksEpisoder) break;
            KatalogEpisode e = SvtEpisode(a, innslag.toObject(), k.feil);
            if (s.nummer == 0) {
                // The season's number, where only its episodes give it.
                const QJsonObject item = innslag.toObject().value(QLatin1String("item")).toObject();
                s.nummer = Sesongnummer(Tekst(item, "positionInSeason"));
            }
            s.episoder << e;
        }
        std::stable_sort(
            s.episoder.begin(), s.episoder.end(),
            [](const KatalogEpisode& x, const KatalogEpisode& y) { return x.nummer < y.nummer; });
        k.sesonger << s;
    }
    for (const QString& hva : k.feil)
        s.logg(QStringLiteral("Feil! Fant ingen adresse for %1 på siden %2").arg(hva, adresse));
    if (!funnet) {
        s.logg(QStringLiteral("Feil! Fant ikke sesongen %1 på siden %2").arg(a.sesong, adresse));
        k.feil << QStringLiteral("sesongen ") + a.sesong;
    } else if (k.antall() == 0) {
        // A series page is never taken for one programme: no episode read is a failure.
        s.logg(QStringLiteral("Feil! Fant ingen episoder i sesongene på siden %1").arg(adresse), true);
        k.feil << QStringLiteral("episodene");
    }
    s.logg(QStringLiteral("Fant %1 episoder i %2 sesong(er)").arg(k.antall()).arg(k.sesonger.size()));
    return k;
}

QString SvtVideoId(const QString& adresse, const QByteArray& side) {
    // The value goes into an address path: letters, digits, "_" and "-" only.
    static const QRegularExpression trygg(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString id = SideFraUrqlData(side).id;
    if (id.isEmpty()) id = IdFraAdresse(adresse);
    return trygg.match(id).hasMatch() ? id : QString();
}

DagensProgram DagensSvt(const Steg& s, const QString& adresse, const QByteArray& side) {
    DagensProgram p;
    p.undertekstSprak = QStringLiteral("swe");
    const SvtSide sidedata = SideFraUrqlData(side);
    const QString id = SvtVideoId(adresse, side);
    if (id.isEmpty() && UtenAvspilling(sidedata)) {
        p.gjelder = true;
        p.melding = IkkeTilgjengelig;
        return p;
    }
    if (id.isEmpty()) {
        // Pages of neither shape keep the stream stage's own message.
        const bool nedlagt = ErNedlagtSted(adresse) || side.contains("/kategori/oppet-arkiv");
        p.gjelder = nedlagt || side.contains("URQL_DATA");
        if (nedlagt)
            p.melding =
                QStringLiteral("Feil! Öppet arkiv og SVT Flow finnes ikke lenger som egne nettsteder, "
                               "programmene ligger nå i SVT Play. Finn programmet på SVT Play og "
                               "kopier adressen derfra.");
        else
            p.melding =
                QStringLiteral("Feil! Fant ikke detailsPageByPath.smartStart.videoSvtId i ") + adresse;
        return p;
    }
    p.gjelder = true;
    s.logg(QStringLiteral("Leter etter video %1 hos SVT...").arg(id));

    const JsonDokument video = HentJson(s, endepunkter().SvtVideoApi + QStringLiteral("/video/") + id);
    if (!video.ok) {
        p.melding = QStringLiteral("Feil! Fant ikke videoen %1 hos SVT.").arg(id);
        return p;
    }
    if (JsonFelt(video.rot, QStringLiteral("rights.drmCopyProtection")).toBool()) {
        p.melding = QStringLiteral("Feil! Programmet er kopibeskyttet (DRM) hos SVT og kan ikke lagres.");
        return p;
    }
    const QJsonValue referanser = KrevFelt(s, video, QStringLiteral("videoReferences"));
    if (!referanser.isArray()) return p;
    if (referanser.toArray().isEmpty()) {
        p.melding = IkkeTilgjengelig;
        return p;
    }
    // The version the address asks for, else the ordinary one with the others beside it.
    const QList<SvtVariant> varianter = Varianter(video.rot);
    const QString tjeneste = TjenesteFraAdresse(adresse);
    const SvtVariant* bestilt = nullptr;
    if (!tjeneste.isEmpty()) {
        const QJsonObject sporsmal{{QStringLiteral("accessService"), tjeneste}};
        const Tolkning* t = TolkningAv(sporsmal, QString());
        for (const SvtVariant& x : varianter)
            if (t && x.tolkning == t) bestilt = &x;
        if (!bestilt) {
            p.melding =
                t ? QStringLiteral("Feil! Programmet finnes ikke i %1 versjon hos SVT (accessService=%2)")
                        .arg(QString::fromUtf8(t->navn).toLower(), tjeneste)
                  : QStringLiteral("Feil! Ukjent tilgjengelighetsversjon i adressen: accessService=") +
                        tjeneste;
            return p;
        }
    }
    const QJsonObject& kilde = bestilt ? bestilt->dokument : video.rot;
    const QJsonArray kildeReferanser =
        bestilt ? kilde.value(QLatin1String("videoReferences")).toArray() : referanser.toArray();
    if (kildeReferanser.isEmpty()) {
        p.melding = IkkeTilgjengelig;
        return p;
    }
    p.master = MasterAdresse(s, video, kildeReferanser, p.melding);
    if (p.master.isEmpty()) return p;
    if (bestilt) {
        s.logg(QStringLiteral("Valgte versjonen \"%1\" av programmet")
                   .arg(QString::fromUtf8(bestilt->tolkning->navn)));
    } else {
        for (const SvtVariant& x : varianter) {
            QString grunn;
            const QString master =
                MasterAdresse(s, video, x.dokument.value(QLatin1String("videoReferences")).toArray(), grunn);
            const QString navn = QString::fromUtf8(x.tolkning->navn);
            if (master.isEmpty()) {
                s.logg(
                    QStringLiteral("Info: Fant ingen strøm for versjonen \"%1\", den tilbys ikke").arg(navn));
                continue;
            }
            s.logg(QStringLiteral("Fant også versjonen \"%1\" av programmet").arg(navn));
            p.varianter << DagensVariant{navn, master, x.tolkning->egenLyd};
        }
    }

    // A version with subtitles of its own brings them; else the programme's serve.
    const QJsonArray egne = kilde.value(QLatin1String("subtitleReferences")).toArray();
    LesUndertekster(p,
                    egne.isEmpty() ? video.rot.value(QLatin1String("subtitleReferences")).toArray() : egne);
    // The page's highlights belong to the video the page names.
    if (id == sidedata.id) p.kapitler = Hoydepunkter(sidedata.detaljer);
    p.tittel = Tekst(video.rot, "programTitle");
    const QString episode = Tekst(video.rot, "episodeTitle");
    if (!episode.isEmpty() && episode != p.tittel)
        p.tittel = p.tittel.isEmpty() ? episode : p.tittel + QStringLiteral(" - ") + episode;
    // The chosen version gets a name of its own beside the ordinary one's file.
    if (bestilt && !p.tittel.isEmpty())
        p.tittel += QStringLiteral(" - ") + QString::fromUtf8(bestilt->tolkning->navn);
    const QJsonValue lengde = kilde.value(QLatin1String("contentDuration"));
    p.sekunder =
        JsonSekunder(lengde.isUndefined() ? video.rot.value(QLatin1String("contentDuration")) : lengde);
    return p;
}

QString SvtKanalMaster(const Steg& s, const QString& kanal, QString& navn, QString& melding) {
    const JsonDokument video = HentJson(s, endepunkter().SvtVideoApi + QStringLiteral("/video/ch-") + kanal);
    if (!video.ok) {
        melding = QStringLiteral("Feil! Fant ikke kanalen %1 hos SVT.").arg(kanal);
        return {};
    }
    if (JsonFelt(video.rot, QStringLiteral("rights.drmCopyProtection")).toBool()) {
        melding = QStringLiteral("Feil! Kanalen er kopibeskyttet (DRM) hos SVT og kan ikke tas opp.");
        return {};
    }
    navn = Tekst(video.rot, "programTitle");
    const QJsonValue referanser = KrevFelt(s, video, QStringLiteral("videoReferences"));
    if (!referanser.isArray()) return {};
    return MasterAdresse(s, video, referanser.toArray(), melding);
}

} // namespace vmt
