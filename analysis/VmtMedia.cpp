/*
 * Finds the media address of a programme from the page text in the shared Kjoring, through a
 * podcast stage, a programme-document stage or a playback stage. Each stage reads SideTekst and
 * writes ApiBase and MediaLenke. The programme-document stage derives a document address from the
 * page and fetches that document, appending a second one from TilleggsLenke when there is one. It
 * then reads the media address and starts the cover, subtitle and manifest fetches early through
 * hentForut. PodkastManifest turns a podcast episode's programme address into its MP3 address by
 * way of the manifest.
 */
#include "analysis/VmtMedia.h"

#include "analysis/AndreTjenester.h"
#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "analysis/Lesbarhet.h"
#include "analysis/Omslag.h"
#include "analysis/Strommer.h"
#include "subtitles/UndertekstKilder.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Kutt.h"
#include "web/Tekst.h"

namespace vmt {

namespace {

QByteArray Vert(const QString& endepunkt) {
    return TilWin1252(endepunkt);
}

QByteArray Hent(Kjoring& k, const QByteArray& adresse) {
    return HentSide(k.rapport, Win1252(adresse), k.program.adresse, true);
}

// A master playlist's address without its query.
QByteArray UtenMasterSporring(QByteArray lenke) {
    // ".../x/master.m3u8?token=1" is cut to ".../x/master.m3u8"; an address without that marker
    // stays whole.
    const qsizetype master = lenke.indexOf("/master.m3u8?");
    if (master >= 0) lenke.truncate(master + qsizetype(qstrlen("/master.m3u8")));
    return lenke;
}

// Starts a document Hent will ask for.
void HentForut(const Kjoring& k, const QByteArray& adresse) {
    // These are the same arguments Hent passes to HentSide, so the early fetch and the later Hent
    // name the same document.
    k.hentForut(Win1252(adresse), k.program.adresse, true);
}

// Once the programme document is in, the cover, the subtitles and the
// manifest the next steps ask for depend on nothing else: they start at once.
void HentNesteForut(const Kjoring& k) {
    const QString side = k.program.adresse;
    const QByteArray omslag = k.ProgramDokument.isEmpty() ? QByteArray() : OmslagAdresse2(k.ProgramDokument);
    if (!omslag.isEmpty()) k.hentForut(Win1252(omslag), side, false);
    if (k.program.VttFilnavn.isEmpty()) {
        const QString undertekst = UndertekstAdresseIProgramDokument(k.ProgramDokument);
        if (!undertekst.isEmpty()) k.hentForut(undertekst, side, false);
    }
    // Only an address no later stage replaces: the page's own steps come
    // first, and one that does not begin with "http" sends the run on to
    // other documents.
    const QByteArray media = UtenMasterSporring(MedieLenkeEtterSiden(side, k));
    const QByteArray manifest =
        media.startsWith("http") ? ManifestAdresse(media, k.MasterDirekte) : QByteArray();
    if (!manifest.isEmpty()) k.hentForut(Win1252(manifest), QString(), true);
}

const char* const IndexPoints = "?includeIndexPoints=true";
const char* const Metadata = "?eea-portability=true&includeIndexPoints=true";

// The identifier and the document address (step 2.1). Leaves MediaLenke empty
// when the page names no programme.
void FinnDokumentadresse(Kjoring& k) {
    const Endepunkter& e = endepunkter();
    const QByteArray adresse = TilWin1252(k.program.adresse);
    QByteArray& side = k.SideTekst;
    k.MediaLenke.clear();

    // The rewrite edits SideTekst itself, so the one search below finds either marker and later
    // steps see the change.
    const qsizetype vmtId = side.indexOf("data-vmt-id=");
    if (vmtId >= 0) side.replace(vmtId, qsizetype(qstrlen("data-vmt-id=")), "programId:");

    const qsizetype programId = side.indexOf("programId:");
    if (programId >= 0) {
        const QByteArray fra = side.mid(programId);
        // The id is the text between the first quote after the marker and the next quote.
        const QByteArray id = kutt::Foran(fra.mid(fra.indexOf('"') + 1), "\"");
        if (side.contains("apiBaseUrl")) {
            const QByteArray etter = TekstEtterEllerFraLengde(side, "apiBaseUrl");
            // The base runs from the first "http" after "apiBaseUrl" up to the next single quote.
            // Without an "http" it starts at the start of the text.
            k.ApiBase = kutt::Foran(etter.mid(std::max<qsizetype>(etter.indexOf("http"), 0)), "'");
        } else {
            k.ApiBase = Vert(e.ProgramApiAlt1);
        }
        // This returns early, so the kinds below are tried only when the page has no programId.
        k.MediaLenke = k.ApiBase + "/mediaelement/" + id;
        return;
    }

    const qsizetype koid = adresse.indexOf("/KOID");
    const char* tvEpisode = "\"TVEpisode\",\"@id\":\"";
    const char* programIdMeta = "<meta property=\"vmt:program-id\" content=\"";
    const char* prfId = ",\"prfId\":\"";
    const QByteArray ogUrl = "<meta property=\"og:url\" content=\"" + Vert(e.TvWeb) + "/program/";

    // The first case that holds decides, and none leaves MediaLenke empty. An address
    // ".../KOID123/more" gives the id "KOID123".
    if (koid >= 0) {
        QByteArray id = adresse.mid(koid + 1);
        const qsizetype slutt = id.indexOf('/');
        if (slutt >= 0) id.truncate(slutt);
        k.ApiBase = Vert(e.ProgramApi);
        k.MediaLenke = k.ApiBase + "/programs/" + id + IndexPoints;
    } else if (side.indexOf(tvEpisode) > 0) {
        k.ApiBase = Vert(e.ProgramApiAlt1);
        k.MediaLenke = k.ApiBase + "/mediaelement/" + VerdiEtter(side, tvEpisode) + IndexPoints;
    } else if (side.contains(programIdMeta)) {
        const QByteArray id = VerdiEtter(side, programIdMeta);
        k.ApiBase = Vert(e.ProgramApi);
        k.MediaLenke = k.ApiBase + "/playback/metadata/program/" + id + Metadata;
        // This kind also names a second document, which HentTillegg may fetch and append later.
        k.TilleggsLenke = k.ApiBase + "/mediaelement/" + id + IndexPoints;
    } else if (side.contains(prfId)) {
        k.ApiBase = Vert(e.ProgramApiAlt2);
        k.MediaLenke = k.ApiBase + "/mediaelement/" + VerdiEtter(side, prfId) + IndexPoints;
        // Because TilleggsLenke equals MediaLenke here, ProgramDokumentSteg starts no separate
        // early fetch for it.
        k.TilleggsLenke = k.MediaLenke;
    } else if (side.contains(ogUrl)) {
        k.ApiBase = Vert(e.ProgramApi);
        k.MediaLenke = k.ApiBase + "/playback/metadata/program/" + VerdiEtter(side, ogUrl) + Metadata;
    }
}

// Fetches the second programme document and appends it. Its debug file and
// line are written whether or not Debug is on.
void HentTillegg(Kjoring& k, const char* suffiks, const char* nummer) {
    if (k.TilleggsLenke.isEmpty()) return;
    const QByteArray tillegg = Hent(k, k.TilleggsLenke);
    DebugLagre(k.steg(), tillegg, QString::fromLatin1(suffiks),
               QStringLiteral("Debug: Lagrer mediaelement %1 ").arg(QString::fromLatin1(nummer)) +
                   Win1252(k.TilleggsLenke) + QStringLiteral(" fra nettsiden til "));
    // Appending lets every later reader of ProgramDokument search both documents at once.
    k.ProgramDokument += tillegg;
}

// The media address from the programme document (step 2.3).
void MediaFraDokument(Kjoring& k) {
    const QByteArray& d = k.ProgramDokument;
    k.MediaLenke.clear();
    const char* manifester = "\"manifests\":[{\"href\":\"";
    const char* standardManifest = "manifests\":[{\"name\":\"default\",\"href\":\"";

    // The order of checks sets the precedence. The "h" means only an asset url that begins with
    // 'h' counts.
    if (d.contains("\"assets\":[{\"url\":\"h")) {
        k.MediaLenke = TekstEtterEllerFraLengde(d, "\"assets\":[{\"url\":\"");
    } else if (d.contains("\"mediaUrl\":")) {
        // mid(1) drops the character after the colon, which is the value's opening quote when the
        // value is written without a space.
        k.MediaLenke = TekstEtterEllerFraLengde(d, "\"mediaUrl\":").mid(1);
    } else if (d.contains("\"streamUrl\":")) {
        k.MediaLenke = TekstEtterEllerFraLengde(d, "\"streamUrl\":").mid(1);
    } else if (d.contains(manifester)) {
        k.MediaLenke = TekstEtterEllerFraLengde(d, QByteArray(",") + manifester);
        // A relative manifest address is made absolute with ApiBase.
        if (!k.MediaLenke.startsWith("http")) k.MediaLenke.prepend(k.ApiBase);
        HentTillegg(k, "debug-mediaelement2.txt", "2");
    } else if (d.contains(standardManifest)) {
        k.MediaLenke = TekstEtterEllerFraLengde(d, standardManifest);
        if (!k.MediaLenke.startsWith("http")) k.MediaLenke.prepend(k.ApiBase);
        HentTillegg(k, "debug-mediaelement3.txt", "3");
    }
    // Each branch's text is cut at its first quote, leaving only the value. When no branch is
    // taken, MediaLenke stays empty.
    k.MediaLenke = kutt::Foran(k.MediaLenke, "\"");
}

} // namespace

void PodkastSteg(Kjoring& k) {
    const QByteArray& side = k.SideTekst;
    // Without an og:image property the audio url is read straight from the page. Otherwise the
    // address is built from the API base and the first self link.
    if (!side.contains("property=\"og:image\" content=\"")) {
        k.MediaLenke = VerdiEtter(side, "\"audio\":{\"url\":\"");
    } else {
        k.ApiBase = VerdiEtter(side, "\"PS_API_BASE_URL\":\"");
        k.MediaLenke = k.ApiBase + VerdiEtter(side, "[{\"_links\":{\"self\":{\"href\":\"");
    }
    OmslagKilde1(k);
}

void ProgramDokumentSteg(Kjoring& k) {
    const bool debug = k.valg(Valg::Debug);
    FinnDokumentadresse(k);

    if (!k.MediaLenke.isEmpty()) {
        if (debug) k.logg(QStringLiteral("Debug: mediaelement-link ") + Win1252(k.MediaLenke));
        // The second document's address is known already; it comes in beside the first.
        if (!k.TilleggsLenke.isEmpty() && k.TilleggsLenke != k.MediaLenke) HentForut(k, k.TilleggsLenke);
        k.ProgramDokument = Hent(k, k.MediaLenke);
        NoterUlesbart(k, Win1252(k.MediaLenke), k.ProgramDokument);
        if (debug)
            DebugLagre(k.steg(), k.ProgramDokument, QStringLiteral("debug-mediaelement.txt"),
                       QStringLiteral("Debug: Lagrer mediaelement 1 ") + Win1252(k.MediaLenke) +
                           QStringLiteral(" fra nettsiden til "));
        // MediaFraDokument runs first because it can append the second document. That way the
        // prefetches, the cover and the subtitle readers see the whole ProgramDokument.
        MediaFraDokument(k);
        HentNesteForut(k);
        if (!k.ProgramDokument.isEmpty()) OmslagKilde2(k);
        QString& vtt = k.program.VttFilnavn;
        // TTML is tried before VTT, and both are given the run's VttFilnavn.
        TtmlFraProgramDokument(k.steg(), k.ProgramDokument, vtt);
        VttFraProgramDokument(k.steg(), k.ProgramDokument, vtt);
    }

    // The page steps of the other services run even when no programme was found.
    SideSteg(k);
    OmslagKilde3(k);

    // Whichever step set MediaLenke, a master playlist's query is dropped at the end.
    k.MediaLenke = UtenMasterSporring(k.MediaLenke);
}

void AvspillingSteg(Kjoring& k) {
    const QByteArray& side = k.SideTekst;
    // The API base comes from the first known marker in the page, or else from the ProgramApi
    // endpoint.
    if (side.contains("\"PS_API_BASE_URL\":\""))
        k.ApiBase = VerdiEtter(side, "\"PS_API_BASE_URL\":\"");
    else if (side.contains("{\"PSAPI\":{\"basePath\":\""))
        k.ApiBase = VerdiEtter(side, "{\"PSAPI\":{\"basePath\":\"");
    else
        k.ApiBase = Vert(endepunkter().ProgramApi);

    const QByteArray adresse = TilWin1252(k.program.adresse);
    // The playback path is looked for first right after the address's last segment. An address
    // ending "/abc" looks for abc followed by the playback href marker. After that, any playback
    // href is tried, then a path built from the program id.
    const QByteArray sisteLedd = adresse.mid(adresse.lastIndexOf('/') + 1);
    const QByteArray medLedd = sisteLedd + "\"},\"playback\":{\"href\":\"";
    QByteArray sti;
    bool funnet = true;
    if (side.contains(medLedd))
        sti = VerdiEtter(side, medLedd);
    else if (side.contains(",\"playback\":{\"href\":\""))
        sti = VerdiEtter(side, ",\"playback\":{\"href\":\"");
    else if (side.contains("\"vmt:program-id\" content=\""))
        sti = "/playback/manifest/program/" + VerdiEtter(side, "\"vmt:program-id\" content=\"");
    else
        funnet = false;

    // Without a playback path there is nothing to ask for; the empty document
    // leaves the media address empty.
    k.AvspillingDokument.clear();
    if (funnet) {
        k.AvspillingDokument = Hent(k, k.ApiBase + sti);
        NoterUlesbart(k, Win1252(k.ApiBase + sti), k.AvspillingDokument);
        if (k.valg(Valg::Debug))
            DebugLagre(k.steg(), k.AvspillingDokument, QStringLiteral("debug-assets.txt"),
                       QStringLiteral("Debug: Lagrer Assets fra nettsiden til "));
    }

    OmslagKilde4(k);

    const QByteArray& d = k.AvspillingDokument;
    // A manifest href is appended to ApiBase. Otherwise the self link is used with "/metadata/"
    // turned into "/manifest/". With neither, MediaLenke is left empty.
    if (d.contains("\"manifests\":[{\"href\":\"")) {
        k.MediaLenke = k.ApiBase + VerdiEtter(d, "\"manifests\":[{\"href\":\"");
    } else {
        k.MediaLenke.clear();
        if (d.contains("{\"self\":{\"href\":\"")) {
            QByteArray selv = VerdiEtter(d, "{\"self\":{\"href\":\"");
            const qsizetype p = selv.indexOf("/metadata/");
            if (p >= 0) selv.replace(p, qsizetype(qstrlen("/metadata/")), "/manifest/");
            k.MediaLenke = k.ApiBase + selv;
        }
    }
}

QByteArray PodkastManifestAdresse(const QByteArray& mediaLenke) {
    // The id is the last path segment, so ".../episode/abc" gives "abc". An address without '/' is
    // used whole.
    const QByteArray id = mediaLenke.mid(mediaLenke.lastIndexOf('/') + 1);
    return TilWin1252(endepunkter().ProgramApi) + "/playback/manifest/podcast/" + id +
           "?eea-portability=true";
}

void PodkastManifest(Kjoring& k) {
    k.MediaLenke = PodkastManifestAdresse(k.MediaLenke);
    const QString manifestFil = k.tempFil(QStringLiteral("podcast-manifest.txt"));
    const QByteArray manifest =
        HentSide(k.rapport, Win1252(k.MediaLenke), k.program.adresse, false, manifestFil);
    if (k.valg(Valg::Debug)) k.logg(QStringLiteral("Debug: Lagrer podcast manifest til ") + manifestFil);

    // The address is found whatever the letter case of its ".mp3" (ASCII
    // lower-casing keeps every position).
    const qsizetype p = manifest.toLower().indexOf(".mp3\",");
    // With no .mp3 entry, MediaLenke keeps the manifest address set above.
    if (p < 0) return;
    // The text kept ends just after ".mp3", and the last quote before it opens the value. For
    // example, "url":"x/a.MP3", gives x/a.MP3.
    const QByteArray forran = manifest.left(p + 4);
    k.MediaLenke = forran.mid(forran.lastIndexOf('"') + 1);
    if (k.valg(Valg::Debug))
        k.logg(QStringLiteral("Debug: Fant podcast .mp3 fil som ") + Win1252(k.MediaLenke));
}

} // namespace vmt
