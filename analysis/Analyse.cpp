#include "analysis/Analyse.h"

#include "analysis/AndreTjenester.h"
#include "analysis/Dagens.h"
#include "analysis/Katalog.h"
#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "analysis/Strommer.h"
#include "analysis/Tittel.h"
#include "analysis/VmtMedia.h"
#include "chapters/Kapitler.h"
#include "chapters/Varighet.h"
#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Ko.h"
#include "platform/NavneLaas.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"
#include "subtitles/UndertekstKilder.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace vmt {

namespace {

// Writes a test file into each working folder; names the first folder that
// cannot be written, or returns an empty text when all can.
QString SkrivetestFeiler(Vindu& v) {
    const QStringList mapper = {v.utFelt(), v.tempFelt(), v.programMappe()};
    QStringList filer;
    QList<bool> skrevet;
    for (const QString& mappe : mapper) {
        filer << mappe + QStringLiteral("/skrivetest.txt");
        skrevet << SkrivLinjer(filer.last(), "Tester skrivetilgang - Kanskje ikke nok rettigheter?");
    }
    // Test files already written stay where they are when a folder fails.
    for (int i = 0; i < mapper.size(); ++i)
        if (!skrevet[i] || !QFile::exists(filer[i])) return mapper[i];
    for (const QString& fil : filer)
        QFile::remove(fil);
    return {};
}

// The window given back after a podcast download.
void PodkastAvslutning(Vindu& v) {
    const bool fraKommandolinje = UrlFraKommandolinjen(v);
    // The podcast download leaves the final file's name behind; scripts read
    // the exit status to tell whether the episode was saved.
    const QString sluttfil = v.tilstand().UtFilnavn;
    const bool lagret = !sluttfil.isEmpty() && QFileInfo::exists(sluttfil);
    if (lagret && v.tilstand().NavnMutex) v.tilstand().NavnMutex->skrivFerdig(sluttfil);

    v.settUrl(QString());
    v.settTittel(QString());
    v.visStorrelseTekst(false);
    v.nedlastingHintAv();

    v.settUrlAktiv(true);
    GiVinduTilbake(v);
    v.pump();

    if (fraKommandolinje) v.avslutt(lagret ? 0 : 1);
}

// Every run that passed the entry guard ends here.
void Sluttsteg(Vindu& v) {
    if (v.tilstand().program.strommer.isEmpty()) {
        const Tilstand& t = v.tilstand();
        for (const QString& fil : {t.program.KapFilnavn, t.program.BildeFilnavn})
            if (!fil.isEmpty()) SlettMedMindreBeholdt(v, fil);
    }
    v.settUrlTimer(true);
    v.settSlippmal(true);
    v.settStartAktiv(true);
    v.settOpptatt(false);
    v.pump();
}

// The page fetch and the stages, in their fixed order.
void Analyser(Vindu& v, Kjoring& k) {
    const bool debug = v.valg(Valg::Debug);
    if (debug)
        v.LoggLinje(QStringLiteral("Nettside ") + v.url() +
                    QStringLiteral(" ser ut som en gyldig side, forsøker å laste den"));
    v.LoggLinje(QStringLiteral("Ser ut som en gyldig url, forsøker å laste ned siden..."));
    v.settTittel(QString());
    v.tilstand().program.strommer.clear();
    v.visStrommer({});
    v.settStromvalgAktiv(false);
    v.settStartAktiv(false);
    v.settOpptatt(true);
    v.pump();

    const QString adresse = v.tilstand().program.adresse;
    if (AvvisIkkeProgram(v, adresse)) return;
    // A queue's episode named by its identifier: the programme API's documents
    // hold everything, and its page may redirect or be gone.
    if (!v.tilstand().koNavn.isEmpty() && ErKatalogEpisode(adresse)) {
        v.LoggLinje(QStringLiteral("Henter episoden rett fra programgrensesnittet..."));
        Program& p = v.tilstand().program;
        p.Sekunder = 0;
        if (!DagensSteg(v, k)) return;
        AvgrensKapitler(StegFra(v), p.KapFilnavn, p.Sekunder);
        if (StromSteg(v, k) == StromUtfall::Podkast) PodkastAvslutning(v);
        return;
    }
    k.SideTekst = HentSide(v, adresse, QString(), true);
    if (k.SideTekst.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! Greide ikke å laste ned siden."));
        v.settUrl(QString());
        return;
    }
    if (debug)
        DebugLagre(v, k.SideTekst, QStringLiteral("debug-html.txt"),
                   QStringLiteral("Debug: Lagrer HTML fra nettsiden til "));
    v.LoggLinje(QStringLiteral("Fikk noe HTML, leter etter media..."));

    TittelSteg(v, k);
    k.MediaLenke.clear();
    Program& p = v.tilstand().program;
    if (adresse.contains(QStringLiteral("/podkast/"))) PodkastSteg(v, k);
    if (ErAssetAdresse(adresse)) AssetSteg(v, k);
    if (k.MediaLenke.isEmpty()) ProgramDokumentSteg(v, k);
    if (k.SideTekst.contains("data-subtitlesurl") || k.SideTekst.contains("/programsubtitles/"))
        UndertekstSide(StegFra(v), k.SideTekst, k.Tittel, p.SrtFilnavn);
    p.KapFilnavn = KapittelSteg(StegFra(v), k.SideTekst, k.ProgramDokument, k.Tittel);
    p.Sekunder = 0;
    p.Sekunder = VarighetSteg(v, v.valg(Valg::Debug), k.SideTekst);
    if (!k.MediaLenke.contains("http")) AvspillingSteg(v, k);
    // Today's documents, where the stages above found no media address.
    if (!k.MediaLenke.startsWith("http") && !DagensSteg(v, k)) return;
    // The chapters against the length, now that every source of both has run.
    AvgrensKapitler(StegFra(v), p.KapFilnavn, p.Sekunder);
    if (StromSteg(v, k) == StromUtfall::Podkast) PodkastAvslutning(v);
}

} // namespace

void LabeledEditUrlChange(Vindu& v) {
    const QString adresse = v.url();
    if (adresse.isEmpty() || !v.urlAktiv()) return;

    Tilstand& t = v.tilstand();
    // A series, season or podcast: its episodes, one programme at a time.
    if (t.koNavn.isEmpty() && KjorSerieAdresse(v, adresse)) return;
    t.SisteUrl = adresse;
    const bool fraKommandolinje = UrlFraKommandolinjen(v);
    // The stream list stays on show until the page has been fetched.
    Program& p = t.program;
    p.adresse = adresse;
    p.tittel.clear();
    p.BildeFilnavn.clear();
    p.SrtFilnavn.clear();
    p.VttFilnavn.clear();
    p.KapFilnavn.clear();
    p.UndertekstSprak.clear();
    p.undertekstspor.clear();
    Kjoring k;

    v.settUrlTimer(false);
    v.settSlippmal(false);
    v.tilForgrunn();
    v.pump();

    QString feil;
    const QString mappe = SkrivetestFeiler(v);
    if (!mappe.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! Manger skrivetilgang til katalogen ") + mappe, true);
    } else {
        // Documents fetched ahead live as long as the run that may ask for them.
        Forhandshenting forhand(v);
        k.forhand = &forhand;
        // An error no stage handles (a number that cannot be read, a file that
        // cannot be created) stops the run; the window is given back first.
        try {
            Analyser(v, k);
        } catch (const std::exception& e) {
            feil = QString::fromUtf8(e.what());
        } catch (...) {
            feil = QStringLiteral("Ukjent feil under analysen.");
        }
        k.forhand = nullptr;
        if (!feil.isEmpty()) v.LoggLinje(QStringLiteral("Feil! ") + feil, true);
    }

    Sluttsteg(v);
    if (!feil.isEmpty()) v.visMelding(feil);
    // A scripted run whose analysis came to nothing has no one to wait for.
    if (fraKommandolinje && !v.avslutningBedt() && !v.harSkjerm() && !JobbKjorer(v) &&
        t.program.strommer.isEmpty()) {
        v.LoggLinje(
            QStringLiteral("Feil! Analysen av adressen fra kommandolinjen ga ingen nedlasting, avslutter."));
        v.skrivLoggVedSlutt();
        v.avslutt(1);
    }
}

} // namespace vmt
