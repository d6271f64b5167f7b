#include "download/Kontroll.h"

#include "platform/Prosess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vmt {

namespace {

// "10.000000" or "N/A"; a Matroska track's DURATION tag "00:03:00.000000000".
double sekunderFra(const QJsonValue& v) {
    const QString s = v.toString();
    if (s.isEmpty()) return -1;
    bool ok = false;
    if (!s.contains(QLatin1Char(':'))) {
        const double d = s.toDouble(&ok);
        return ok && std::isfinite(d) && d >= 0 ? d : -1;
    }
    const QStringList deler = s.split(QLatin1Char(':'));
    if (deler.size() != 3) return -1;
    double sum = 0;
    for (const QString& del : deler) {
        const double d = del.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < 0) return -1;
        sum = sum * 60 + d;
    }
    return sum;
}

} // namespace

int Medieinnhold::antall(const QString& type) const {
    int n = 0;
    for (const SporLengde& s : spor)
        if (s.type == type) ++n;
    return n;
}

QString FfprobeSti(const QString& ffmpeg) {
    const qsizetype skille =
        std::max(ffmpeg.lastIndexOf(QLatin1Char('/')), ffmpeg.lastIndexOf(QLatin1Char('\\')));
    const QString navn = ffmpeg.mid(skille + 1);
    const bool exe = navn.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    return ffmpeg.left(skille + 1) + QStringLiteral("ffprobe") + (exe ? QStringLiteral(".exe") : QString());
}

Medieinnhold TolkFfprobe(const QByteArray& json) {
    Medieinnhold m;
    // Warnings may stand before the document.
    const qsizetype start = json.indexOf('{');
    const qsizetype slutt = json.lastIndexOf('}');
    if (start < 0 || slutt < start) return m;
    QJsonParseError feil{};
    const QJsonDocument d = QJsonDocument::fromJson(json.mid(start, slutt - start + 1), &feil);
    if (feil.error != QJsonParseError::NoError || !d.isObject()) return m;
    const QJsonObject o = d.object();
    m.lest = true;
    m.sekunder = sekunderFra(o.value(QLatin1String("format")).toObject().value(QLatin1String("duration")));
    const QJsonArray strommer = o.value(QLatin1String("streams")).toArray();
    for (const auto& v : strommer) {
        const QJsonObject s = v.toObject();
        if (s.value(QLatin1String("disposition")).toObject().value(QLatin1String("attached_pic")).toInt() ==
            1)
            continue;
        SporLengde spor;
        spor.type = s.value(QLatin1String("codec_type")).toString();
        spor.sekunder = sekunderFra(s.value(QLatin1String("duration")));
        if (spor.sekunder < 0)
            spor.sekunder =
                sekunderFra(s.value(QLatin1String("tags")).toObject().value(QLatin1String("DURATION")));
        m.spor << spor;
    }
    return m;
}

Medieinnhold LesMedieinnhold(Rapport& r, const QString& ffprobe, const QString& fil) {
    Kommando k(ffprobe);
    k.valg(QStringLiteral("-v error -show_entries"))
        .valg(QStringLiteral("format=duration:stream=codec_type,duration:stream_tags=DURATION:stream_"
                             "disposition=attached_pic"))
        .valg(QStringLiteral("-of json"))
        .sitert(fil);
    bool killMe = false;
    qint64 sisteTid = 0;
    const ProsessUtfall u = KjorProsess(r, k, killMe, sisteTid);
    if (!u.lyktes()) return {};
    return TolkFfprobe(u.sisteLinjer.join(QLatin1Char('\n')).toUtf8());
}

QString Klokketid(double sekunder) {
    const qint64 s = sekunder > 0 ? qint64(std::floor(sekunder)) : 0;
    const QString mm = QStringLiteral("%1").arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (s >= 3600) return QString::number(s / 3600) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
    return QString::number(s / 60) + QLatin1Char(':') + ss;
}

} // namespace vmt
