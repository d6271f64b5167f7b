/*
 * Fills a programme or podcast episode from the programme API. The identifier comes from the
 * address path or, failing that, from the page's pageData JSON. The manifest supplies the stream
 * (unencrypted HLS, else MP3), subtitles and length. The metadata supplies title, cover and
 * chapters. The metadata request is started ahead with HentJsonForut, but its result is read only
 * after the manifest has yielded a stream. ValgtUndertekst picks which subtitle track to use by
 * default.
 */
#include "analysis/DagensVmt.h"

#include "analysis/DagensJson.h"
#include "web/Endepunkter.h"

#include "web/Steg.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace vmt {

namespace {

// A programme id is four capital letters and eight digits, such as "ABCD12345678". An episode id
// is "l_" followed by a UUID, and these are treated as podcasts further down.
const QRegularExpression ProgramId(QStringLiteral("^[A-Z]{4}\\d{8}$"));
const QRegularExpression EpisodeId(
    QStringLiteral("^l_[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));

QString IdFraAdresse(const QString& adresse) {
    QString sti = adresse.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const qsizetype skjema = sti.indexOf(QStringLiteral("://"));
    if (skjema >= 0) sti = sti.mid(skjema + 3);
    const QStringList ledd = sti.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < ledd.size(); ++i) // the first segment is the host
        if (ProgramId.match(ledd[i]).hasMatch() || EpisodeId.match(ledd[i]).hasMatch()) return ledd[i];
    return {};
}

QString IdFraSidedata(const QByteArray& side) {
    // slutt is the end of the pageData element's opening tag, and the JSON is read from the text
    // after it. A missing element or a missing ">" gives an empty id.
    const qsizetype p = side.indexOf("id=\"pageData\"");
    if (p < 0) return {};
    const qsizetype slutt = side.indexOf('>', p);
    if (slutt < 0) return {};
    const QJsonObject data = QJsonDocument::fromJson(JsonObjektTekst(side, slutt)).object();
    // The selected episode is preferred over the programme's own prfId.
    for (const char* felt : {"initialState.selectedEpisodePrfId", "initialState.program.prfId"}) {
        QString id = JsonFelt(data, QString::fromLatin1(felt)).toString();
        if (!id.isEmpty()) return id;
    }
    return {};
}

QString Tekst(const QJsonObject& o, const char* felt) {
    return o.value(QLatin1String(felt)).toString();
}

// The manifest: playability, the media, subtitles and length.
void LesManifest(const Steg& s, const JsonDokument& d, DagensProgram& p) {
    // A missing field returns with no melding, so the caller only sees that no stream was found.
    const QJsonValue spillbar = KrevFelt(s, d, QStringLiteral("playability"));
    if (spillbar.isUndefined()) return;
    if (spillbar.toString() != QLatin1String("playable")) {
        // The reason shown is the end-user message, else the reason code, else the raw playability
        // value.
        QString grunn = JsonFelt(d.rot, QStringLiteral("nonPlayable.endUserMessage")).toString();
        if (grunn.isEmpty()) grunn = JsonFelt(d.rot, QStringLiteral("nonPlayable.reason")).toString();
        if (grunn.isEmpty()) grunn = QStringLiteral("tjenesten sier \"%1\"").arg(spillbar.toString());
        p.melding = QStringLiteral("Feil! Programmet kan ikke spilles av: ") + grunn;
        return;
    }
    const QJsonValue assets = KrevFelt(s, d, QStringLiteral("playable.assets"));
    if (!assets.isArray()) return;
    for (const QJsonValue a : assets.toArray()) {
        const QJsonObject o = a.toObject();
        const QString format = Tekst(o, "format").toUpper();
        // Only the first unencrypted HLS asset and the first MP3 asset are kept; later ones are
        // ignored.
        if (format == QLatin1String("HLS") && !o.value(QLatin1String("encrypted")).toBool() &&
            p.master.isEmpty())
            p.master = Tekst(o, "url");
        if (format == QLatin1String("MP3") && p.mp3.isEmpty()) p.mp3 = Tekst(o, "url");
    }
    // HLS wins, so at most one of master and mp3 is left set.
    if (!p.master.isEmpty()) p.mp3.clear();
    if (p.master.isEmpty() && p.mp3.isEmpty()) {
        p.melding = QStringLiteral("Feil! Fant ingen ukryptert HLS- eller MP3-strøm i ") + d.adresse;
        return;
    }
    for (const QJsonValue u : JsonFelt(d.rot, QStringLiteral("playable.subtitles")).toArray()) {
        const QJsonObject o = u.toObject();
        // Tracks without a WebVTT address are skipped.
        if (Tekst(o, "webVtt").isEmpty()) continue;
        p.undertekster << DagensUndertekst{Tekst(o, "webVtt"), Tekst(o, "type"), Tekst(o, "language"),
                                           Tekst(o, "label"), o.value(QLatin1String("defaultOn")).toBool()};
    }
    // Set only when the ISO duration parses. The milliseconds are divided down to whole seconds,
    // so 90500 ms gives 90.
    if (const auto ms = IsoVarighetMs(JsonFelt(d.rot, QStringLiteral("playable.duration")).toString()))
        p.sekunder = *ms / 1000;
}

// The metadata: title, cover and chapters. Nothing here is needed for the file.
void LesMetadata(const JsonDokument& d, DagensProgram& p) {
    p.tittel = JsonFelt(d.rot, QStringLiteral("preplay.titles.title")).toString();
    p.undertittel = JsonFelt(d.rot, QStringLiteral("preplay.titles.subtitle")).toString();
    // Starting at -1 lets an image with a URL but a width of 0 still be chosen. The strict ">"
    // keeps the first image among several of equal width.
    double bredest = -1;
    for (const QJsonValue b : JsonFelt(d.rot, QStringLiteral("preplay.poster.images")).toArray()) {
        const QJsonObject o = b.toObject();
        const double bredde = o.value(QLatin1String("pixelWidth")).toDouble();
        if (!Tekst(o, "url").isEmpty() && bredde > bredest) {
            bredest = bredde;
            p.omslag = Tekst(o, "url");
        }
    }
    for (const QJsonValue k : JsonFelt(d.rot, QStringLiteral("preplay.indexPoints")).toArray()) {
        const QJsonObject o = k.toObject();
        const auto ms = IsoVarighetMs(Tekst(o, "startPoint"));
        // Chapters whose startPoint does not parse are dropped.
        if (ms) p.kapitler << DagensKapittel{Tekst(o, "title"), *ms};
    }
}

} // namespace

QString VmtIdentifikator(const QString& adresse, const QByteArray& side) {
    // The page's value goes into an address path: letters, digits, "_" and "-" only.
    static const QRegularExpression trygg(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString id = IdFraAdresse(adresse);
    if (!id.isEmpty()) return id;
    const QString fraSiden = IdFraSidedata(side);
    return trygg.match(fraSiden).hasMatch() ? fraSiden : QString();
}

DagensProgram DagensVmt(const Steg& s, const QString& adresse, const QByteArray& side,
                        Forhandshenting* forhand) {
    DagensProgram p;
    const QString id = VmtIdentifikator(adresse, side);
    if (id.isEmpty()) {
        // A page of today's shape that names no programme: say what moved.
        if (side.contains("id=\"pageData\"")) {
            // Only a page with pageData is claimed, with a message naming the fields that were
            // looked for. Any other page leaves gjelder false.
            p.gjelder = true;
            p.melding = QStringLiteral("Feil! Fant ikke initialState.selectedEpisodePrfId eller "
                                       "initialState.program.prfId i ") +
                        adresse;
        }
        return p;
    }
    p.gjelder = true;
    p.alleUndertekster = true;
    p.undertekstSprak = QStringLiteral("nor");
    // The "l_" prefix chooses the podcast route for both requests. An id read from the page is
    // classed the same way.
    const bool podkast = id.startsWith(QLatin1String("l_"));
    const QString slag = podkast ? QStringLiteral("podcast") : QStringLiteral("program");
    const QString api = endepunkter().ProgramApi;
    s.logg(QStringLiteral("Leter etter %1 %2 i programgrensesnittet...").arg(slag, id));

    // The metadata needs only the identifier: it comes in beside the manifest,
    // and is read only once the manifest has a stream.
    const QString metadataAdresse = api + QStringLiteral("/playback/metadata/%1/%2").arg(slag, id);
    HentJsonForut(s, forhand, metadataAdresse, ProgramApiAccept);
    const JsonDokument manifest =
        HentJson(s, api + QStringLiteral("/playback/manifest/%1/%2").arg(slag, id), ProgramApiAccept);
    if (!manifest.ok) {
        p.melding = QStringLiteral("Feil! Fant ikke programmet %1 i programgrensesnittet.").arg(id);
        return p;
    }
    LesManifest(s, manifest, p);
    // With no stream the metadata is never read, and any melding from the manifest stands.
    if (p.master.isEmpty() && p.mp3.isEmpty()) return p;

    const JsonDokument metadata = HentJson(s, metadataAdresse, ProgramApiAccept);
    // Failed metadata is not an error: the stream is still returned, just without title, cover or
    // chapters.
    if (metadata.ok) LesMetadata(metadata, p);
    return p;
}

// Picks the track marked defaultOn, else the first of type "ttv", else track 0; -1 when the list
// is empty. For [nor, ttv] with neither marked default, the result is 1.
int ValgtUndertekst(const QList<DagensUndertekst>& spor) {
    for (int i = 0; i < spor.size(); ++i)
        if (spor[i].standardPa) return i;
    for (int i = 0; i < spor.size(); ++i)
        if (spor[i].type == QLatin1String("ttv")) return i;
    return spor.isEmpty() ? -1 : 0;
}

} // namespace vmt
