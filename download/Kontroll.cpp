#include "download/Kontroll.h"

#include "platform/Prosess.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <functional>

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

namespace {

// Reads EBML elements from a file: the ID with its marker bits, the size
// without; a size of all ones is unknown (-1).
struct Ebml {
    QFile& f;
    bool feil = false;

    quint64 vint(bool behold, int& lengde) {
        char c;
        if (!f.getChar(&c)) {
            feil = true;
            return 0;
        }
        const quint8 forste = quint8(c);
        lengde = 1;
        while (lengde <= 8 && !(forste & (0x80 >> (lengde - 1))))
            ++lengde;
        if (lengde > 8) {
            feil = true;
            return 0;
        }
        quint64 v = behold ? forste : forste & (0xFF >> lengde);
        bool enere = v == quint64(0xFF >> lengde);
        for (int i = 1; i < lengde; ++i) {
            if (!f.getChar(&c)) {
                feil = true;
                return 0;
            }
            v = (v << 8) | quint8(c);
            enere = enere && quint8(c) == 0xFF;
        }
        if (!behold && enere) return ~quint64(0);
        return v;
    }
    // The next element's ID and size; false at the end or on an error.
    bool neste(quint32& id, qint64& storrelse) {
        if (f.atEnd()) return false;
        int n = 0;
        id = quint32(vint(true, n));
        if (feil || n > 4) return false;
        const quint64 s = vint(false, n);
        if (feil) return false;
        storrelse = s == ~quint64(0) ? -1 : qint64(s);
        return true;
    }
    quint64 heltall(qint64 storrelse) {
        if (storrelse < 0 || storrelse > 8) {
            feil = true;
            return 0;
        }
        const QByteArray b = f.read(storrelse);
        if (b.size() != storrelse) feil = true;
        quint64 v = 0;
        for (const char c : b)
            v = (v << 8) | quint8(c);
        return v;
    }
    double flyttall(qint64 storrelse) {
        const quint64 v = heltall(storrelse);
        if (storrelse == 4) {
            const auto b = quint32(v);
            float x;
            std::memcpy(&x, &b, sizeof x);
            return x;
        }
        if (storrelse == 8) {
            double x;
            std::memcpy(&x, &v, sizeof x);
            return x;
        }
        feil = true;
        return 0;
    }
};

} // namespace

Medieinnhold LesMatroska(const QString& fil) {
    constexpr quint32 EbmlHode = 0x1A45DFA3, Segment = 0x18538067, Info = 0x1549A966, Skala = 0x2AD7B1,
                      Varighet = 0x4489, Spor = 0x1654AE6B, Sporoppforing = 0xAE, Sportype = 0x83,
                      SporUid = 0x73C5, Merker = 0x1254C367, Merke = 0x7373, Mal = 0x63C0, MalSpor = 0x63C5,
                      Enkel = 0x67C8, Navn = 0x45A3, Tekst = 0x4487;
    Medieinnhold m;
    QFile f(fil);
    if (!f.open(QIODevice::ReadOnly)) return m;
    Ebml e{f};
    quint32 id;
    qint64 s;
    if (!e.neste(id, s) || id != EbmlHode || s < 0 || !f.seek(f.pos() + s)) return m;
    if (!e.neste(id, s) || id != Segment) return m;
    const qint64 segmentSlutt = s < 0 ? f.size() : std::min(f.size(), f.pos() + s);
    // The children of an element up to slutt, each handed to gjor (which
    // reads it or leaves it), the file then at the next one.
    const auto barn = [&](qint64 slutt, const std::function<void(quint32, qint64)>& gjor) {
        quint32 bid;
        qint64 bs;
        while (!e.feil && f.pos() < slutt && e.neste(bid, bs) && bs >= 0 && f.pos() + bs <= slutt) {
            const qint64 neste = f.pos() + bs;
            gjor(bid, bs);
            if (!f.seek(neste)) e.feil = true;
        }
    };
    quint64 skala = 1000000;
    double varighet = -1;
    bool harInfo = false, harSpor = false;
    QVector<SporLengde> spor;
    QVector<quint64> uider;
    QHash<quint64, double> sporLengder; // a track's DURATION tag by its UID
    // Every top-level element, the clusters passed over by their sizes: the
    // tags may stand after them (mkvpropedit moves what no longer fits).
    while (f.pos() < segmentSlutt && e.neste(id, s)) {
        if (s < 0 || f.pos() + s > segmentSlutt) break;
        const qint64 slutt = f.pos() + s;
        if (id == Info) {
            harInfo = true;
            barn(slutt, [&](quint32 bid, qint64 bs) {
                if (bid == Skala) skala = e.heltall(bs);
                if (bid == Varighet) varighet = e.flyttall(bs);
            });
        } else if (id == Spor) {
            harSpor = true;
            barn(slutt, [&](quint32 bid, qint64 bs) {
                if (bid != Sporoppforing) return;
                SporLengde l;
                quint64 uid = 0;
                barn(f.pos() + bs, [&](quint32 cid, qint64 cs) {
                    if (cid == SporUid) uid = e.heltall(cs);
                    if (cid != Sportype) return;
                    const quint64 t = e.heltall(cs);
                    l.type = t == 1    ? QStringLiteral("video")
                             : t == 2  ? QStringLiteral("audio")
                             : t == 17 ? QStringLiteral("subtitle")
                                       : QStringLiteral("data");
                });
                spor << l;
                uider << uid;
            });
        } else if (id == Merker) {
            barn(slutt, [&](quint32 bid, qint64 bs) {
                if (bid != Merke) return;
                quint64 uid = 0;
                double lengde = -1;
                barn(f.pos() + bs, [&](quint32 cid, qint64 cs) {
                    if (cid == Mal)
                        barn(f.pos() + cs, [&](quint32 did, qint64 ds) {
                            if (did == MalSpor) uid = e.heltall(ds);
                        });
                    if (cid != Enkel) return;
                    QByteArray navn, tekst;
                    barn(f.pos() + cs, [&](quint32 did, qint64 ds) {
                        if (ds > 256) return;
                        if (did == Navn) navn = f.read(ds);
                        if (did == Tekst) tekst = f.read(ds);
                    });
                    if (navn == "DURATION")
                        lengde = sekunderFra(QJsonValue(QString::fromLatin1(tekst).remove(QChar(0))));
                });
                if (uid != 0 && lengde >= 0) sporLengder.insert(uid, lengde);
            });
        }
        if (e.feil || !f.seek(slutt)) return m;
    }
    if (!harInfo || !harSpor || !(varighet > 0) || skala == 0) return m;
    for (qsizetype i = 0; i < spor.size(); ++i) {
        if (spor[i].type.isEmpty()) return m;
        spor[i].sekunder = sporLengder.value(uider[i], -1);
    }
    m.lest = true;
    m.sekunder = varighet * double(skala) / 1e9;
    m.spor = spor;
    return m;
}

QString Klokketid(double sekunder) {
    const qint64 s = sekunder > 0 ? qint64(std::floor(sekunder)) : 0;
    const QString mm = QStringLiteral("%1").arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (s >= 3600) return QString::number(s / 3600) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
    return QString::number(s / 60) + QLatin1Char(':') + ss;
}

} // namespace vmt
