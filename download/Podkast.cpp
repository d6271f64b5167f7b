#include "download/Podkast.h"

#include "analysis/Kjoring.h"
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
#include "shell/Vindu.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>

namespace vmt {

namespace {

void visFremdrift(Vindu& v, qint64 mb) {
    v.settFremdriftMax(int(mb));
    v.settFremdriftHint(ForventetTekst(mb));
    v.settFremdrift(0);
    v.visFremdrift(true);
    v.settFremdriftTimer(true);
    v.settOpptatt(true);
    v.pump();
}

void skjulFremdrift(Vindu& v) {
    v.visFremdrift(false);
    v.settFremdriftTimer(false);
}

} // namespace

QByteArray PodkastManifestAdresse(const QByteArray& mediaLenke) {
    const QByteArray id = mediaLenke.mid(mediaLenke.lastIndexOf('/') + 1);
    return TilWin1252(endepunkter().ProgramApi) + "/playback/manifest/podcast/" + id +
           "?eea-portability=true";
}

void PodkastManifest(Vindu& v, Kjoring& k) {
    k.MediaLenke = PodkastManifestAdresse(k.MediaLenke);
    const QString manifestFil = TempFilnavn(v, QStringLiteral("podcast-manifest.txt"));
    const QByteArray manifest =
        HentSide(v, Win1252(k.MediaLenke), v.tilstand().program.adresse, false, manifestFil);
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Lagrer podcast manifest til ") + manifestFil);

    // The address is found whatever the letter case of its ".mp3" (ASCII
    // lower-casing keeps every position).
    const qsizetype p = manifest.toLower().indexOf(".mp3\",");
    if (p < 0) return;
    const QByteArray forran = manifest.left(p + 4);
    k.MediaLenke = forran.mid(forran.lastIndexOf('"') + 1);
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: Fant podcast .mp3 fil som ") + Win1252(k.MediaLenke));
}

void PodkastNedlasting(Vindu& v, Kjoring& k) {
    if (JobbKjorer(v)) return;
    Tilstand& t = v.tilstand();
    Jobb j;
    j.program = t.program;
    // A queue's episode replaces its own file that was not whole, as the queue said.
    j.overskriv = v.valg(Valg::OverskrivFiler) || !t.koNavn.isEmpty();
    AktivJobb aktiv(v, j);

    v.settStartAktiv(false);
    LasVindu(v);
    v.settTittel(k.Tittel);

    const QString mp3 = TempFilnavn(v, QStringLiteral("temp-audio.mp3"));
    j.NedlastFilnavn = mp3;
    v.LoggLinje(QStringLiteral("Fant podcast .mp3, laster ned..."));
    t.UtFilnavn = mp3;
    t.BitsPerSek = 160000;
    const qint64 byte = RundJevn(double(t.BitsPerSek) * 1.02 * double(t.program.Sekunder) / 8.0);
    visFremdrift(v, RundJevn(double(byte) / MB));
    AdvarOmPlass(v, t.VideoDir, t.TempDir, byte);

    // Straight to the file: an episode can be far larger than memory should
    // hold. A stop handled while the line above let the events run found no
    // transfer to end: the episode is then not asked for.
    if (!j.avbrutt)
        HentSide(v, Win1252(k.MediaLenke), v.tilstand().program.adresse, false, mp3, Mottak::BareFil);
    if (j.avbrutt) {
        // The window closed while the file was arriving: it is no longer wanted.
        if (!BeholdFiler(v)) QFile::remove(mp3);
        return;
    }
    skjulFremdrift(v);
    v.visStorrelseTekst(false);
    v.pump();

    j.ReplayValg = Biter();
    if (v.valg(Valg::ReplayGain)) {
        v.settOpptatt(true);
        v.pump();
        ReplayGainMaling(v, j, mp3);
        if (j.avbrutt) return;
    }

    const QString navn = t.koNavn.isEmpty() ? v.tittel() : t.koNavn;
    QString sluttfil = Sluttfil(t.VideoDir, navn, QStringLiteral(".mp3"), false);
    // Written under a name of its own until it is checked.
    const QString uferdig = RyddetUferdigNavn(t.VideoDir, navn, QStringLiteral(".mp3"), false);
    t.UtFilnavn = uferdig;
    // The final MP3 is written with or without a cover.
    const bool medBilde = !t.program.BildeFilnavn.isEmpty() && QFileInfo::exists(t.program.BildeFilnavn);
    const Kommando kommando = PodkastKommando(
        v.ffmpegSti(), mp3, medBilde ? t.program.BildeFilnavn : QString(), j.ReplayValg, uferdig);
    visFremdrift(v, RundJevn(double(FilStorrelse(mp3)) / MB));
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + kommando.tekst());
    v.LoggLinje(medBilde ? QStringLiteral("Legger til cover via ffmpeg.exe...")
                         : QStringLiteral("Lagrer podcast via ffmpeg.exe..."));
    j.sluttfilUnderArbeid = uferdig;
    const ProsessUtfall u = KjorMedVakt(v, kommando);
    if (j.avbrutt) return;
    skjulFremdrift(v);
    if (StegFeilet(u))
        v.LoggLinje(QStringLiteral("Feil! ") + QFileInfo(kommando.program()).fileName() +
                    QStringLiteral(" feilet: ") + u.grunn());

    bool laget = !StegFeilet(u) && SluttfilLaget(uferdig);
    if (laget) {
        // The episode as it came is the measure of the saved one.
        const QString ffprobe = FfprobeSti(v.ffmpegSti());
        if (QFileInfo(ffprobe).isFile())
            j.forventetSek = std::max(0.0, LesMedieinnhold(v, ffprobe, mp3).sekunder);
        laget = ErHel(v, j, uferdig, false, 1, 0);
        if (j.avbrutt) return;
    }
    j.sluttfilUnderArbeid.clear();
    laget = laget && GiSluttnavn(v, uferdig, sluttfil, j.overskriv);
    t.UtFilnavn = sluttfil;

    if (laget) {
        v.LoggLinje(QStringLiteral("Nedlasting og remuxing fullført - ") + t.UtFilnavn +
                    QStringLiteral(" opprettet"));
        if (v.valg(Valg::VisNedlastet)) v.visIFilbehandler(t.UtFilnavn);
        v.varsleFerdig(t.UtFilnavn);
    } else {
        BeholdEtterFeil(v, uferdig, {});
        v.LoggLinje(QStringLiteral("Feil! Filen ") + t.UtFilnavn + QStringLiteral(" ble ikke opprettet!"),
                    true);
        if (QFileInfo::exists(mp3))
            v.LoggLinje(QStringLiteral("Info: Episoden ligger i den midlertidige filen ") + mp3);
        // A file of that name from before is not this run's result.
        t.UtFilnavn.clear();
    }
}

} // namespace vmt
