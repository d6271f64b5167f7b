/*
 * Runs one programme address through the analysis stages in a fixed order, each stage reading and
 * writing the shared run values in k (page text, media link, title, programme fields). Earlier
 * results are cleared first, and live channels and podcast feeds are turned away. A queued
 * catalogue episode goes straight to today's documents; any other address has its page fetched and
 * the page stages fill k.MediaLenke in turn. Today's documents are asked only when none of them
 * left an http address, and the chapters are trimmed against the length last, before StromSteg
 * gives the outcome.
 */
#include "analysis/Analyse.h"

#include "analysis/AndreTjenester.h"
#include "analysis/Dagens.h"
#include "analysis/Katalog.h"
#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "analysis/Tittel.h"
#include "analysis/VmtMedia.h"
#include "chapters/Kapitler.h"
#include "chapters/Varighet.h"
#include "subtitles/UndertekstKilder.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

namespace vmt {

StromUtfall Analyser(Kjoring& k) {
    const bool debug = k.valg(Valg::Debug);
    const QString adresse = k.program.adresse;
    if (debug)
        k.logg(QStringLiteral("Nettside ") + adresse +
               QStringLiteral(" ser ut som en gyldig side, forsøker å laste den"));
    k.logg(QStringLiteral("Ser ut som en gyldig url, forsøker å laste ned siden..."));
    // Cleared so that a title or stream list left in k by an earlier analysis cannot carry over
    // into this one.
    k.tittelFelt.clear();
    k.program.strommer.clear();

    if (AvvisIkkeProgram(k, adresse)) return StromUtfall::Ferdig;
    Program& p = k.program;
    // A queue's episode named by its identifier: the programme API's documents
    // hold everything, and its page may redirect or be gone.
    if (k.koEpisode && ErKatalogEpisode(adresse)) {
        k.logg(QStringLiteral("Henter episoden rett fra programgrensesnittet..."));
        // DagensSteg sets the length only when the document gives a reasonable one, so the reset
        // keeps an older value from standing in.
        p.Sekunder = 0;
        if (!DagensSteg(k)) return StromUtfall::Ferdig;
        AvgrensKapitler(k.steg(), p.KapFilnavn, p.Sekunder);
        return StromSteg(k);
    }
    k.SideTekst = HentSide(k.rapport, adresse, QString(), true);
    // An empty body means the fetch failed: tomUrl is set and the run ends with nothing to
    // download.
    if (k.SideTekst.isEmpty()) {
        k.logg(QStringLiteral("Feil! Greide ikke å laste ned siden."));
        k.tomUrl = true;
        return StromUtfall::Ferdig;
    }
    if (debug)
        DebugLagre(k.steg(), k.SideTekst, QStringLiteral("debug-html.txt"),
                   QStringLiteral("Debug: Lagrer HTML fra nettsiden til "));
    k.logg(QStringLiteral("Fikk noe HTML, leter etter media..."));

    TittelSteg(k);
    k.MediaLenke.clear();
    // AssetSteg replaces k.SideTekst with the asset document, so the subtitle, chapter and length
    // steps below read that document rather than the HTML page.
    if (adresse.contains(QStringLiteral("/podkast/"))) PodkastSteg(k);
    if (ErAssetAdresse(adresse)) AssetSteg(k);
    if (k.MediaLenke.isEmpty()) ProgramDokumentSteg(k);
    if (k.SideTekst.contains("data-subtitlesurl") || k.SideTekst.contains("/programsubtitles/"))
        UndertekstSide(k.steg(), k.SideTekst, k.Tittel, p.SrtFilnavn);
    p.KapFilnavn = KapittelSteg(k.steg(), k.SideTekst, k.ProgramDokument, k.Tittel);
    p.Sekunder = 0;
    p.Sekunder = VarighetSteg(k.rapport, debug, k.SideTekst);
    if (!k.MediaLenke.contains("http")) AvspillingSteg(k);
    // Today's documents, where the stages above found no media address.
    if (!k.MediaLenke.startsWith("http") && !DagensSteg(k)) return StromUtfall::Ferdig;
    // The chapters against the length, now that every source of both has run.
    AvgrensKapitler(k.steg(), p.KapFilnavn, p.Sekunder);
    return StromSteg(k);
}

} // namespace vmt
