#include "download/Nedlasting.h"

#include "analysis/Spor.h"
#include "analysis/Strommer.h"
#include "download/Etterbehandling.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Ko.h"
#include "download/Kommandoer.h"
#include "download/Plass.h"
#include "download/RaskNedlasting.h"
#include "download/Vakt.h"
#include "platform/Prosess.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"
#include "web/Tekst.h"

#include <QFileInfo>

namespace vmt {

namespace {

void settMaks(Vindu& v, qint64 mb) {
    v.settFremdriftMax(int(mb));
    v.settFremdriftHint(ForventetTekst(mb));
}

// A download that failed for good: what it got stays for another try,
// named in the log, and the job ends without a final file. Nothing more
// when the job was stopped.
void nedlastingFeilet(Vindu& v, Jobb& j) {
    if (j.avbrutt) return;
    Tilstand& t = v.tilstand();
    const QString endelse = j.ErVideo                ? QStringLiteral(".mkv")
                            : v.valg(Valg::RekodAAC) ? QStringLiteral(".mp3")
                                                     : QStringLiteral(".m4a");
    t.UtFilnavn = Sluttfil(t.VideoDir, j.Tittel, endelse, !j.ErVideo);
    BeholdEtterFeil(v, QString(), Kildefiler(j));
    LoggUtfall(v, t.UtFilnavn, false);
    AvsluttJobb(v, j, false, true);
}

// The separate audio rendition, when the stream names one. False when the
// job stopped or the download failed.
bool LastNedLyd(Vindu& v, Jobb& j) {
    j.EkstraInput = Biter();
    if (j.LydLenke.isEmpty()) return true;
    Tilstand& t = v.tilstand();
    j.LydFilnavn = TempFilnavn(v, QStringLiteral("temp-audio.m4a"));
    v.visFremdrift(true);
    v.settFremdrift(0);
    // The video's size over 4048576 is the guess for its audio.
    settMaks(v, FilStorrelse(j.NedlastFilnavn) / 4048576 + 1);
    const Kommando lyd = LydNedlastKommando(v.ffmpegSti(), j.LydLenke, j.LydFilnavn, j.vern);
    t.UtFilnavn = j.LydFilnavn;
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + lyd.tekst());
    v.settFremdriftTimer(true);
    v.LoggLinje(QStringLiteral("Starter nedlasting av KUN AUDIO via ffmpeg.exe..."));
    j.EkstraInput.valg(QStringLiteral("-i")).sitert(j.LydFilnavn);
    return LastNedMedForsok(v, j, lyd, j.LydFilnavn);
}

// The other renditions of the group after the default one (already in
// LydFilnavn). False when the job stopped or one of them failed.
bool HentEkstraLydspor(Vindu& v, Jobb& j, const QVector<Lydspor>& alle) {
    j.lydspor = {RemuxSpor{j.LydFilnavn, alle[0].sprak, alle[0].navn, true}};
    for (int i = 1; i < alle.size(); ++i) {
        const QString fil = TempFilnavn(v, QStringLiteral("temp-audio-%1.m4a").arg(i + 1));
        const Kommando lyd = LydNedlastKommando(v.ffmpegSti(), alle[i].adresse, fil, j.vern);
        v.tilstand().UtFilnavn = fil;
        if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + lyd.tekst());
        v.LoggLinje(QStringLiteral("Starter nedlasting av lydspor %1 (%2) via ffmpeg.exe...")
                        .arg(i + 1)
                        .arg(alle[i].navn));
        const bool ok = LastNedMedForsok(v, j, lyd, fil);
        if (j.avbrutt) return false;
        // A track asked for and not got makes the file incomplete.
        if (!ok) {
            if (QFileInfo::exists(fil)) j.lydspor << RemuxSpor{fil, alle[i].sprak, alle[i].navn, false};
            v.LoggLinje(QStringLiteral("Feil! Greide ikke å laste ned lydsporet ") + alle[i].navn, true);
            return false;
        }
        j.lydspor << RemuxSpor{fil, alle[i].sprak, alle[i].navn, false};
    }
    return true;
}

} // namespace

void Button6Click(Vindu& v) {
    v.tilstand().avbruttAvBruker = false;
    LastNed(v, v.tilstand().program, v.valgtStrom(), v.tittel());
    if (v.tilstand().avbruttAvBruker && !v.lukkes()) AvsluttAvbruttJobb(v);
}

void AvsluttAvbruttJobb(Vindu& v) {
    // The job stopped where it stood; the window comes back as after any job.
    v.tilstand().avbruttAvBruker = false;
    v.LoggLinje(QStringLiteral("Nedlastingen ble avbrutt."), true);
    AvsluttJobbUtenFil(v);
}

void AvbrytNedlasting(Vindu& v) {
    // A running queue stops after the episode at hand, also between jobs.
    AvbrytKo(v);
    if (!JobbKjorer(v)) return;
    v.tilstand().avbruttAvBruker = true;
    AvbrytJobb(v);
}

void LastNed(Vindu& v, const Program& p, int valgt, const QString& tittel) {
    // No stream to take, or a job already running: the press is ignored.
    if (JobbKjorer(v) || valgt < 0 || valgt >= p.strommer.size()) return;
    // Without ffmpeg every step would fail at once; the start-up message says what to mend.
    if (!QFileInfo(v.ffmpegSti()).isFile()) {
        v.LoggLinje(QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"), true);
        if (UrlFraKommandolinjen(v)) v.avslutt(1);
        return;
    }

    Tilstand& t = v.tilstand();
    Jobb j;
    j.program = p;
    j.Tittel = tittel;
    // A queue's episode replaces its own file that was not whole, as the queue said.
    j.overskriv = v.valg(Valg::OverskrivFiler) || !t.koNavn.isEmpty();
    const StromOppforing& strom = p.strommer[valgt];
    AktivJobb aktiv(v, j);
    LasVindu(v);
    j.MetaFilnavn.clear();
    v.settFremdrift(0);
    v.visFremdrift(true);

    bool ok = false;
    t.BitsPerSek = LesBitsPerSek(strom.tekst, &ok);
    if (!ok) {
        t.BitsPerSek = 0;
        v.LoggLinje(QStringLiteral(
            "Info: Fant ingen gyldig BANDWIDTH for valgt stream, kan ikke anslå filstørrelsen"));
    }
    if (j.program.Sekunder == 0) {
        j.program.Sekunder = 5400;
        v.LoggLinje(QStringLiteral("Info: Fant ikke lengde på programmet, gjetter på 90 miunutter"));
    }
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: BitsPerSek=") + QString::number(t.BitsPerSek) +
                    QStringLiteral(", Sekunder=") + QString::number(j.program.Sekunder));

    j.ValgtParam = ValgtParam(strom.tekst);
    j.LydLenke = FinnLydLenke(p.ParamListe, j.ValgtParam);
    const QVector<Lydspor> alleLyd =
        t.spor.alleLydspor ? FinnLydspor(p.ParamListe, j.ValgtParam) : QVector<Lydspor>();
    if (alleLyd.size() > 1) j.LydLenke = alleLyd[0].adresse;
    j.ErVideo = j.ValgtParam.contains(QLatin1String("RESOLUTION="));

    const double faktor = j.ErVideo ? 1.15 : 1.02;
    const qint64 byte = RundJevn(double(t.BitsPerSek) * faktor * double(j.program.Sekunder) / 8.0);
    settMaks(v, RundJevn(double(byte) / MB));
    v.pump();
    AdvarOmPlass(v, t.VideoDir, t.TempDir, byte);

    j.StreamLenke = strom.adresse;
    if (j.StreamLenke.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! Fant ikke url til valgt stream!"), true);
        AvsluttJobb(v, j, false);
        return;
    }
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: Stream ") + j.StreamLenke + QStringLiteral(" valgt"));
    // ffmpeg gets only playlists whose every address has been checked.
    QStringList lister{j.StreamLenke};
    if (alleLyd.size() > 1)
        for (const Lydspor& s : alleLyd)
            lister << s.adresse;
    else if (!j.LydLenke.isEmpty())
        lister << j.LydLenke;
    if (!SjekkKilder(v, j, lister)) return nedlastingFeilet(v, j);
    if (t.raskNedlasting) {
        v.settFremdriftTimer(true);
        RaskNedlasting(v, j, alleLyd);
        return;
    }

    j.NedlastFilnavn =
        TempFilnavn(v, j.ErVideo ? QStringLiteral("temp-video.mkv") : QStringLiteral("temp-audio.m4a"));
    const Kommando nedlast = NedlastKommando(v.ffmpegSti(), j.StreamLenke, v.valg(Valg::FfmpegHack1),
                                             v.valg(Valg::FfmpegHack2), j.NedlastFilnavn, j.vern);
    t.UtFilnavn = j.NedlastFilnavn;
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + nedlast.tekst());
    v.LoggLinje(j.LydLenke.isEmpty() ? QStringLiteral("Starter nedlasting via ffmpeg.exe...")
                                     : QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe..."));
    v.settFremdriftTimer(true);
    if (!LastNedMedForsok(v, j, nedlast, j.NedlastFilnavn) || !LastNedLyd(v, j) ||
        (!j.LydLenke.isEmpty() && alleLyd.size() > 1 && !HentEkstraLydspor(v, j, alleLyd)))
        return nedlastingFeilet(v, j);

    t.UtFilnavn.clear();
    v.visFremdrift(true);
    v.settFremdrift(0);
    settMaks(v, FilStorrelse(j.NedlastFilnavn) / MB + 1);
    v.pump();

    Etterbehandling(v, j);
}

} // namespace vmt
