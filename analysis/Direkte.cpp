/*
 * Turns a live-channel address into a channel that can be recorded. LesKanaladresse sorts the
 * address into the broadcaster's radio, its TV, or the svt branch. HentDirektekanal then fetches
 * documents in order: the playback manifest comes first, because without an HLS address nothing
 * else is needed. Next comes the radio buffer or the day's TV guide, which gives the programme
 * boundaries. Every reader reports a missing field through feil and returns an empty result, and
 * every time passes through LesDirekteTid, so all boundaries end up in UTC for ProgramPaLufta.
 */
#include "analysis/Direkte.h"

#include "analysis/Dagens.h"
#include "analysis/DagensSvt.h"
#include "chapters/Tid.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Steg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace vmt {

namespace {

// HentDirektekanal cuts the "Feil! " prefix off this message when it logs a boundary reader's
// failure as info.
QString Mangler(const char* felt, const char* dokument) {
    return QStringLiteral("Feil! Feltet \"%1\" mangler i %2")
        .arg(QLatin1String(felt), QLatin1String(dokument));
}

// A duration in whole or ISO 8601 form ("PT30M", or seconds as a number).
qint64 VarighetMs(const QJsonValue& v) {
    // A number is seconds, so 1800 gives 1800000 ms. Negative values and values of 1e9 seconds or
    // more give -1, and callers drop that because they need ms > 0.
    if (v.isDouble()) {
        const double sekunder = v.toDouble();
        return sekunder >= 0 && sekunder < 1e9 ? qint64(sekunder * 1000) : -1;
    }
    const QString tekst = v.toString();
    // A missing field reads as empty text, so it also gives -1 here, without any attempt at
    // conversion.
    if (!tekst.startsWith(QLatin1Char('P'))) return -1;
    // A duration that cannot be read is no boundary, not the end of the run.
    try {
        return MillisFraVarighet(tekst.toLatin1());
    } catch (const Konverteringsfeil&) {
        return -1;
    }
}

} // namespace

Kanaladresse LesKanaladresse(const QString& adresse) {
    const QString id = DirekteKanal(adresse);
    if (id.isEmpty()) return {};
    const Endepunkter& e = endepunkter();
    // The Domene check is needed because, with an empty Domene, "/direkte" alone would match. The
    // channel is radio only when the host is "radio." + Domene. Any other address for which
    // DirekteKanal found an id goes to the svt branch.
    if (!e.Domene.isEmpty() && adresse.contains(e.Domene + QLatin1String("/direkte")))
        return {id, adresse.contains(QLatin1String("://radio.") + e.Domene + QLatin1Char('/')), false};
    return {id, false, true};
}

QDateTime LesDirekteTid(const QString& tekst) {
    // The captured number is already milliseconds since the epoch in UTC, so the optional offset
    // is matched but not applied: "+0100" and "+0000" give the same instant.
    static const QRegularExpression dotnet(QStringLiteral(R"(^/Date\((-?\d+)([+-]\d{4})?\)/$)"));
    if (const QRegularExpressionMatch m = dotnet.match(tekst); m.hasMatch())
        return QDateTime::fromMSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC);
    QDateTime t = QDateTime::fromString(tekst, Qt::ISODateWithMs);
    // A time without a zone would parse as the machine's local time, so it is rejected like
    // unreadable text.
    if (!t.isValid() || t.timeSpec() == Qt::LocalTime) return {};
    return t.toUTC();
}

QVector<Direkteprogram> LesLivebuffer(const QByteArray& json, QString& navn, QString& feil) {
    const char* dok = "kanalens buffer";
    const QJsonObject kanal =
        QJsonDocument::fromJson(json).object().value(QLatin1String("channel")).toObject();
    if (kanal.isEmpty()) {
        feil = Mangler("channel", dok);
        return {};
    }
    navn = kanal.value(QLatin1String("title")).toString();
    const QJsonValue oppforinger = kanal.value(QLatin1String("entries"));
    if (!oppforinger.isArray()) {
        feil = Mangler("entries", dok);
        return {};
    }
    QVector<Direkteprogram> programmer;
    for (const QJsonValue v : oppforinger.toArray()) {
        const QJsonObject o = v.toObject();
        Direkteprogram p;
        p.tittel = o.value(QLatin1String("title")).toString().trimmed();
        p.start = LesDirekteTid(o.value(QLatin1String("actualStart")).toString());
        p.slutt = LesDirekteTid(o.value(QLatin1String("actualEnd")).toString());
        // With no actualEnd, the end is start plus duration: a 12:00Z start with "PT30M" ends at
        // 12:30Z.
        if (!p.slutt.isValid() && p.start.isValid())
            if (const qint64 ms = VarighetMs(o.value(QLatin1String("duration"))); ms > 0)
                p.slutt = p.start.addMSecs(ms);
        // Only entries with both times and a positive length are kept.
        if (p.start.isValid() && p.slutt.isValid() && p.slutt > p.start) programmer << p;
    }
    return programmer;
}

QVector<Direkteprogram> LesEpg(const QByteArray& json, const QString& id, QString& navn, QString& feil) {
    const char* dok = "sendeplanen";
    const QJsonDocument d = QJsonDocument::fromJson(json);
    if (!d.isArray()) {
        feil = QStringLiteral("Feil! Sendeplanen er ikke en liste");
        return {};
    }
    for (const QJsonValue v : d.array()) {
        const QJsonObject kanal = v.toObject().value(QLatin1String("channel")).toObject();
        // The guide can list several channels; the first whose id matches, ignoring case, is read.
        // When none matches, the loop ends in the error below.
        if (kanal.value(QLatin1String("id")).toString().compare(id, Qt::CaseInsensitive) != 0) continue;
        navn = kanal.value(QLatin1String("title")).toString();
        const QJsonValue oppforinger = v.toObject().value(QLatin1String("entries"));
        if (!oppforinger.isArray()) {
            feil = Mangler("entries", dok);
            return {};
        }
        QVector<Direkteprogram> programmer;
        for (const QJsonValue e : oppforinger.toArray()) {
            const QJsonObject o = e.toObject();
            Direkteprogram p;
            p.tittel = o.value(QLatin1String("title")).toString().trimmed();
            p.start = LesDirekteTid(o.value(QLatin1String("actualStart")).toString());
            // The actual start is preferred; the planned one is used only when it is missing or
            // unreadable.
            if (!p.start.isValid())
                p.start = LesDirekteTid(o.value(QLatin1String("plannedStart")).toString());
            // In the guide the end comes only from a positive duration, so every kept entry has
            // positive length.
            if (const qint64 ms = VarighetMs(o.value(QLatin1String("duration"))); ms > 0 && p.start.isValid())
                p.slutt = p.start.addMSecs(ms);
            if (p.start.isValid() && p.slutt.isValid()) programmer << p;
        }
        return programmer;
    }
    feil = QStringLiteral("Feil! Kanalen %1 står ikke i sendeplanen").arg(id);
    return {};
}

QString LesKanalmanifest(const QByteArray& json, QDateTime& bufferStart, QString& feil) {
    const char* dok = "kanalens manifest";
    const QJsonObject m = QJsonDocument::fromJson(json).object();
    if (m.isEmpty()) {
        feil = QStringLiteral("Feil! Kanalens manifest kunne ikke leses");
        return {};
    }
    // A manifest that is not "live" is refused before its assets are looked at.
    if (m.value(QLatin1String("streamingMode")).toString() != QLatin1String("live")) {
        feil = QStringLiteral("Feil! Kanalens manifest sier ikke at den sender direkte (streamingMode)");
        return {};
    }
    const QJsonObject spillbar = m.value(QLatin1String("playable")).toObject();
    const QJsonObject buffer = spillbar.value(QLatin1String("liveBuffer")).toObject();
    // An absent liveBuffer leaves bufferStart invalid; that is not an error.
    bufferStart = LesDirekteTid(buffer.value(QLatin1String("bufferStartTime")).toString());
    const QJsonValue ressurser = spillbar.value(QLatin1String("assets"));
    if (!ressurser.isArray()) {
        feil = Mangler("playable.assets", dok);
        return {};
    }
    QString avvist;
    for (const QJsonValue v : ressurser.toArray()) {
        const QJsonObject a = v.toObject();
        if (a.value(QLatin1String("format")).toString().compare(QLatin1String("HLS"), Qt::CaseInsensitive) !=
            0)
            continue;
        const QString skjema = a.value(QLatin1String("encryptionScheme")).toString();
        // Unencrypted assets and "statickey" ones are accepted. Any other scheme is remembered, so
        // the error can name the last one rejected. The first accepted asset with a non-empty url
        // wins.
        if (a.value(QLatin1String("encrypted")).toBool() &&
            skjema.compare(QLatin1String("statickey"), Qt::CaseInsensitive) != 0) {
            avvist = skjema;
            continue;
        }
        QString url = a.value(QLatin1String("url")).toString();
        if (!url.isEmpty()) return url;
    }
    feil = avvist.isEmpty() ? QStringLiteral("Feil! Kanalens manifest har ingen HLS-strøm")
                            : QStringLiteral("Feil! Kanalen sendes bare med kopibeskyttelse (%1), som ikke "
                                             "kan tas opp")
                                  .arg(avvist);
    return {};
}

int ProgramPaLufta(const QVector<Direkteprogram>& programmer, const QDateTime& na) {
    for (int i = 0; i < programmer.size(); ++i)
        if (programmer[i].start <= na && na < programmer[i].slutt) return i;
    return -1;
}

Direktekanal HentDirektekanal(Rapport& r, const Kanaladresse& kanal, const QDateTime& na) {
    const Endepunkter& e = endepunkter();
    Direktekanal k;
    k.id = kanal.id;
    k.radio = kanal.radio;
    // The svt branch reads no manifest or boundaries here, and its name falls back to the id in
    // capitals.
    if (kanal.svt) {
        const Steg s{r};
        QString navn;
        k.master = SvtKanalMaster(s, kanal.id, navn, k.feil);
        // SvtKanalMaster can return nothing without setting feil; setting it here makes sure
        // callers see the channel as unrecordable.
        if (k.master.isEmpty() && k.feil.isEmpty())
            k.feil = QStringLiteral("Feil! Fant ingen strøm for kanalen %1 hos SVT.").arg(kanal.id);
        k.navn = navn.trimmed().isEmpty() ? kanal.id.toUpper() : navn.trimmed();
        return k;
    }
    const QByteArray manifest = HentSide(
        r, e.ProgramApi + QStringLiteral("/playback/manifest/channel/") + kanal.id, QString(), false);
    if (manifest.isEmpty()) {
        k.feil = QStringLiteral("Feil! Fant ikke kanalens manifest: ") + kanal.id;
        return k;
    }
    k.master = LesKanalmanifest(manifest, k.bufferStart, k.feil);
    // A manifest error returns at once, so no boundary documents are fetched.
    if (!k.feil.isEmpty()) return k;

    // The boundaries: a missing or unreadable document leaves the channel
    // without them, which only a recording of set length can do without.
    QString navn;
    QString feil;
    if (kanal.radio) {
        const QByteArray buffer = HentSide(
            r, e.ProgramApi + QStringLiteral("/radio/channels/livebuffer/") + kanal.id, QString(), false);
        if (!buffer.isEmpty()) k.programmer = LesLivebuffer(buffer, navn, feil);
    } else {
        // The guide date is local: na = 23:30Z on a machine at UTC+1 asks for the next day's
        // guide.
        const QString dato = na.toLocalTime().date().toString(Qt::ISODate);
        const QByteArray plan =
            HentSide(r, e.ProgramApi + QStringLiteral("/epg/") + kanal.id + QStringLiteral("?date=") + dato,
                     QString(), false);
        if (!plan.isEmpty()) k.programmer = LesEpg(plan, kanal.id, navn, feil);
    }
    // A boundary reader's failure only becomes an Info log line and never reaches k.feil, so the
    // channel stays recordable without boundaries.
    if (!feil.isEmpty()) r.LoggLinje(QStringLiteral("Info: ") + feil.mid(QStringLiteral("Feil! ").size()));
    // Unlike the svt branch, the fallback name is the id as written.
    k.navn = navn.trimmed().isEmpty() ? kanal.id : navn.trimmed();
    return k;
}

} // namespace vmt
