#include "download/RaskNedlasting.h"

#include "analysis/Spor.h"
#include "download/Etterbehandling.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Lydmeta.h"
#include "download/Segmenthenting.h"
#include "download/Sluttnavn.h"
#include "download/Vakt.h"
#include "shell/Vindu.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vmt {

Biter RaskInnValg() {
    // Each input's reader runs ahead of the muxer: with the default queue of
    // eight packets the muxer keeps waiting on whichever input it needs next
    // (a pass of both playlists takes twice as long). 512 packets are as fast
    // as 4096 and hold at most some 20 s of 1080p video. ffmpeg's persistent
    // and parallel HTTP connections are on by default for HTTP/1.1 servers;
    // turning them off or forcing them changed nothing measurable.
    Biter b;
    b.valg(QStringLiteral("-thread_queue_size 512"));
    return b;
}

QString UferdigNavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    return Sluttnavn(mappe, tittel, QStringLiteral(".ufullstendig") + endelse, lyd);
}

QString RyddetUferdigNavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    const QString uferdig = UferdigNavn(mappe, tittel, endelse, lyd);
    if (QFileInfo::exists(uferdig)) QFile::remove(uferdig);
    return uferdig;
}

bool GiEndeligNavn(const QString& uferdig, const QString& sluttfil) {
    // rename() replaces the target in one step, as "-y" overwrote it before.
    return std::rename(QFile::encodeName(uferdig).constData(), QFile::encodeName(sluttfil).constData()) == 0;
}

namespace {

// The pass and its judgement: ended by itself with status 0, no write error
// and no lost segment in its output, a file with content; tried again when
// it fell short.
bool kjorPass(Vindu& v, Jobb& j, const Kommando& k, const QString& uferdig) {
    v.tilstand().UtFilnavn = uferdig;
    v.settFremdriftTimer(true);
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + k.tekst());
    j.sluttfilUnderArbeid = uferdig;
    const bool ok = LastNedMedForsok(v, j, k, uferdig);
    j.sluttfilUnderArbeid.clear();
    return ok && !j.avbrutt;
}

// After a failed pass: the unfinished file goes, the files the pass read
// stay for another try, named in the log; a command-line run ends with 1.
void passFeilet(Vindu& v, Jobb& j, const QString& uferdig, const QString& sluttfil) {
    v.tilstand().UtFilnavn = sluttfil;
    BeholdEtterFeil(v, uferdig, Kildefiler(j));
    LoggUtfall(v, sluttfil, false);
    AvsluttJobb(v, j, false, true);
}

// The finished file under its final name, then the common end.
void fullfor(Vindu& v, Jobb& j, const QString& uferdig, const QString& sluttfil) {
    Tilstand& t = v.tilstand();
    t.UtFilnavn = sluttfil;
    if (!GiSluttnavn(v, uferdig, sluttfil)) {
        AvsluttJobb(v, j, false, true);
        return;
    }
    LoggUtfall(v, sluttfil, true);
    AvsluttJobb(v, j, true);
}

void stoppet(const QString& uferdig) {
    // The window closed or the user stopped the job between two steps.
    if (QFileInfo::exists(uferdig)) QFile::remove(uferdig);
}

// The segments of the playlists fetched by the program into a folder of the
// programme's own in the temporary folder, the window showing segments,
// bytes and speed; each input address then names its local playlist, and
// the pass reads local files only. False when the job stopped or a segment
// could not be fetched; what was fetched stays for the next try.
bool hentSegmenter(Vindu& v, Jobb& j, const QVector<QString*>& innganger, Biter& innValg, Nettvern& vern,
                   std::unique_ptr<Segmenthenting>& h) {
    Tilstand& t = v.tilstand();
    Segmentvalg s;
    s.tempDir = t.TempDir;
    s.httpTillatt = j.vern.http;
    s.samtidige = t.samtidigeNedlastinger;
    s.stopp = [&j] { return j.avbrutt; };
    s.fremdrift = [&v](const Segmentfremdrift& f) {
        v.settFremdriftMax(std::max(f.totalt, 1));
        v.settFremdrift(f.ferdige);
        v.settStorrelseTekst(StorrelseTekst(f.byte) +
                             QStringLiteral(", %1 av %2 segmenter, %3 MB/s")
                                 .arg(f.ferdige)
                                 .arg(f.totalt)
                                 .arg(QLocale::system().toString(f.bytePerSek / MB, 'f', 1)));
        v.visStorrelseTekst(true);
    };
    QVector<Spilleliste> lister;
    for (const QString* a : innganger)
        if (!a->isEmpty()) lister << Spilleliste{*a, j.listetekster.value(*a)};
    h = std::make_unique<Segmenthenting>(v, s);
    // The watchdog watches a growing file; the fetch watches each transfer itself.
    t.UtFilnavn.clear();
    v.settFremdriftTimer(false);
    v.LoggLinje(
        QStringLiteral("Henter segmentene, %1 samtidige nedlastinger...").arg(GyldigSamtidige(s.samtidige)));
    if (!h->hent(lister)) {
        if (!h->mappe().isEmpty() && QFileInfo::exists(h->mappe()))
            v.LoggLinje(QStringLiteral("Info: Segmentene som er hentet, ligger i ") + h->mappe() +
                        QStringLiteral(" til neste forsøk"));
        return false;
    }
    v.LoggLinje(QStringLiteral("Segmentene er hentet: ") + Fartslinje(h->nyeByte(), h->millisekunder()));
    for (QString* a : innganger)
        if (!a->isEmpty()) *a = h->lokal(*a);
    innValg = RaskInnValg();
    innValg.valg(QStringLiteral("-protocol_whitelist file"));
    vern = Nettvern{};
    return true;
}

// The folder goes once the file made from it is checked.
void fjernSegmenter(Vindu& v, Segmenthenting& h) {
    if (!h.fjern()) v.LoggLinje(QStringLiteral("Info: Greide ikke å fjerne mappen ") + h.mappe());
}

void raskVideo(Vindu& v, Jobb& j) {
    Tilstand& t = v.tilstand();
    const QString sluttfil = Sluttfil(t.VideoDir, j.Tittel, QStringLiteral(".mkv"), false);
    const QString uferdig = RyddetUferdigNavn(t.VideoDir, j.Tittel, QStringLiteral(".mkv"), false);
    t.UtFilnavn = uferdig;
    const QVector<RemuxSpor> flereTekster = ForberedUndertekster(v, j);
    if (j.avbrutt) return;

    VideoRemux r = VideoRemuxFor(v, j, flereTekster);
    r.nedlastet = j.StreamLenke;
    r.lyd = j.LydLenke;
    r.utfil = uferdig;
    r.nettInnValg = RaskInnValg();
    r.vern = j.vern;
    // The downloaded rendition came as an MP4 file, whose audio track is
    // marked to play by default; a playlist's is not.
    if (!r.lyd.isEmpty() && r.lydspor.size() <= 1) r.utValg.valg(QStringLiteral("-disposition:a:0 default"));
    std::unique_ptr<Segmenthenting> segmenter;
    QVector<QString*> innganger{&r.nedlastet, &r.lyd};
    for (RemuxSpor& s : r.lydspor)
        innganger << &s.fil;
    if (!hentSegmenter(v, j, innganger, r.nettInnValg, r.vern, segmenter))
        return j.avbrutt ? stoppet(uferdig) : passFeilet(v, j, uferdig, sluttfil);
    v.LoggLinje(
        QStringLiteral("Starter rask nedlasting via ffmpeg.exe - bilde, lyd og teksting i én omgang..."));
    if (!kjorPass(v, j, RemuxKommando(r), uferdig)) {
        if (j.avbrutt) return stoppet(uferdig);
        return passFeilet(v, j, uferdig, sluttfil);
    }

    if (!j.program.KapFilnavn.isEmpty() && !v.mkvpropeditSti().isEmpty()) {
        v.LoggLinje(QStringLiteral("Starter mkvpropedit.exe for å legge inn kapitler..."));
        KjorSteg(v, j, KapittelKommando(v.mkvpropeditSti(), uferdig, j.program.KapFilnavn), uferdig);
        if (j.avbrutt) return stoppet(uferdig);
        if (!j.sluttFeil.isEmpty()) return passFeilet(v, j, uferdig, sluttfil);
    }
    const bool erHel = ErHel(v, j, uferdig, true, LydsporUt(r), TekstsporUt(r));
    if (j.avbrutt) return stoppet(uferdig);
    if (!erHel) return passFeilet(v, j, uferdig, sluttfil);
    fjernSegmenter(v, *segmenter);
    SlettMedMindreBeholdt(v, j.program.SrtFilnavn);
    for (const RemuxSpor& s : flereTekster)
        SlettMedMindreBeholdt(v, s.fil);
    fullfor(v, j, uferdig, sluttfil);
}

// The chapter file as an ffmetadata file of chapters alone: the pass takes
// the programme's own tags from the stream, as the remux did.
void kapittelMeta(Vindu& v, Jobb& j) {
    j.MetaFilnavn = TempFilnavn(v, QStringLiteral("-meta.txt"));
    SkrivKapittelMeta(v, j, {QStringLiteral(";FFMETADATA1")}, j.StreamLenke);
}

// Replay gain measured on the finished file and written into its tags.
void replayGain(Vindu& v, Jobb& j, const QString& fil, bool mp3) {
    v.tilstand().UtFilnavn.clear(); // the measurement writes nothing to watch
    const ReplayGainVerdier rg = ReplayGainMaling(v, j, fil);
    if (j.avbrutt || !rg.funnet) return;
    const bool skrevet =
        mp3 ? SkrivMp3ReplayGain(fil, rg.gain, rg.peak) : SkrivM4aReplayGain(fil, rg.gain, rg.peak);
    if (!skrevet) v.LoggLinje(QStringLiteral("Feil! Greide ikke å skrive Replay Gain-merker i ") + fil);
}

void raskLyd(Vindu& v, Jobb& j) {
    Tilstand& t = v.tilstand();
    const QString endelse = v.valg(Valg::RekodAAC) ? QStringLiteral(".mp3") : QStringLiteral(".m4a");
    const QString sluttfil = Sluttfil(t.VideoDir, j.Tittel, endelse, true);
    const QString uferdig = RyddetUferdigNavn(t.VideoDir, j.Tittel, endelse, true);
    if (!j.program.KapFilnavn.isEmpty()) kapittelMeta(v, j);

    LydRemux r = LydRemuxFor(v, j, j.StreamLenke);
    r.utfil = uferdig;
    r.nettInnValg = RaskInnValg();
    r.vern = j.vern;
    std::unique_ptr<Segmenthenting> segmenter;
    if (!hentSegmenter(v, j, {&r.nedlastet}, r.nettInnValg, r.vern, segmenter))
        return j.avbrutt ? stoppet(uferdig) : passFeilet(v, j, uferdig, sluttfil);
    v.LoggLinje(
        QStringLiteral("Starter rask nedlasting via ffmpeg.exe - lyd, omslag og kapitler i én omgang..."));
    if (!kjorPass(v, j, RemuxKommando(r), uferdig)) {
        if (j.avbrutt) return stoppet(uferdig);
        return passFeilet(v, j, uferdig, sluttfil);
    }
    const bool erHel = ErHel(v, j, uferdig, false, 1, 0);
    if (j.avbrutt) return stoppet(uferdig);
    if (!erHel) return passFeilet(v, j, uferdig, sluttfil);
    fjernSegmenter(v, *segmenter);
    if (v.valg(Valg::ReplayGain)) {
        replayGain(v, j, uferdig, r.rekodAAC);
        if (j.avbrutt) return stoppet(uferdig);
    }
    fullfor(v, j, uferdig, sluttfil);
}

} // namespace

void RaskNedlasting(Vindu& v, Jobb& j, const QVector<Lydspor>& alleLyd) {
    if (alleLyd.size() > 1)
        for (const Lydspor& s : alleLyd)
            j.lydspor << RemuxSpor{s.adresse, s.sprak, s.navn, j.lydspor.isEmpty()};
    if (j.ErVideo)
        raskVideo(v, j);
    else
        raskLyd(v, j);
}

} // namespace vmt
