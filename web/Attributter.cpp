/*
 * Walks an HLS attribute list pair by pair, taking a key up to '=' and a value either between
 * quotes or up to the next comma, and returns the value of the first pair whose key matches
 * exactly.
 */
#include "web/Attributter.h"

namespace vmt {

QString Attributt(const QString& liste, const QString& navn) {
    qsizetype i = 0;
    const qsizetype n = liste.size();
    while (i < n) {
        while (i < n && liste[i] == QLatin1Char(' '))
            ++i;
        const qsizetype likhet = liste.indexOf(QLatin1Char('='), i);
        if (likhet < 0) return QString();
        const QString nokkel = liste.mid(i, likhet - i).trimmed();
        qsizetype j = likhet + 1;
        QString verdi;
        if (j < n && liste[j] == QLatin1Char('"')) {
            const qsizetype slutt = liste.indexOf(QLatin1Char('"'), j + 1);
            verdi = liste.mid(j + 1, (slutt < 0 ? n : slutt) - j - 1);
            // After an unclosed quote the value runs to the end of the list; otherwise anything
            // between the closing quote and the next comma is skipped.
            j = slutt < 0 ? n : slutt + 1;
            while (j < n && liste[j] != QLatin1Char(','))
                ++j;
        } else {
            const qsizetype komma = liste.indexOf(QLatin1Char(','), j);
            const qsizetype slutt = komma < 0 ? n : komma;
            verdi = liste.mid(j, slutt - j).trimmed();
            j = slutt;
        }
        // An empty value (NAME= or NAME="") comes back as an empty, non-null string, so callers
        // can tell it from a missing name.
        if (nokkel == navn) return verdi.isNull() ? QStringLiteral("") : verdi;
        i = j + 1;
    }
    return QString();
}

} // namespace vmt
