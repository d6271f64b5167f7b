/*
 * Reads an HLS playlist into a Direkteliste. In a master playlist, the variant with the highest
 * BANDWIDTH becomes l.variant. In a media playlist, each URI line becomes a segment that takes the
 * length, program time and key set by the tags before it. Every address is resolved against the
 * playlist's and checked by AdresseFeil. The first error goes into l.feil, and parsing stops
 * there, returning what was read so far.
 */
#include "download/Direkteliste.h"

#include "download/Medieliste.h"
#include "download/Segmentplan.h"
#include "web/Attributter.h"

#include <QUrl>

namespace vmt {

namespace {

// 2^52 keeps the sequence plus any count of segments far inside qint64.
constexpr qint64 MaksSekvens = qint64(1) << 52;

// Resolves a relative link against the playlist's own address.
QString Lost(const QString& base, const QString& lenke) {
    return QUrl(base).resolved(QUrl(lenke.trimmed())).toString();
}

// An optional "0x" followed by 32 hex digits gives 16 bytes; any other length gives empty bytes,
// which the caller rejects.
QByteArray HexIv(const QString& tekst) {
    QString hex = tekst;
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) hex = hex.mid(2);
    const QByteArray iv = QByteArray::fromHex(hex.toLatin1());
    return iv.size() == 16 ? iv : QByteArray();
}

} // namespace

Direkteliste LesDirekteliste(const QByteArray& tekst, const QString& adresse, bool httpTillatt) {
    Direkteliste l;
    const QList<QByteArray> linjer = tekst.split('\n');
    // The first line, trimmed, must start with #EXTM3U.
    if (linjer.isEmpty() || !linjer.first().trimmed().startsWith("#EXTM3U")) {
        l.feil = QStringLiteral("Feil! Spillelisten er ingen HLS-spilleliste: ") + adresse;
        return l;
    }
    qint64 sekvens = 0;
    double varighet = -1;
    QDateTime tid;
    int nokkel = -1;
    QByteArray nokkelIv;
    qint64 bestBandbredde = -1;
    bool nesteErStrom = false;
    qint64 strommensBandbredde = 0;
    // Returns whether the address can be used. Only the first bad address is reported.
    const auto godta = [&](const QString& lenke) {
        const QString feil = AdresseFeil(lenke, httpTillatt);
        if (!feil.isEmpty() && l.feil.isEmpty())
            l.feil = QStringLiteral("Feil! Spillelisten %1 har en adresse som ikke kan brukes: %2")
                         .arg(adresse, feil);
        return feil.isEmpty();
    };
    for (const QByteArray& r : linjer) {
        const QString linje = QString::fromUtf8(r.trimmed());
        if (linje.isEmpty()) continue;
        if (linje.startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
            l.master = true;
            nesteErStrom = true;
            // BANDWIDTH applies to the next non-tag line, the variant's URI.
            strommensBandbredde = Attributt(linje.mid(18), QStringLiteral("BANDWIDTH")).toLongLong();
        } else if (linje.startsWith(QLatin1String("#EXT-X-MEDIA-SEQUENCE:"))) {
            // The first segment's number: once, before any segment, and far from overflow.
            bool tall = false;
            sekvens = linje.mid(22).toLongLong(&tall);
            if (!tall || sekvens < 0 || sekvens > MaksSekvens || !l.segmenter.isEmpty()) {
                l.feil =
                    QStringLiteral("Feil! Ugyldig #EXT-X-MEDIA-SEQUENCE i spillelisten: ") + linje.mid(22);
                return l;
            }
        } else if (linje.startsWith(QLatin1String("#EXT-X-TARGETDURATION:"))) {
            l.maalvarighet = linje.mid(22).toDouble();
        } else if (linje.startsWith(QLatin1String("#EXTINF:"))) {
            // "#EXTINF:6.006,title" gives 6.006 seconds.
            varighet = linje.mid(8).section(QLatin1Char(','), 0, 0).toDouble();
        } else if (linje.startsWith(QLatin1String("#EXT-X-PROGRAM-DATE-TIME:"))) {
            // Kept in UTC; a value that cannot be read gives an invalid time, and no time is given
            // to later segments.
            tid = QDateTime::fromString(linje.mid(25), Qt::ISODateWithMs).toUTC();
        } else if (linje.startsWith(QLatin1String("#EXT-X-ENDLIST"))) {
            l.slutt = true;
        } else if (linje.startsWith(QLatin1String("#EXT-X-KEY:"))) {
            const QString liste = linje.mid(11);
            const QString metode = Attributt(liste, QStringLiteral("METHOD"));
            // METHOD=NONE ends encryption for the segments that follow.
            if (metode == QLatin1String("NONE")) {
                nokkel = -1;
            } else if (metode != QLatin1String("AES-128")) {
                l.feil = QStringLiteral("Feil! Direktesendingen er kryptert med %1, som ikke kan tas opp")
                             .arg(metode);
                return l;
            } else {
                const QString uri = Lost(adresse, Attributt(liste, QStringLiteral("URI")));
                if (!godta(uri)) return l;
                // Key addresses are listed once each, and segments refer to them by index.
                nokkel = int(l.nokler.indexOf(uri));
                if (nokkel < 0) {
                    l.nokler << uri;
                    nokkel = int(l.nokler.size() - 1);
                }
                const QString iv = Attributt(liste, QStringLiteral("IV"));
                // Without an IV attribute, each segment later gets an IV from its sequence number.
                nokkelIv = iv.isNull() ? QByteArray() : HexIv(iv);
                if (!iv.isNull() && nokkelIv.isEmpty()) {
                    l.feil = QStringLiteral("Feil! Ugyldig IV i spillelisten: ") + iv;
                    return l;
                }
            }
        } else if (linje.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (nesteErStrom) {
            nesteErStrom = false;
            const QString lenke = Lost(adresse, linje);
            if (!godta(lenke)) return l;
            // Strictly greater, so of two variants with equal bandwidth the first is kept.
            if (strommensBandbredde > bestBandbredde) {
                bestBandbredde = strommensBandbredde;
                l.variant = lenke;
            }
        } else {
            Direktesegment s;
            s.nummer = sekvens + l.segmenter.size();
            s.adresse = Lost(adresse, linje);
            if (!godta(s.adresse)) return l;
            // A segment is seconds long; a day or more is no length to add to times.
            s.sekunder = varighet > 0 && varighet < 86400 ? varighet : 0;
            s.tid = tid;
            s.nokkel = nokkel;
            if (nokkel >= 0) s.iv = nokkelIv.isEmpty() ? SekvensIv(s.nummer) : nokkelIv;
            l.segmenter << s;
            // Without a new PROGRAM-DATE-TIME, the next segment starts where this one ends.
            if (tid.isValid()) tid = tid.addMSecs(qint64(s.sekunder * 1000));
            // Reset so that a segment without its own #EXTINF gets length 0.
            varighet = -1;
        }
    }
    return l;
}

} // namespace vmt
