#include "analysis/DagensSvt.h"

#include "analysis/DagensJson.h"
#include "shell/Vindu.h"
#include "web/Endepunkter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace vmt {

namespace {

QString IdFraUrqlData(const QByteArray& side) {
    const qsizetype p = side.indexOf("URQL_DATA");
    if (p < 0) return {};
    const QJsonObject urql = QJsonDocument::fromJson(JsonObjektTekst(side, p)).object();
    for (const QJsonValue& verdi : urql) {
        const QJsonValue data = verdi.toObject().value(QLatin1String("data"));
        const QJsonObject innhold =
            data.isString() ? QJsonDocument::fromJson(data.toString().toUtf8()).object() : data.toObject();
        const QString id =
            JsonFelt(innhold, QStringLiteral("detailsPageByPath.smartStart.videoSvtId")).toString();
        if (!id.isEmpty()) return id;
    }
    return {};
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
        for (const QJsonValue& r : referanser)
            if (Tekst(r.toObject(), "format") == QLatin1String(onsket)) return r.toObject();
    for (const QJsonValue& r : referanser)
        if (Tekst(r.toObject(), "format").startsWith(QLatin1String("hls"))) return r.toObject();
    return {};
}

bool ErSvensk(const QJsonObject& o) {
    const QString etikett = Tekst(o, "label").toLower();
    return etikett.contains(QLatin1String("svensk")) || etikett.contains(QLatin1String("swedish"));
}

} // namespace

QString SvtVideoId(const QString& adresse, const QByteArray& side) {
    // The value goes into an address path: letters, digits, "_" and "-" only.
    static const QRegularExpression trygg(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString id = IdFraUrqlData(side);
    if (id.isEmpty()) id = IdFraAdresse(adresse);
    return trygg.match(id).hasMatch() ? id : QString();
}

DagensProgram DagensSvt(Vindu& v, const QString& adresse, const QByteArray& side) {
    DagensProgram p;
    p.undertekstSprak = QStringLiteral("swe");
    const QString id = SvtVideoId(adresse, side);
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
    v.LoggLinje(QStringLiteral("Leter etter video %1 hos SVT...").arg(id));

    const JsonDokument video = HentJson(v, endepunkter().SvtVideoApi + QStringLiteral("/video/") + id);
    if (!video.ok) {
        p.melding = QStringLiteral("Feil! Fant ikke videoen %1 hos SVT.").arg(id);
        return p;
    }
    if (JsonFelt(video.rot, QStringLiteral("rights.drmCopyProtection")).toBool()) {
        p.melding = QStringLiteral("Feil! Programmet er kopibeskyttet (DRM) hos SVT og kan ikke lagres.");
        return p;
    }
    const QJsonValue referanser = KrevFelt(v, video, QStringLiteral("videoReferences"));
    if (!referanser.isArray()) return p;
    const QJsonObject valgt = VelgReferanse(referanser.toArray());
    if (valgt.isEmpty()) {
        p.melding = QStringLiteral("Feil! Fant ingen HLS-strøm i ") + video.adresse;
        return p;
    }
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: Valgte SVT-format ") + Tekst(valgt, "format"));
    if (!Tekst(valgt, "resolve").isEmpty()) {
        const JsonDokument oppslag = HentJson(v, Tekst(valgt, "resolve"));
        if (!oppslag.ok) return p;
        p.master = KrevFelt(v, oppslag, QStringLiteral("location")).toString();
    } else {
        p.master = Tekst(valgt, "url");
    }
    if (p.master.isEmpty()) return p;

    for (const QJsonValue& u : video.rot.value(QLatin1String("subtitleReferences")).toArray()) {
        const QJsonObject o = u.toObject();
        const QString url = Tekst(o, "url");
        if (!url.section(QLatin1Char('?'), 0, 0).endsWith(QLatin1String(".vtt"))) continue;
        p.undertekster << DagensUndertekst{url, Tekst(o, "format"), QStringLiteral("sv"), Tekst(o, "label"),
                                           ErSvensk(o)};
    }
    p.tittel = Tekst(video.rot, "programTitle");
    const QString episode = Tekst(video.rot, "episodeTitle");
    if (!episode.isEmpty() && episode != p.tittel)
        p.tittel = p.tittel.isEmpty() ? episode : p.tittel + QStringLiteral(" - ") + episode;
    p.sekunder = JsonSekunder(video.rot.value(QLatin1String("contentDuration")));
    return p;
}

} // namespace vmt
