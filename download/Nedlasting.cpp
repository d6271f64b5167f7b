#include "download/Nedlasting.h"

#include "analysis/Spor.h"
#include "analysis/Strommer.h"
#include "download/Etterbehandling.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Plass.h"
#include "download/RaskNedlasting.h"
#include "download/Vakt.h"
#include "platform/Prosess.h"
#include "web/Attributter.h"
#include "web/Tekst.h"

#include <QFileInfo>

namespace vmt {

namespace {

void settMaks(Jobb& j, qint64 mb) {
    j.settFremdriftMax(int(mb));
    j.settFremdriftHint(ForventetTekst(mb));
}

// A download that failed for good: what it got stays for another try,
// named in the log, and the job ends without a final file. Nothing more
// when the job was stopped.
void nedlastingFeilet(Jobb& j) {
    if (j.avbrutt) return;
    const QString endelse = j.ErVideo                ? QStringLiteral(".mkv")
                            : j.valg(Valg::RekodAAC) ? QStringLiteral(".mp3")
                                                     : QStringLiteral(".m4a");
    j.UtFilnavn = Sluttfil(j.utMappe(), j.Tittel, endelse, !j.ErVideo);
    BeholdEtterFeil(j, QString(), Kildefiler(j));
    LoggUtfall(j, j.UtFilnavn, false);
    AvsluttJobb(j, false, true);
}

// The separate audio rendition, when the stream names one. False when the
// job stopped or the download failed.
bool LastNedLyd(Jobb& j) {
    j.EkstraInput = Biter();
    if (j.LydLenke.isEmpty()) return true;
    j.LydFilnavn = j.tempFil(QStringLiteral("temp-audio.m4a"));
    j.visFremdrift(true);
    j.settFremdrift(0);
    // The video's size over 4048576 is the guess for its audio.
    settMaks(j, FilStorrelse(j.NedlastFilnavn) / 4048576 + 1);
    const Kommando lyd = LydNedlastKommando(j.oppsett.ffmpeg, j.LydLenke, j.LydFilnavn, j.vern);
    j.UtFilnavn = j.LydFilnavn;
    if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + lyd.tekst());
    j.settFremdriftTimer(true);
    j.logg(QStringLiteral("Starter nedlasting av KUN AUDIO via ffmpeg.exe..."));
    j.EkstraInput.valg(QStringLiteral("-i")).sitert(j.LydFilnavn);
    return LastNedMedForsok(j, lyd, j.LydFilnavn);
}

// The other renditions of the group after the default one (already in
// LydFilnavn). False when the job stopped or one of them failed.
bool HentEkstraLydspor(Jobb& j, const QVector<Lydspor>& alle) {
    j.lydspor = {RemuxSpor{j.LydFilnavn, alle[0].sprak, alle[0].navn, true}};
    for (int i = 1; i < alle.size(); ++i) {
        const QString fil = j.tempFil(QStringLiteral("temp-audio-%1.m4a").arg(i + 1));
        const Kommando lyd = LydNedlastKommando(j.oppsett.ffmpeg, alle[i].adresse, fil, j.vern);
        j.UtFilnavn = fil;
        if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + lyd.tekst());
        j.logg(QStringLiteral("Starter nedlasting av lydspor %1 (%2) via ffmpeg.exe...")
                   .arg(i + 1)
                   .arg(alle[i].navn));
        const bool ok = LastNedMedForsok(j, lyd, fil);
        if (j.avbrutt) return false;
        // A track asked for and not got makes the file incomplete.
        if (!ok) {
            if (QFileInfo::exists(fil)) j.lydspor << RemuxSpor{fil, alle[i].sprak, alle[i].navn, false};
            j.logg(QStringLiteral("Feil! Greide ikke å laste ned lydsporet ") + alle[i].navn, true);
            return false;
        }
        j.lydspor << RemuxSpor{fil, alle[i].sprak, alle[i].navn, false};
    }
    return true;
}

} // namespace

qint64 VentetByte(const QString& valgtParam, qint64 bitsPerSek, double sekunder, qint64 anslag) {
    // The average rate where the playlist gives it; the peak rate otherwise,
    // which is near enough and never below.
    const qint64 snitt = Attributt(valgtParam, QStringLiteral("AVERAGE-BANDWIDTH")).toLongLong();
    const qint64 bps = snitt > 0 ? snitt : bitsPerSek;
    if (bps <= 0 || sekunder <= 0) return anslag;
    return RundJevn(double(bps) * sekunder / 8.0);
}

bool FfmpegFinnes(Rapport& r, const Oppsett& o) {
    if (QFileInfo(o.ffmpeg).isFile()) return true;
    r.LoggLinje(QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"), true);
    return false;
}

void LastNed(Jobb& j, const Program& p, int valgt, const QString& tittel) {
    j.program = p;
    j.Tittel = tittel;
    const StromOppforing& strom = p.strommer[valgt];
    j.MetaFilnavn.clear();
    j.settFremdrift(0);
    j.visFremdrift(true);

    bool ok = false;
    j.BitsPerSek = LesBitsPerSek(strom.tekst, &ok);
    if (!ok) {
        j.BitsPerSek = 0;
        j.logg(QStringLiteral(
            "Info: Fant ingen gyldig BANDWIDTH for valgt stream, kan ikke anslå filstørrelsen"));
    }
    if (j.program.Sekunder == 0) {
        j.program.Sekunder = 5400;
        j.logg(QStringLiteral("Info: Fant ikke lengde på programmet, gjetter på 90 miunutter"));
    }
    if (j.valg(Valg::Debug))
        j.logg(QStringLiteral("Debug: BitsPerSek=") + QString::number(j.BitsPerSek) +
               QStringLiteral(", Sekunder=") + QString::number(j.program.Sekunder));

    j.ValgtParam = ValgtParam(strom.tekst);
    j.ErVideo = j.ValgtParam.contains(QLatin1String("RESOLUTION="));
    // An audio-only stream is itself the audio: its group's rendition is the
    // same sound (mostly the same playlist) and is not fetched a second time.
    const QString gruppeLyd = FinnLydLenke(p.ParamListe, j.ValgtParam);
    const bool lydgruppe = !gruppeLyd.isEmpty();
    j.LydLenke = j.ErVideo ? gruppeLyd : QString();
    const QVector<Lydspor> alleLyd = j.ErVideo && j.oppsett.spor.alleLydspor
                                         ? FinnLydspor(p.ParamListe, j.ValgtParam)
                                         : QVector<Lydspor>();
    if (alleLyd.size() > 1) j.LydLenke = alleLyd[0].adresse;

    const double faktor = j.ErVideo ? 1.15 : 1.02;
    const qint64 byte = RundJevn(double(j.BitsPerSek) * faktor * double(j.program.Sekunder) / 8.0);
    settMaks(j, RundJevn(double(byte) / MB));
    j.ventetByte = byte;
    j.rapport.pump();
    AdvarOmPlass(j.rapport, j.oppsett.ut, j.oppsett.temp, byte);

    j.StreamLenke = strom.adresse;
    if (j.StreamLenke.isEmpty()) {
        j.logg(QStringLiteral("Feil! Fant ikke url til valgt stream!"), true);
        AvsluttJobb(j, false);
        return;
    }
    if (j.valg(Valg::Debug))
        j.logg(QStringLiteral("Debug: Stream ") + j.StreamLenke + QStringLiteral(" valgt"));
    // ffmpeg gets only playlists whose every address has been checked.
    QStringList lister{j.StreamLenke};
    if (alleLyd.size() > 1)
        for (const Lydspor& s : alleLyd)
            lister << s.adresse;
    else if (!j.LydLenke.isEmpty())
        lister << j.LydLenke;
    if (!SjekkKilder(j, lister)) return nedlastingFeilet(j);
    j.ventetByte = VentetByte(j.ValgtParam, j.BitsPerSek,
                              j.forventetSek > 0 ? j.forventetSek : double(j.program.Sekunder), byte);
    if (j.oppsett.raskNedlasting) {
        j.settFremdriftTimer(true);
        RaskNedlasting(j, alleLyd);
        return;
    }

    j.NedlastFilnavn =
        j.tempFil(j.ErVideo ? QStringLiteral("temp-video.mkv") : QStringLiteral("temp-audio.m4a"));
    const Kommando nedlast = NedlastKommando(j.oppsett.ffmpeg, j.StreamLenke, j.valg(Valg::FfmpegHack1),
                                             j.valg(Valg::FfmpegHack2), j.NedlastFilnavn, j.vern);
    j.UtFilnavn = j.NedlastFilnavn;
    if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + nedlast.tekst());
    // An audio-only stream that names an audio group says it fetches audio alone.
    j.logg(!j.LydLenke.isEmpty() ? QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe...")
           : lydgruppe           ? QStringLiteral("Starter nedlasting av KUN AUDIO via ffmpeg.exe...")
                                 : QStringLiteral("Starter nedlasting via ffmpeg.exe..."));
    j.settFremdriftTimer(true);
    if (!LastNedMedForsok(j, nedlast, j.NedlastFilnavn) || !LastNedLyd(j) ||
        (!j.LydLenke.isEmpty() && alleLyd.size() > 1 && !HentEkstraLydspor(j, alleLyd)))
        return nedlastingFeilet(j);

    j.UtFilnavn.clear();
    j.visFremdrift(true);
    j.settFremdrift(0);
    settMaks(j, FilStorrelse(j.NedlastFilnavn) / MB + 1);
    j.rapport.pump();

    Etterbehandling(j);
}

} // namespace vmt
