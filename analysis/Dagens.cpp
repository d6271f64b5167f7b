/*
 * Today's routes pick the service's reader by address: SVT first, then VG and Aftenposten, then
 * the broadcaster's own domains. They reject any media address that is not http or https, and copy
 * what the documents give into the run: title, cover, subtitles, chapters, length, other versions
 * and finally k.MediaLenke. Prefetches of the cover, subtitles and playlists are started before
 * the downloads that use them. The same file also turns away addresses of live channels and
 * podcast RSS feeds, which hold no programme to save.
 */
#include "analysis/Dagens.h"

#include "analysis/AndreTjenester.h"
#include "analysis/DagensSvt.h"
#include "analysis/DagensVg.h"
#include "analysis/DagensVmt.h"
#include "analysis/Kjoring.h"
#include "analysis/Omslag.h"
#include "analysis/Spor.h"
#include "analysis/Strommer.h"
#include "analysis/Tittel.h"
#include "chapters/Kapitler.h"
#include "chapters/Tid.h"
#include "chapters/Varighet.h"
#include "platform/Fjerning.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

namespace vmt {

namespace {

// Chapter and cover sources of today's documents, after the numbered ones.
constexpr int DagensKilde = 7;

// An address that no route claims gets a default DagensProgram whose gjelder is false, so
// DagensSteg leaves the run untouched. The empty-host check keeps an unset endpoint from matching
// every address containing "/".
DagensProgram KjorRute(const Kjoring& k) {
    const Endepunkter& e = endepunkter();
    const QString adresse = k.program.adresse;
    auto har = [&adresse](const QString& vert) { return !vert.isEmpty() && adresse.contains(vert + u'/'); };
    if (har(e.SvtPlay) || har(e.SvtFlow) || har(e.OppetArkiv))
        return DagensSvt(k.steg(), adresse, k.SideTekst);
    if (ErAssetAdresse(adresse) || har(e.VgtvTv)) return DagensVg(k.steg(), adresse, k.SideTekst);
    if (har(e.Domene) || har(e.BarneDomene)) return DagensVmt(k.steg(), adresse, k.SideTekst, k.forhand);
    return {};
}

// Every offered track is fetched when there are several and no other source
// has filled a slot; the download chooses the default.
bool HenterAlleUndertekster(const Program& program, const DagensProgram& p) {
    return p.alleUndertekster && p.undertekster.size() > 1 && program.VttFilnavn.isEmpty() &&
           program.SrtFilnavn.isEmpty();
}

// The subtitle tracks HentUndertekst asks for.
QList<int> UndertekstValg(const Program& program, const DagensProgram& p) {
    // Gives either every track index or the single index ValgtUndertekst picks, the latter only
    // while no WebVTT file exists yet. For example, three tracks with alleUndertekster and no
    // files give {0,1,2}, while no tracks give an empty list.
    QList<int> valg;
    if (HenterAlleUndertekster(program, p)) {
        for (int i = 0; i < p.undertekster.size(); ++i)
            valg << i;
    } else if (const int valgt = ValgtUndertekst(p.undertekster);
               valgt >= 0 && program.VttFilnavn.isEmpty()) {
        valg << valgt;
    }
    return valg;
}

void HentAlleUndertekster(Kjoring& k, const DagensProgram& p) {
    Program& program = k.program;
    for (int i = 0; i < p.undertekster.size(); ++i) {
        const DagensUndertekst& u = p.undertekster[i];
        // Each track gets its own numbered temporary file, from temp-subs-1.vtt upwards.
        UndertekstSpor spor{k.tempFil(QStringLiteral("temp-subs-%1.vtt").arg(i + 1)),
                            u.type,
                            Iso6392(u.sprak),
                            u.etikett,
                            u.standardPa,
                            u.tvungenNarValgt};
        // A failed track is skipped and the rest are still fetched; only tracks whose file arrived
        // go into undertekstspor.
        if (HentSide(k.rapport, u.adresse, program.adresse, false, spor.VttFilnavn, Mottak::BareFil)
                .isEmpty()) {
            if (k.valg(Valg::Debug))
                k.logg(QStringLiteral("Debug: Nedlasting av subs vtt \"%1\" feilet").arg(u.adresse));
            continue;
        }
        if (k.valg(Valg::Debug)) k.logg(QStringLiteral("Debug: Lagrer subs vtt til ") + spor.VttFilnavn);
        program.undertekstspor << spor;
    }
}

// The WebVTT file, as the programme documents' WebVTT sources fetch it.
void HentUndertekst(Kjoring& k, const DagensProgram& p) {
    if (HenterAlleUndertekster(k.program, p)) {
        HentAlleUndertekster(k, p);
        return;
    }
    const QList<int> valgt = UndertekstValg(k.program, p);
    if (valgt.isEmpty()) return;
    const QString adresse = p.undertekster[valgt.first()].adresse;
    k.program.VttFilnavn = k.tempFil(QStringLiteral("temp-subs.vtt"));
    if (HentSide(k.rapport, adresse, k.program.adresse, false, k.program.VttFilnavn, Mottak::BareFil)
            .isEmpty()) {
        // The name is cleared on failure so that later steps never see a file that was not
        // written; the language below is set only on success.
        k.program.VttFilnavn.clear();
        if (k.valg(Valg::Debug))
            k.logg(QStringLiteral("Debug: Nedlasting av subs vtt \"%1\" feilet").arg(adresse));
        return;
    }
    k.program.UndertekstSprak = p.undertekstSprak;
    if (k.valg(Valg::Debug)) k.logg(QStringLiteral("Debug: Lagrer subs vtt til ") + k.program.VttFilnavn);
}

void LagreKapitler(Kjoring& k, const DagensProgram& p) {
    QList<QPair<QByteArray, QString>> liste;
    for (const DagensKapittel& kap : p.kapitler)
        liste.append({KlokkeTekst(kap.startMs), kap.tittel});
    QString& kapFilnavn = k.program.KapFilnavn;
    // The document's chapters are written only when no earlier stage produced a chapter file.
    if (kapFilnavn.isEmpty()) kapFilnavn = LagreKapittelliste(k.steg(), k.Tittel, liste, DagensKilde);
}

// The cover, the subtitles and the master playlist depend only on the
// documents read so far: they start at once, and the steps below take them
// in their order.
void HentNesteForut(const Kjoring& k, const DagensProgram& p) {
    const Program& program = k.program;
    if (!p.omslag.isEmpty()) k.hentForut(Win1252(TilWin1252(p.omslag)), program.adresse, false);
    // Prefetches the same tracks that UndertekstValg will give HentUndertekst later, so the
    // download below can take the answers that are already under way.
    for (const int i : UndertekstValg(program, p))
        k.hentForut(p.undertekster[i].adresse, program.adresse, false);
    const QByteArray master = TilWin1252(p.master);
    // A podcast link is not prefetched as a playlist.
    if (master.contains("http") && !ErPodkastLenke(master))
        k.hentForut(Win1252(master), program.adresse, true);
    for (const DagensVariant& variant : p.varianter)
        if (variant.master.startsWith(QLatin1String("http")))
            k.hentForut(variant.master, program.adresse, true);
}

} // namespace

QString DirekteKanal(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    // Query and fragment are stripped before matching.
    const QString sti = adresse.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const auto kanal = [&sti](const QString& vert, const char* mappe) -> QString {
        if (vert.isEmpty()) return QString();
        const QString merke = vert + QLatin1String(mappe);
        const qsizetype p = sti.indexOf(merke);
        // The host itself or a name under it ("tv." + the domain), not a longer name.
        if (p < 0 || (p > 0 && sti[p - 1] != QLatin1Char('.') && sti[p - 1] != QLatin1Char('/'))) return {};
        const QString rest = sti.mid(p + merke.size());
        // Rejects paths that only begin with the folder name, such as "/direktefoo".
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/'))) return {};
        const QString navn = rest.section(QLatin1Char('/'), 1, 1);
        // Null means no channel address, and an empty string means a channel address without a
        // name. For example, ".../direkte/nrk1" gives "nrk1".
        return navn.isNull() ? QStringLiteral("") : navn;
    };
    for (const QString& vert : {e.Domene, e.BarneDomene})
        if (QString k = kanal(vert, "/direkte"); !k.isNull()) return k;
    // The broadcaster's domains are tried before SVT's "/kanaler" folder.
    return kanal(e.SvtPlay, "/kanaler");
}

QString PodkastStromNavn(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    const QString sti = adresse.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    // Only a path ending in ".rss", in any case, under a subdomain of the broadcaster's domain
    // counts as a feed. The name is the last segment minus its four-character suffix, so
    // ".../program/navn.rss" gives "navn".
    if (e.Domene.isEmpty() || !sti.endsWith(QLatin1String(".rss"), Qt::CaseInsensitive)) return QString();
    const qsizetype p = sti.indexOf(QLatin1Char('.') + e.Domene + QLatin1Char('/'));
    if (p < 0) return QString();
    const QString fil = sti.section(QLatin1Char('/'), -1);
    return fil.left(fil.size() - 4);
}

// Both rejections log the message, set exit status 1 only for a command-line run and give up the
// address; true tells the caller to stop.
bool AvvisIkkeProgram(Kjoring& k, const QString& adresse) {
    const QString podkast = PodkastStromNavn(adresse);
    if (!podkast.isNull()) {
        k.logg(QStringLiteral("Feil! Adressen er en podkasts RSS-strøm, som ikke lagres herfra. Åpne "
                              "podkastens side, radio.%1/podkast/%2, og kopier adressen derfra.")
                   .arg(endepunkter().Domene, podkast),
               true);
        if (k.kommandolinje) k.avsluttKode = 1;
        k.giOpp();
        return true;
    }
    const QString kanal = DirekteKanal(adresse);
    if (kanal.isNull()) return false;
    // Recording runs from the command line; a programme of the channel is saved from its own page.
    k.logg(QStringLiteral("Feil! Adressen er en direktesendt kanal%1, og en direktesending kan ikke lagres "
                          "som et program. Ta den opp fra kommandolinjen (vmt-strimhent [--minutter N] "
                          "ADRESSE), eller åpne programmet på kanalens programside eller i "
                          "sendeplanen, og kopier adressen derfra.")
               .arg(kanal.isEmpty() ? QString() : QStringLiteral(" (") + kanal + QLatin1Char(')')),
           true);
    if (k.kommandolinje) k.avsluttKode = 1;
    k.giOpp();
    return true;
}

bool DagensSteg(Kjoring& k) {
    DagensProgram p = KjorRute(k);
    if (!p.gjelder) return true;

    // Only web addresses go on to the fetcher and to ffmpeg.
    for (QString* lenke : {&p.master, &p.mp3}) {
        if (lenke->isEmpty() || lenke->startsWith(QLatin1String("http://")) ||
            lenke->startsWith(QLatin1String("https://")))
            continue;
        p.melding = QStringLiteral("Feil! Tjenesten oppga en ugyldig medieadresse: ") + *lenke;
        p.master.clear();
        p.mp3.clear();
    }

    if (p.master.isEmpty() && p.mp3.isEmpty()) {
        // The message may be empty when the route logged the reason itself.
        if (!p.melding.isEmpty()) k.logg(p.melding, true);
        if (k.kommandolinje) k.avsluttKode = 1;
        k.giOpp();
        return false;
    }

    // Started before the title, cover and subtitle steps below, which then take the requests
    // already under way.
    HentNesteForut(k, p);
    if (!p.tittel.isEmpty()) k.Tittel = DagensTittel(k, p.tittel, p.undertittel);
    // Document title and subtitle are stored even when empty, while k.Tittel changes only when the
    // document has a title.
    k.program.dokumenttittel = p.tittel;
    k.program.undertittel = p.undertittel;
    if (!p.omslag.isEmpty()) {
        // The document's picture replaces one taken from the page.
        if (!k.program.BildeFilnavn.isEmpty())
            SlettMedMindreBeholdt(k.rapport, k.beholdFiler(), k.program.BildeFilnavn);
        OmslagNedlasting(k, TilWin1252(p.omslag), DagensKilde);
    }
    HentUndertekst(k, p);
    LagreKapitler(k, p);
    // A length that RimeligLengde does not accept leaves the one the page gave.
    if (const qint64 sekunder = RimeligLengde(k.rapport, p.sekunder); sekunder > 0)
        k.program.Sekunder = sekunder;

    // Only web addresses for the other versions too; a version without one is not offered.
    for (const DagensVariant& variant : p.varianter)
        if (variant.master.startsWith(QLatin1String("http://")) ||
            variant.master.startsWith(QLatin1String("https://")))
            k.Varianter << variant;
    // After the check above, at least one of master and mp3 is set, and the master playlist is
    // preferred.
    if (!p.master.isEmpty()) {
        k.MediaLenke = TilWin1252(p.master);
        k.MasterDirekte = true;
        k.logg(QStringLiteral("Fant master.m3u8 i tjenestens dokumenter"));
    } else {
        k.MediaLenke = TilWin1252(p.mp3);
    }
    if (k.valg(Valg::Debug)) k.logg(QStringLiteral("Debug: Medielenke ") + Win1252(k.MediaLenke));
    return true;
}

} // namespace vmt
