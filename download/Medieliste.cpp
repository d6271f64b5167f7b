/*
 * Reads a playlist's text line by line into a Medieliste, and checks one address against the rule
 * for what ffmpeg may be given. LesMedieliste looks only at the first non-blank line to decide
 * whether the text is a playlist at all. It then adds up the #EXTINF lengths, notes the end and
 * master markers, and collects each segment line and URI attribute, resolved against the
 * playlist's own address. AdresseFeil returns an empty string when the address passes, or the
 * reason in Norwegian when it does not.
 */
#include "download/Medieliste.h"

#include <QUrl>

#include <cmath>

namespace vmt {

Medieliste LesMedieliste(const QByteArray& tekst, const QString& adresse) {
    Medieliste m;
    const QUrl base(adresse);
    const QList<QByteArray> linjer = tekst.split('\n');
    // Only the first non-blank line decides whether this is a playlist; later lines are never
    // tested for #EXTM3U.
    bool forste = true;
    const auto legg = [&](const QString& uri) {
        if (uri.isEmpty()) return;
        // One that does not resolve stays as written, for the address rule to refuse:
        // ffmpeg reads the list itself and would try it all the same.
        const QUrl u = base.resolved(QUrl(uri));
        m.adresser << (u.isValid() && !u.isRelative() ? u.toString(QUrl::FullyEncoded) : uri);
    };
    for (QByteArray r : linjer) {
        r = r.trimmed();
        if (r.isEmpty()) continue;
        const QString l = QString::fromUtf8(r);
        if (forste) {
            forste = false;
            // Not a playlist: m is returned with lest false and nothing collected.
            if (!l.startsWith(QLatin1String("#EXTM3U"))) return m;
            m.lest = true;
            continue;
        }
        if (l.startsWith(QLatin1String("#EXTINF:"))) {
            bool ok = false;
            // The length runs from after the eight characters of "#EXTINF:" to the first comma, so
            // "#EXTINF:6.006,title" gives 6.006. Without a comma the negative length makes mid
            // take the rest of the line.
            const double d = l.mid(8, l.indexOf(QLatin1Char(',')) - 8).trimmed().toDouble(&ok);
            // Lengths that do not parse, are infinite, or are zero or negative add nothing.
            if (ok && std::isfinite(d) && d > 0) m.sekunder += d;
        } else if (l.startsWith(QLatin1String("#EXT-X-ENDLIST"))) {
            m.slutt = true;
        } else if (l.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            m.master = true;
        } else if (l.startsWith(QLatin1String("#EXT-X-MAP:")) || l.startsWith(QLatin1String("#EXT-X-KEY:")) ||
                   l.startsWith(QLatin1String("#EXT-X-MEDIA:")) ||
                   l.startsWith(QLatin1String("#EXT-X-I-FRAME-STREAM-INF:"))) {
            const QString liste = l.mid(l.indexOf(QLatin1Char(':')) + 1);
            // A key of METHOD=NONE has no address.
            legg(Attributt(liste, QStringLiteral("URI")));
        } else if (!l.startsWith(QLatin1Char('#'))) {
            legg(l);
            // Only URI lines after a #EXT-X-STREAM-INF line are treated as playlists; any URI line
            // before it still counts as a segment.
            if (!m.master) ++m.segmenter;
        }
    }
    return m;
}

QString AdresseFeil(const QString& adresse, bool httpTillatt) {
    // Spaces, control characters and DEL are refused before any parsing.
    for (const QChar c : adresse)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("adressen inneholder mellomrom eller kontrolltegn");
    const QUrl url(adresse, QUrl::StrictMode);
    const QString skjema = url.scheme().toLower();
    if (!url.isValid() || (skjema != QLatin1String("http") && skjema != QLatin1String("https")))
        return QStringLiteral("ikke en nettadresse (bare http og https er tillatt)");
    if (url.host().isEmpty()) return QStringLiteral("adressen mangler vertsnavn");
    if (skjema == QLatin1String("http") && !httpTillatt)
        return QStringLiteral("usikker http i et program hentet over https");
    return QString();
}

} // namespace vmt
