/*
 * Builds the final file's path from a title in one pass. Characters that could leave the folder,
 * hide the file or read as an option are replaced, and the name is cut at a character boundary to
 * fit a UTF-8 byte budget. LedigSluttnavn tries numbered names until the callback reports one
 * free.
 */
#include "download/Sluttnavn.h"

#include "web/Tekst.h"

#include <algorithm>

namespace vmt {

namespace {

// Matches the C0 controls, DEL and the C1 range.
bool kontrolltegn(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString Sluttnavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    // Example: ".mkv" takes 4 bytes, giving 255 − 4 = 251, which is then capped at MaksStammeBytes
    // (238).
    const qsizetype grense = std::min<qsizetype>(255 - endelse.toUtf8().size(), MaksStammeBytes);
    QString navn;
    navn.reserve(qMin<qsizetype>(tittel.size(), 255));
    qsizetype bytes = 0;
    bool forran = true; // still among the leading "." and "-"
    for (qsizetype i = 0; i < tittel.size(); ++i) {
        char16_t c = tittel[i].unicode();
        // A valid surrogate pair is one code point of 4 UTF-8 bytes. It is kept whole or not at
        // all.
        if (QChar::isHighSurrogate(c) && i + 1 < tittel.size() &&
            QChar::isLowSurrogate(tittel[i + 1].unicode())) {
            if (bytes + 4 > grense) break;
            navn += tittel[i];
            navn += tittel[i + 1];
            bytes += 4;
            ++i;
            forran = false;
            continue;
        }
        if (lyd && (c == u'\r' || c == u'\n'))
            c = u' ';
        else if (c == u'/' || kontrolltegn(c) || QChar::isSurrogate(c))
            c = u'_';
        // "..", a hidden name or one that reads as an option.
        if (forran && (c == u'.' || c == u'-'))
            c = u'_';
        else
            forran = false;
        // The UTF-8 size of a BMP character: 'å' (U+00E5) takes 2 bytes, '€' (U+20AC) takes 3.
        const int lengde = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // The name stops at the first character that does not fit, so a character is never split.
        if (bytes + lengde > grense) break;
        navn += QChar(c);
        bytes += lengde;
    }
    // A name of only blanks also becomes "uten tittel".
    if (navn.trimmed().isEmpty()) navn = QStringLiteral("uten tittel");
    QString sti = mappe + QLatin1Char('/') + navn + endelse;
    // Replacing in the whole path also turns line breaks in the folder and the extension into
    // blanks.
    if (lyd) {
        sti.replace(QLatin1Char('\r'), QLatin1Char(' '));
        sti.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return sti;
}

QString LedigSluttnavn(const QString& fil, const std::function<bool(const QString&)>& finnes) {
    if (!finnes(fil)) return fil;
    // With no '/', skille is 0 and the folder part is empty.
    const qsizetype skille = fil.lastIndexOf(QLatin1Char('/')) + 1;
    const QString mappe = fil.left(skille);
    const QString navn = fil.mid(skille);
    // Requiring punkt > 0 means a name that starts with '.' is taken as having no extension.
    const qsizetype punkt = navn.lastIndexOf(QLatin1Char('.'));
    const QString stamme = punkt > 0 ? navn.left(punkt) : navn;
    const QString endelse = punkt > 0 ? navn.mid(punkt) : QString();
    for (int n = 2; n <= 9999; ++n) {
        const QString nummer = QStringLiteral(" (%1)").arg(n);
        const QString tillegg = nummer + endelse;
        // Example: " (2)" is 4 bytes and ".mkv" is 4, so the stem may take min(247, 234) = 234
        // bytes.
        const qsizetype grense =
            std::min<qsizetype>(255 - tillegg.toUtf8().size(), MaksStammeBytes - nummer.toUtf8().size());
        QString kandidat = mappe + InnenforBytes(stamme, grense) + tillegg;
        if (!finnes(kandidat)) return kandidat;
    }
    return {};
}

} // namespace vmt
