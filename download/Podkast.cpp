#include "download/Podkast.h"

#include "download/Etterbehandling.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Kontroll.h"
#include "download/Lydmeta.h"
#include "download/Plass.h"
#include "download/RaskNedlasting.h"
#include "download/Vakt.h"
#include "platform/Prosess.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>

namespace vmt {

namespace {

void visFremdrift(Jobb& j, qint64 mb) {
    j.settFremdriftMax(int(mb));
    j.settFremdriftHint(ForventetTekst(mb));
    j.settFremdrift(0);
    j.visFremdrift(true);
    j.settFremdriftTimer(true);
    j.rapport.pump();
}

void skjulFremdrift(Jobb& j) {
    j.visFremdrift(false);
    j.settFremdriftTimer(false);
}

} // namespace

void PodkastNedlasting(Jobb& j, const QString& adresse, const QString& navn) {
    const QString mp3 = j.tempFil(QStringLiteral("temp-audio.mp3"));
    j.NedlastFilnavn = mp3;
    j.logg(QStringLiteral("Fant podcast .mp3, laster ned..."));
    j.UtFilnavn = mp3;
    j.BitsPerSek = 160000;
    const qint64 byte = RundJevn(double(j.BitsPerSek) * 1.02 * double(j.program.Sekunder) / 8.0);
    visFremdrift(j, RundJevn(double(byte) / MB));
    j.ventetByte = byte;
    AdvarOmPlass(j.rapport, j.oppsett.ut, j.oppsett.temp, byte);

    // Straight to the file: an episode can be far larger than memory should
    // hold. A stop handled while the line above let the events run found no
    // transfer to end: the episode is then not asked for.
    if (!j.avbrutt) {
        settFilfart(BytePerSek(j.oppsett.maksBandbredde));
        HentSide(j.rapport, adresse, j.program.adresse, false, mp3, Mottak::BareFil);
        settFilfart(0);
    }
    if (j.avbrutt) {
        // The window closed while the file was arriving: it is no longer wanted.
        if (!j.beholdFiler()) QFile::remove(mp3);
        return;
    }
    skjulFremdrift(j);
    j.visStorrelseTekst(false);
    j.rapport.pump();

    j.ReplayValg = Biter();
    if (j.valg(Valg::ReplayGain)) {
        j.rapport.pump();
        ReplayGainMaling(j, mp3);
        if (j.avbrutt) return;
    }

    QString sluttfil = Sluttfil(j.utMappe(), navn, QStringLiteral(".mp3"), false);
    // Written under a name of its own until it is checked.
    const QString uferdig = RyddetUferdigNavn(j.utMappe(), navn, QStringLiteral(".mp3"), false);
    j.UtFilnavn = uferdig;
    // The final MP3 is written with or without a cover.
    const bool medBilde = !j.program.BildeFilnavn.isEmpty() && QFileInfo::exists(j.program.BildeFilnavn);
    const Kommando kommando = PodkastKommando(
        j.oppsett.ffmpeg, mp3, medBilde ? j.program.BildeFilnavn : QString(), j.ReplayValg, uferdig);
    visFremdrift(j, RundJevn(double(FilStorrelse(mp3)) / MB));
    if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + kommando.tekst());
    j.logg(medBilde ? QStringLiteral("Legger til cover via ffmpeg.exe...")
                    : QStringLiteral("Lagrer podcast via ffmpeg.exe..."));
    j.sluttfilUnderArbeid = uferdig;
    const ProsessUtfall u = KjorMedVakt(j, kommando);
    if (j.avbrutt) return;
    skjulFremdrift(j);
    if (StegFeilet(u))
        j.logg(QStringLiteral("Feil! ") + QFileInfo(kommando.program()).fileName() +
               QStringLiteral(" feilet: ") + u.grunn());

    bool laget = !StegFeilet(u) && SluttfilLaget(uferdig);
    if (laget) SkrivMerker(j, uferdig, false);
    if (laget) {
        // The episode as it came is the measure of the saved one.
        const QString ffprobe = FfprobeSti(j.oppsett.ffmpeg);
        if (QFileInfo(ffprobe).isFile())
            j.forventetSek = std::max(0.0, LesMedieinnhold(j.rapport, ffprobe, mp3).sekunder);
        laget = ErHel(j, uferdig, false, 1, 0);
        if (j.avbrutt) return;
    }
    j.sluttfilUnderArbeid.clear();
    laget = laget && GiSluttnavn(j, uferdig, sluttfil, j.overskriv);
    j.UtFilnavn = sluttfil;

    if (laget) {
        SkrivBibliotek(j, j.UtFilnavn);
        j.logg(QStringLiteral("Nedlasting og remuxing fullført - ") + j.UtFilnavn +
               QStringLiteral(" opprettet"));
        j.ferdigFil = j.UtFilnavn;
        // The episode as it came is in the checked file now.
        SlettMedMindreBeholdt(j, mp3);
    } else {
        BeholdEtterFeil(j, uferdig, {});
        j.logg(QStringLiteral("Feil! Filen ") + j.UtFilnavn + QStringLiteral(" ble ikke opprettet!"), true);
        if (QFileInfo::exists(mp3))
            j.logg(QStringLiteral("Info: Episoden ligger i den midlertidige filen ") + mp3);
        // A file of that name from before is not this run's result.
        j.UtFilnavn.clear();
    }
    j.slutt = Jobbslutt::Ferdig;
    j.lyktes = laget;
}

} // namespace vmt
