/*
 * Splits a fetched response at its first blank line and decides from a Content-Type header or the
 * body's first character whether it claims JSON; only then is Qt's parser asked. NoterUlesbart
 * keeps just the run's first such failure in the Kjoring, and UlesbartMelding later turns it into
 * the log line.
 */
#include "analysis/Lesbarhet.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vmt {

QString JsonFeil(const QByteArray& medHoder) {
    const qsizetype skille = medHoder.indexOf("\r\n\r\n");
    const QByteArray hoder = skille < 0 ? QByteArray() : medHoder.left(skille).toLower();
    // Without a blank line the whole text is the body and no header exists, so only a leading "{"
    // or "[" can make it count as JSON.
    const QByteArray kropp = skille < 0 ? medHoder : medHoder.mid(skille + 4);
    const QByteArray start = kropp.trimmed().left(1);
    bool json = start == "{" || start == "[";
    for (const QByteArray& linje : hoder.split('\n'))
        if (linje.startsWith("content-type:") && linje.contains("json")) json = true;
    if (!json || kropp.trimmed().isEmpty()) return QString();
    QJsonParseError feil;
    QJsonDocument::fromJson(kropp, &feil);
    if (feil.error == QJsonParseError::NoError) return QString();
    return QStringLiteral("ugyldig JSON ved tegn %1: %2").arg(feil.offset).arg(feil.errorString());
}

void NoterUlesbart(Kjoring& k, const QString& adresse, const QByteArray& medHoder) {
    // A later broken document never replaces the first one noted.
    if (!k.UlesbartDokument.isEmpty()) return;
    const QString feil = JsonFeil(medHoder);
    if (!feil.isEmpty()) k.UlesbartDokument = adresse + QStringLiteral(" (") + feil + QLatin1Char(')');
}

QString UlesbartMelding(const Kjoring& k) {
    return QStringLiteral("Feil! Kunne ikke lese dokumentet ") + k.UlesbartDokument;
}

} // namespace vmt
