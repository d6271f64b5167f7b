/*
 * Compares the free space of the output and temporary folders with the expected size of a
 * download, and logs a warning for each folder that falls short. ledigPlass returns -1 for a
 * volume it cannot query, and PlassAdvarsel treats that as unknown and stays silent.
 */
#include "download/Plass.h"

#include "download/Vakt.h"

#include <QStorageInfo>

namespace vmt {

namespace {

qint64 ledigPlass(const QString& mappe) {
    const QStorageInfo lager(mappe);
    return lager.isValid() && lager.isReady() ? lager.bytesAvailable() : -1;
}

QString mbTekst(qint64 byte) {
    // Rounds up, so a figure one byte over a whole MB shows as the next MB.
    return QString::number((byte + MB - 1) / MB) + QStringLiteral(" MB");
}

} // namespace

QString PlassAdvarsel(const QString& hva, const QString& mappe, qint64 ledig, qint64 anslag) {
    if (ledig < 0 || anslag <= 0 || ledig >= anslag) return QString();
    return QStringLiteral("Advarsel! Lite ledig plass i ") + hva + QLatin1Char(' ') + mappe +
           QStringLiteral(": ") + mbTekst(ledig) +
           QStringLiteral(" ledig, men nedlastingen anslås til ca. ") + mbTekst(anslag);
}

void AdvarOmPlass(Rapport& r, const QString& utMappe, const QString& tempMappe, qint64 anslag) {
    const QString ut = PlassAdvarsel(QStringLiteral("ut-katalogen"), utMappe, ledigPlass(utMappe), anslag);
    if (!ut.isEmpty()) r.LoggLinje(ut, true);
    // When both are the same folder, only one warning is logged.
    if (tempMappe == utMappe) return;
    const QString temp =
        PlassAdvarsel(QStringLiteral("temp-katalogen"), tempMappe, ledigPlass(tempMappe), anslag);
    if (!temp.isEmpty()) r.LoggLinje(temp, true);
}

} // namespace vmt
