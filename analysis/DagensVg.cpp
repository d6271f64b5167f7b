/*
 * Finds a VG or Aftenposten video's asset identifier in the address or page, then fetches the
 * video platform's asset document and takes its HLS master playlist and title from it. An empty
 * identifier returns a programme with gjelder false, so the address is left to other analyses. The
 * host decides the provider path and app name sent with the request.
 */
#include "analysis/DagensVg.h"

#include "analysis/AndreTjenester.h"
#include "analysis/DagensJson.h"
#include "web/Endepunkter.h"

#include "web/Steg.h"
#include <QRegularExpression>

namespace vmt {

namespace {

// Query suffix asking for the asset's extra sections; the app name is appended after it when the
// request address is built.
const char* const Tillegg = "?additional=settings|chapters|cuePoints|externalId|barrels|"
                            "externalCategoryId|nextAsset&appName=";

} // namespace

QString VgVideoId(const QString& adresse, const QByteArray& side) {
    // The segment must end at "/", "?", "#" or the end, so "/video/abc.def" gives no match rather
    // than "abc". The address is tried before the page.
    static const QRegularExpression iAdressen(QStringLiteral("/video/([0-9A-Za-z_-]+)(?:[/?#]|$)"));
    static const QRegularExpression iSiden(QStringLiteral("data-videoid=\"([0-9A-Za-z_-]+)\""));
    QRegularExpressionMatch m = iAdressen.match(adresse);
    if (m.hasMatch()) return m.captured(1);
    m = iSiden.match(QString::fromLatin1(side));
    return m.hasMatch() ? m.captured(1) : QString();
}

DagensProgram DagensVg(const Steg& s, const QString& adresse, const QByteArray& side) {
    DagensProgram p;
    const QString id = VgVideoId(adresse, side);
    if (id.isEmpty()) return p;
    p.gjelder = true;
    // Aftenposten when the address holds that host with a dot before it and a slash after it;
    // every other address uses the vgtv provider and app.
    const bool aftenposten =
        adresse.contains(QLatin1Char('.') + endepunkter().Aftenposten + QLatin1Char('/'));
    const QString leverandor = aftenposten ? QStringLiteral("ap") : QStringLiteral("vgtv");
    const QString app = aftenposten ? QStringLiteral("aptv-website") : QStringLiteral("vgtv-website");
    s.logg(QStringLiteral("Leter etter video %1 på videoplattformen (https)...").arg(id));

    const JsonDokument asset = HentJson(
        s, QStringLiteral("https://%1/svp/api/v1/%2/assets/%3").arg(endepunkter().VideoApi, leverandor, id) +
               QString::fromLatin1(Tillegg) + app);
    if (!asset.ok) {
        p.melding = QStringLiteral("Feil! Fant ikke videoen %1 på videoplattformen.").arg(id);
        return p;
    }
    // Stays empty when the document lacks streamUrls.hls, because an undefined value converts to
    // an empty string.
    p.master = KrevFelt(s, asset, QStringLiteral("streamUrls.hls")).toString();
    // As UTF-8 bytes, the form the title cleaner repairs from.
    const QString tittel = asset.rot.value(QLatin1String("title")).toString();
    // An empty or missing title leaves p.tittel as it was.
    if (!tittel.isEmpty()) p.tittel = AssettittelForFil(tittel.toUtf8());
    return p;
}

} // namespace vmt
