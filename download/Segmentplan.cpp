/*
 * Turns the text of an HLS media playlist into a Segmentplan in one pass over its lines. Tags
 * (key, map, byte range, duration, discontinuity) set state that the next URI line uses up as it
 * becomes a Segmentdel. The init segment of an #EXT-X-MAP is put just before the first media
 * segment after it, and the segments that follow refer to it by index. An unusable address,
 * unsupported encryption, a master playlist or a bad range ends reading, with feil set and deler
 * emptied.
 */
#include "download/Segmentplan.h"

#include "download/Medieliste.h"
#include "web/Attributter.h"

#include <QUrl>

#include <cctype>
#include <cmath>
#include <limits>

namespace vmt {

// Writes the low 8 bytes of nr big-endian into bytes 8 to 15, and bytes 0 to 7 stay zero. Example:
// nr 258 (0x0102) gives iv[14] = 0x01 and iv[15] = 0x02.
QByteArray SekvensIv(qint64 nr) {
    QByteArray iv(16, '\0');
    for (int i = 15; i >= 8; --i) {
        iv[i] = char(nr & 0xff);
        nr >>= 8;
    }
    return iv;
}

namespace {

// "0x" + up to 32 hex digits, right-aligned in 16 bytes; empty when not such.
QByteArray lesIv(const QString& tekst) {
    // The prefix test ignores case, so "0X" is accepted too.
    if (!tekst.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return {};
    QString hex = tekst.mid(2);
    if (hex.isEmpty() || hex.size() > 32) return {};
    for (const QChar c : hex)
        if (!std::isxdigit(c.toLatin1()) || c.unicode() > 0x7f) return {};
    // Left-padded to 32 digits: "0x1F" becomes 30 zeros followed by "1F", so byte 15 is 0x1F.
    hex = QString(32 - hex.size(), QLatin1Char('0')) + hex;
    return QByteArray::fromHex(hex.toLatin1());
}

// The extension a local segment file gets: one ffmpeg's playlist reader
// takes for the kind of media in it.
QString endelseFor(const QString& adresse, bool harMap) {
    static const QStringList kjente{QStringLiteral("ts"),   QStringLiteral("aac"), QStringLiteral("ac3"),
                                    QStringLiteral("eac3"), QStringLiteral("mp3"), QStringLiteral("m4s"),
                                    QStringLiteral("mp4"),  QStringLiteral("m4a"), QStringLiteral("m4v")};
    const QString sti = QUrl(adresse).path();
    // With no '.', lastIndexOf gives -1 and e is the whole path, which is why the test below also
    // requires a '.'.
    QString e = sti.mid(sti.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // An "ec3" address is given the "eac3" extension.
    if (e == QLatin1String("ec3")) return QStringLiteral("eac3");
    if (kjente.contains(e) && sti.contains(QLatin1Char('.'))) return e;
    // For an unknown extension the choice depends on the map: "m4s" when the segment has an init
    // segment, else "ts".
    return harMap ? QStringLiteral("m4s") : QStringLiteral("ts");
}

// Parses "n[@o]". n must be positive; o, when given, must be at least 0, and o + n must not
// overflow qint64. Example: "1000@500" gives lengde 1000, fra 500 and harFra true.
bool lesOmrade(const QString& tekst, qint64& lengde, qint64& fra, bool& harFra) {
    const int at = tekst.indexOf(QLatin1Char('@'));
    bool ok = false;
    // With no '@', the whole text is the length.
    lengde = tekst.left(at < 0 ? tekst.size() : at).trimmed().toLongLong(&ok);
    if (!ok || lengde <= 0) return false;
    harFra = at >= 0;
    if (!harFra) return true;
    fra = tekst.mid(at + 1).trimmed().toLongLong(&ok);
    return ok && fra >= 0 && fra <= std::numeric_limits<qint64>::max() - lengde;
}

} // namespace

Segmentplan LesSegmentplan(const QByteArray& tekst, const QString& adresse, bool httpTillatt, int sporNr) {
    Segmentplan p;
    p.adresse = adresse;
    const QUrl base(adresse);
    // A relative URI is resolved against the playlist's address. If the result is invalid or still
    // relative, the raw URI is kept.
    const auto losOpp = [&](const QString& uri) {
        const QUrl u = base.resolved(QUrl(uri));
        return u.isValid() && !u.isRelative() ? u.toString(QUrl::FullyEncoded) : uri;
    };
    // Every error returns the plan with feil set and deler emptied.
    const auto feil = [&](const QString& f) {
        p.feil = f;
        p.deler.clear();
        return p;
    };
    const QList<QByteArray> linjer = tekst.split('\n');
    bool forste = true;
    qint64 sekvens = 0;
    // The current key's index into p.nokler; -1 while the segments are not encrypted.
    int nokkel = -1;
    QByteArray iv;         // the key's own IV; empty: the sequence number
    int gjeldendeMap = -1; // index in deler
    QString mapAdresse;
    qint64 mapFra = 0, mapLengde = -1;
    bool mapVenter = false; // a new #EXT-X-MAP waits for its first segment
    double varighet = 0;
    bool diskontinuitet = false;
    qint64 omradeLengde = -1, omradeFra = 0;
    bool harOmrade = false;
    QString forrigeAdresse;
    // The end offset of the previous ranged segment, used by a byte range that gives no start.
    qint64 forrigeSlutt = 0;
    int initNr = 0;
    const auto sjekk = [&](const QString& a) { return AdresseFeil(a, httpTillatt); };

    for (QByteArray r : linjer) {
        r = r.trimmed();
        if (r.isEmpty()) continue;
        const QString l = QString::fromUtf8(r);
        if (forste) {
            forste = false;
            // The first non-blank line must start with #EXTM3U.
            if (!l.startsWith(QLatin1String("#EXTM3U"))) return feil(QStringLiteral("ikke en spilleliste"));
            continue;
        }
        // The text after the first ':'. In a line without one, indexOf gives -1 and attr is the
        // whole line.
        const QString attr = l.mid(l.indexOf(QLatin1Char(':')) + 1);
        if (l.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            return feil(QStringLiteral("en hovedspilleliste, ikke en medieliste"));
        } else if (l.startsWith(QLatin1String("#EXT-X-TARGETDURATION:"))) {
            p.maalvarighet = attr.trimmed().toDouble();
        } else if (l.startsWith(QLatin1String("#EXT-X-MEDIA-SEQUENCE:"))) {
            bool ok = false;
            const qint64 s = attr.trimmed().toLongLong(&ok);
            // A sequence number outside 0 to 2^62 is ignored, and the count goes on from its
            // previous value.
            if (ok && s >= 0 && s < (qint64(1) << 62)) sekvens = s;
        } else if (l.startsWith(QLatin1String("#EXT-X-KEY:"))) {
            const QString metode = Attributt(attr, QStringLiteral("METHOD")).toUpper();
            const QString format = Attributt(attr, QStringLiteral("KEYFORMAT"));
            // METHOD=NONE turns encryption off for the segments that follow.
            if (metode == QLatin1String("NONE")) {
                nokkel = -1;
                continue;
            }
            // Only AES-128 with no KEYFORMAT or "identity" is accepted; any other method or format
            // gives feil.
            if (metode != QLatin1String("AES-128") ||
                (!format.isEmpty() && format != QLatin1String("identity")))
                return feil(
                    QStringLiteral("strømmen er kryptert med %1%2 (DRM), som programmet ikke kan åpne")
                        .arg(metode.isEmpty() ? QStringLiteral("ukjent metode") : metode,
                             format.isEmpty() ? QString() : QStringLiteral(", ") + format));
            const QString uri = Attributt(attr, QStringLiteral("URI"));
            if (uri.isEmpty()) return feil(QStringLiteral("en AES-128-nøkkel uten adresse"));
            const QString a = losOpp(uri);
            const QString f = sjekk(a);
            if (!f.isEmpty()) return feil(QStringLiteral("nøkkeladressen kan ikke brukes, ") + f + ": " + a);
            const QString ivTekst = Attributt(attr, QStringLiteral("IV"));
            // An empty iv means each segment's IV comes from its sequence number.
            iv = ivTekst.isEmpty() ? QByteArray() : lesIv(ivTekst);
            if (!ivTekst.isEmpty() && iv.isEmpty()) return feil(QStringLiteral("ugyldig IV: ") + ivTekst);
            // Repeated key addresses share one index: two KEY tags with the same URI both give
            // index 0.
            nokkel = int(p.nokler.indexOf(a));
            if (nokkel < 0) {
                nokkel = int(p.nokler.size());
                p.nokler << a;
            }
        } else if (l.startsWith(QLatin1String("#EXT-X-MAP:"))) {
            const QString uri = Attributt(attr, QStringLiteral("URI"));
            if (uri.isEmpty()) return feil(QStringLiteral("#EXT-X-MAP uten adresse"));
            mapAdresse = losOpp(uri);
            const QString f = sjekk(mapAdresse);
            if (!f.isEmpty())
                return feil(QStringLiteral("adressen kan ikke brukes, ") + f + QStringLiteral(": ") +
                            mapAdresse);
            mapFra = 0;
            mapLengde = -1;
            const QString omrade = Attributt(attr, QStringLiteral("BYTERANGE"));
            bool harFra = false;
            if (!omrade.isEmpty() && !lesOmrade(omrade, mapLengde, mapFra, harFra))
                return feil(QStringLiteral("ugyldig BYTERANGE: ") + omrade);
            // The init segment is not added yet but before the next media segment, so a map with
            // no segment after it adds nothing.
            mapVenter = true;
        } else if (l.startsWith(QLatin1String("#EXTINF:"))) {
            bool ok = false;
            // "#EXTINF:" is 8 characters. With no comma, indexOf gives -1, the length is negative,
            // and mid takes the rest of the line.
            const double d = l.mid(8, l.indexOf(QLatin1Char(',')) - 8).trimmed().toDouble(&ok);
            // A value that is not a number, is infinite, or is not positive gives 0.
            varighet = ok && std::isfinite(d) && d > 0 ? d : 0;
        } else if (l.startsWith(QLatin1String("#EXT-X-BYTERANGE:"))) {
            bool harFra = false;
            if (!lesOmrade(attr, omradeLengde, omradeFra, harFra))
                return feil(QStringLiteral("ugyldig #EXT-X-BYTERANGE: ") + attr);
            // -1 marks a range with no start, which is settled when its segment is reached.
            if (!harFra) omradeFra = -1; // follows the previous range of the same resource
            harOmrade = true;
        } else if (l.startsWith(QLatin1String("#EXT-X-DISCONTINUITY"))) {
            diskontinuitet = true;
        } else if (!l.startsWith(QLatin1Char('#'))) {
            const QString a = losOpp(l);
            const QString f = sjekk(a);
            if (!f.isEmpty())
                return feil(QStringLiteral("adressen kan ikke brukes, ") + f + QStringLiteral(": ") + a);
            // Example: with MEDIA-SEQUENCE 7, a key without IV, and this the third segment, the IV
            // is SekvensIv(9).
            const QByteArray segmentIv = nokkel < 0 ? QByteArray() : iv.isEmpty() ? SekvensIv(sekvens) : iv;
            if (mapVenter) {
                Segmentdel m;
                m.adresse = mapAdresse;
                m.fra = mapFra;
                m.lengde = mapLengde;
                m.init = true;
                m.nokkel = nokkel;
                m.iv = segmentIv;
                // The first map of track 2 gives "s2-init1.mp4".
                m.fil = QStringLiteral("s%1-init%2.mp4").arg(sporNr).arg(++initNr);
                // The segments that follow refer to this init segment by this index in map.
                gjeldendeMap = int(p.deler.size());
                p.deler << m;
                mapVenter = false;
            }
            Segmentdel s;
            s.adresse = a;
            s.sekunder = varighet;
            s.diskontinuitet = diskontinuitet;
            s.nokkel = nokkel;
            s.iv = segmentIv;
            s.map = gjeldendeMap;
            if (harOmrade) {
                // A range with no start goes on from the previous range, which is only valid when
                // the address is the same.
                if (omradeFra < 0) {
                    if (forrigeAdresse != a)
                        return feil(QStringLiteral("#EXT-X-BYTERANGE uten start for ") + a);
                    omradeFra = forrigeSlutt;
                    if (omradeFra > std::numeric_limits<qint64>::max() - omradeLengde)
                        return feil(QStringLiteral("ugyldig #EXT-X-BYTERANGE for ") + a);
                }
                s.fra = omradeFra;
                s.lengde = omradeLengde;
                forrigeSlutt = omradeFra + omradeLengde;
            }
            forrigeAdresse = a;
            // Example: the first segment of track 1, a .ts address, gives "s1-00001.ts".
            s.fil = QStringLiteral("s%1-%2.%3")
                        .arg(sporNr)
                        .arg(p.segmenter + 1, 5, 10, QLatin1Char('0'))
                        .arg(endelseFor(a, gjeldendeMap >= 0));
            p.deler << s;
            ++p.segmenter;
            // The sequence number goes up per media segment only, not per init segment.
            ++sekvens;
            // Per-segment tags are reset here; the key, the IV and the map stay for the segments
            // that follow.
            varighet = 0;
            diskontinuitet = false;
            harOmrade = false;
        }
    }
    // A text with only blank lines is not a playlist either.
    if (forste) return feil(QStringLiteral("ikke en spilleliste"));
    if (p.segmenter == 0) return feil(QStringLiteral("spillelisten har ingen segmenter"));
    return p;
}

} // namespace vmt
