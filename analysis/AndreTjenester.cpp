/*
 * Finds the media address for the services outside the broadcaster's own API. Aftenposten web-TV
 * and VGTV addresses get an asset API address built from the id after "/video/". That document is
 * fetched into k.SideTekst, and its HLS address and title are read from it. Other pages are
 * searched as text for a data-hls-media attribute, then an SVT master.m3u8 address, then an hdsUrl
 * value, each later search used only when the earlier ones left nothing usable. Results go into
 * k.MediaLenke and k.Tittel.
 */
#include "analysis/AndreTjenester.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Kutt.h"
#include "web/Tekst.h"

namespace vmt {

namespace {

// Query asking the asset API for the extra fields; the app name ("aptv-website" or "vgtv-website")
// is appended after it in AssetSteg.
const char* const Tillegg = "?additional=settings|chapters|cuePoints|externalId|barrels|"
                            "externalCategoryId|nextAsset&appName=";

// The asset title: entities repaired, characters that file names cannot hold
// replaced; "/" stays, unlike in page titles.
QString RensAssettittel(const QByteArray& tittel) {
    QString t = DekodHtml(tittel);
    t.replace(QLatin1Char(':'), QLatin1Char('_'))
        .replace(QLatin1Char('"'), QLatin1Char('\''))
        .replace(QLatin1Char('?'), QLatin1Char('_'))
        .replace(QLatin1Char('|'), QLatin1Char(' '));
    return kutt::EnkleBlanke(kutt::EnkleBlanke(t));
}

QString Aftenpostendomene() {
    return QStringLiteral(".") + endepunkter().Aftenposten;
}

// A "master.m3u8" address written in the page of the embedded SVT player.
QByteArray SvtSpilleliste(const QByteArray& side) {
    const qsizetype p = side.indexOf("master.m3u8");
    if (p < 0) return {};
    // Text is kept up to the end of the first "master.m3u8" and then cut back to the last double
    // quote before it, leaving the address that ends there.
    QByteArray lenke = side.left(p + qsizetype(qstrlen("master.m3u8")));
    lenke = lenke.mid(SisteForekomst(QByteArray("\""), lenke));
    const char* escapet = "{&quot;url&quot;:&quot;";
    // When the address sits inside an HTML-escaped JSON object, only the text after the last
    // escaped url key is kept.
    if (lenke.indexOf(escapet) > 0) lenke = TekstEtterSisteEllerFraLengde(lenke, escapet);
    return lenke;
}

bool ErSvtRot(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    for (const QString& vert : {e.SvtPlay, e.SvtFlow, e.OppetArkiv})
        if (adresse.contains(QStringLiteral("http://") + vert + QLatin1Char('/'))) return true;
    return false;
}

// The HDS address of this programme: in a list of programmes, the first one
// after the entry whose title is the page's title (a to z match capitals).
QByteArray HdsAdresse(const Kjoring& k) {
    const char* hds = "hdsUrl\":\"";
    // Both the key and the page are uppercased, so the title matches regardless of a-z case. The
    // position found in the uppercased copy is then used on the original text.
    const QByteArray nokkel = AsciiStore(",\"value\":\"" + TilWin1252(k.TittelUtenKanal) + "\"}");
    const qsizetype p = AsciiStore(k.SideTekst).indexOf(nokkel);
    // When no entry carries the title, the first hdsUrl in the whole page is taken.
    if (p >= 0) return VerdiEtter(k.SideTekst.mid(p), hds);
    return VerdiEtter(k.SideTekst, hds);
}

} // namespace

bool ErAssetAdresse(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    return adresse.contains(Aftenpostendomene() + QStringLiteral("/webtv/")) ||
           adresse.contains(e.Vgtv + QLatin1Char('/'));
}

void AssetSteg(Kjoring& k) {
    const QString adresse = k.program.adresse;
    // The id is the path segment after "/video/". For example, ".../video/12345/some-title" gives
    // "12345", while an address with no "/" after the id gives an empty id.
    QString id = adresse.mid(adresse.indexOf(QStringLiteral("/video/")) + 7);
    const qsizetype slutt = id.indexOf(QLatin1Char('/'));
    id = slutt < 0 ? QString() : id.left(slutt);

    const bool aftenposten = adresse.contains(Aftenpostendomene());
    const QString assetLenke =
        QStringLiteral("http://") + endepunkter().VideoApi + QStringLiteral("/svp/api/v1/") +
        (aftenposten ? QStringLiteral("ap") : QStringLiteral("vgtv")) + QStringLiteral("/assets/") + id +
        QString::fromLatin1(Tillegg) +
        (aftenposten ? QStringLiteral("aptv-website") : QStringLiteral("vgtv-website"));

    const bool debug = k.valg(Valg::Debug);
    if (debug) k.logg(QStringLiteral("Debug: Assets-link ") + assetLenke);
    k.SideTekst = HentSide(k.rapport, assetLenke, QString(), true);
    if (debug)
        DebugLagre(k.steg(), k.SideTekst, QStringLiteral("debug-assets.txt"),
                   QStringLiteral("Debug: Lagrer Assets fra nettsiden til "));

    // The value is read as raw text, not parsed JSON, so the escaped "/" and "&" are undone by
    // hand.
    k.MediaLenke = VerdiEtter(k.SideTekst, "\"hls\":\"").replace("\\/", "/").replace("\\u0026", "&");
    k.Tittel = RensAssettittel(VerdiEtter(k.SideTekst, "\"title\":\""));
}

QByteArray MedieLenkeEtterSiden(const QString& adresse, const Kjoring& k) {
    const QByteArray& side = k.SideTekst;
    QByteArray lenke = k.MediaLenke;
    if (side.contains("data-hls-media=")) {
        const QByteArrayView fra =
            QByteArrayView(side).sliced(std::max<qsizetype>(side.indexOf("data-hls-media=\""), 0));
        lenke = kutt::Foran(fra.sliced(fra.indexOf('"') + 1), "\"");
    }
    // The SVT search replaces whatever was found only when that is not already a master.m3u8
    // address and the address is an SVT one.
    if (!lenke.contains("master.m3u8") && ErSvtRot(adresse)) lenke = SvtSpilleliste(side);
    // HDS is the last resort, used only while no address has been found.
    if (lenke.isEmpty() && side.contains("hdsUrl\":\"")) lenke = HdsAdresse(k);
    return lenke;
}

void SideSteg(Kjoring& k) {
    k.MediaLenke = MedieLenkeEtterSiden(k.program.adresse, k);
}

QString AssettittelForFil(const QByteArray& tittel) {
    return RensAssettittel(tittel);
}

} // namespace vmt
