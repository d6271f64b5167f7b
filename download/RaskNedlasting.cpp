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
#include "platform/Navnbytte.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <functional>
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
    QString uferdig = UferdigNavn(mappe, tittel, endelse, lyd);
    if (QFileInfo::exists(uferdig)) QFile::remove(uferdig);
    return uferdig;
}

bool GiEndeligNavn(const QString& uferdig, const QString& sluttfil) {
    return ByttNavn(uferdig, sluttfil);
}

bool GiLedigNavn(const QString& uferdig, QString& sluttfil) {
    QStringList tatt; // names that were taken by the time of the rename
    const auto finnes = [&](const QString& f) {
        const QFileInfo fi(f);
        return tatt.contains(f) || fi.exists() || fi.isSymLink();
    };
    for (int forsok = 0; forsok < 100; ++forsok) {
        const QString ledig = LedigSluttnavn(sluttfil, finnes);
        if (ledig.isEmpty()) return false;
        const Navnbytte utfall = ByttNavnUtenErstatning(uferdig, ledig);
        if (utfall == Navnbytte::Gjort) {
            sluttfil = ledig;
            return true;
        }
        if (utfall != Navnbytte::Opptatt) return false;
        tatt << ledig;
    }
    return false;
}

namespace {

// The pass and its judgement: ended by itself with status 0, no write error
// and no lost segment in its output, a file with content; tried again when
// it fell short.
bool kjorPass(Jobb& j, const Kommando& k, const QString& uferdig) {
    j.UtFilnavn = uferdig;
    j.settFremdriftTimer(true);
    if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + k.tekst());
    j.sluttfilUnderArbeid = uferdig;
    const bool ok = LastNedMedForsok(j, k, uferdig);
    j.sluttfilUnderArbeid.clear();
    return ok && !j.avbrutt;
}

// After a failed pass: the unfinished file goes, the files the pass read
// stay for another try, named in the log; a command-line run ends with 1.
void passFeilet(Jobb& j, const QString& uferdig, const QString& sluttfil) {
    j.UtFilnavn = sluttfil;
    BeholdEtterFeil(j, uferdig, Kildefiler(j));
    LoggUtfall(j, sluttfil, false);
    AvsluttJobb(j, false, true);
}

// The finished file under its final name, then the common end.
void fullfor(Jobb& j, const QString& uferdig, QString sluttfil) {
    j.UtFilnavn = sluttfil;
    if (!GiSluttnavn(j, uferdig, sluttfil, j.overskriv)) {
        AvsluttJobb(j, false, true);
        return;
    }
    j.UtFilnavn = sluttfil;
    SkrivBibliotek(j, sluttfil);
    LoggUtfall(j, sluttfil, true);
    AvsluttJobb(j, true);
}

void stoppet(const QString& uferdig) {
    // The window closed or the user stopped the job between two steps.
    if (QFileInfo::exists(uferdig)) QFile::remove(uferdig);
}

// The fetch of the playlists' segments into a folder of the programme's own
// in the temporary folder, the window showing segments, bytes and speed.
struct Henting {
    std::unique_ptr<Segmenthenting> h;
    bool strom = false; // the pass reads the pipes while the fetch runs
};

// Starts the fetch; it runs while the job makes the subtitles ready. False
// (after a "Feil!" line) when a playlist cannot be fetched segment by segment.
bool startHenting(Jobb& j, const QStringList& adresser, Henting& he) {
    Segmentvalg s;
    s.tempDir = j.oppsett.temp;
    s.httpTillatt = j.vern.http;
    s.samtidige = j.oppsett.samtidigeNedlastinger;
    s.maksBytePerSek = BytePerSek(j.oppsett.maksBandbredde);
    s.bitsPerSek = j.BitsPerSek;
    s.stopp = [&j] { return j.avbrutt; };
    s.fremdrift = [&j, &he](const Segmentfremdrift& f) {
        // Once every piece is on disk the pass reads local data alone: the
        // watchdog watches its file again.
        if (he.strom && f.ferdige == f.totalt && !j.vaktPa) {
            j.SisteTid = MonotonMs();
            j.settFremdriftTimer(true);
        }
        if (j.vaktPa) return;
        j.settFremdriftMax(std::max(f.totalt, 1));
        j.settFremdrift(f.ferdige);
        j.settStorrelseTekst(StorrelseTekst(f.byte) +
                             QStringLiteral(", %1 av %2 segmenter, %3 MB/s")
                                 .arg(f.ferdige)
                                 .arg(f.totalt)
                                 .arg(QLocale::system().toString(f.bytePerSek / MB, 'f', 1)));
        j.visStorrelseTekst(true);
        // Exact for the fetch; the pass then writes about as many bytes again.
        j.hentetByte = f.byte;
        const qint64 ned = f.ferdige > 0 ? f.byte * f.totalt / f.ferdige : std::max(j.ventetByte, f.byte);
        j.helFremdrift(f.byte, 2 * std::max(ned, f.byte), f.bytePerSek, f.ferdige > 0);
    };
    QVector<Spilleliste> lister;
    for (const QString& a : adresser)
        if (!a.isEmpty()) lister << Spilleliste{a, j.listetekster.value(a)};
    he.h = std::make_unique<Segmenthenting>(j.rapport, s);
    // The watchdog watches a growing file; the fetch watches each transfer itself.
    j.UtFilnavn.clear();
    j.settFremdriftTimer(false);
    j.logg(
        QStringLiteral("Henter segmentene, %1 samtidige nedlastinger...").arg(GyldigSamtidige(s.samtidige)));
    return he.h->start(lister);
}

// The fetch's end. False when the job stopped or a segment could not be
// fetched; what was fetched stays for the next try.
bool ventHenting(Jobb& j, Segmenthenting& h) {
    j.segmentmappe = h.mappe();
    if (!h.vent()) {
        if (!h.mappe().isEmpty() && QFileInfo::exists(h.mappe()))
            j.logg(QStringLiteral("Info: Segmentene som er hentet, ligger i ") + h.mappe() +
                   QStringLiteral(" til neste forsøk"));
        return false;
    }
    j.logg(QStringLiteral("Segmentene er hentet: ") + Fartslinje(h.nyeByte(), h.millisekunder()));
    return true;
}

enum class Pass { Ferdig, Stoppet, Feilet };

// The pass over local input only. Where every track is one stream once
// joined, it reads a pipe per track while the fetch still runs; a pass that
// falls short there (the fetch itself whole) is run again over the local
// playlists, as it is where a track cannot be joined (discontinuities,
// several init segments). The inputs' addresses name the local data after.
Pass hentOgKjor(Jobb& j, Henting& he, const QVector<QString*>& innganger, Biter& innValg, Nettvern& vern,
                const std::function<Kommando()>& kommando, const QString& uferdig, const QString& melding) {
    QStringList adresser;
    for (const QString* a : innganger)
        adresser << *a;
    const auto lokalt = [&](bool strom) {
        for (int i = 0; i < innganger.size(); ++i)
            if (!adresser[i].isEmpty())
                *innganger[i] = strom ? he.h->strom(adresser[i]) : he.h->lokal(adresser[i]);
        innValg = RaskInnValg();
        innValg.valg(QStringLiteral("-protocol_whitelist file"));
        vern = Nettvern{};
    };
    // A pipe is read once: a command that names one twice (the same rendition
    // as two tracks) reads the local playlists instead.
    const auto enGang = [&](const Kommando& k) {
        const QStringList argumenter = k.argumenter();
        for (const QString* a : innganger)
            if (!a->isEmpty() && argumenter.count(*a) > 1) return false;
        return true;
    };
    Kommando k(QString{});
    if (!j.avbrutt && he.h->kanSkjotes() && he.h->startStrom()) {
        lokalt(true);
        k = kommando();
        if (!enGang(k)) he.h->stoppStrom();
    }
    if (he.h->strommer()) {
        he.strom = true;
        j.logg(melding);
        if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + k.tekst());
        j.UtFilnavn = uferdig;
        const Segmentfremdrift f = he.h->fremdrift();
        if (f.ferdige == f.totalt) j.settFremdriftTimer(true);
        j.sluttfilUnderArbeid = uferdig;
        const ProsessUtfall u = KjorMedVakt(j, k);
        j.sluttfilUnderArbeid.clear();
        he.h->stoppStrom();
        if (j.avbrutt) he.h->avbryt();
        const bool hentet = ventHenting(j, *he.h);
        he.strom = false;
        if (j.avbrutt) return Pass::Stoppet;
        if (!hentet) return Pass::Feilet;
        const Nedlastfeil feil = NedlastFeil(u, uferdig);
        if (feil.grunn.isEmpty()) return Pass::Ferdig;
        j.logg(QStringLiteral("Info: Passet mens segmentene ble hentet, ga ingen hel fil (") + feil.grunn +
               QStringLiteral("), kjører det igjen fra segmentene på disken"));
        QFile::remove(uferdig);
    } else {
        if (!ventHenting(j, *he.h)) return j.avbrutt ? Pass::Stoppet : Pass::Feilet;
        j.logg(melding);
    }
    lokalt(false);
    if (kjorPass(j, kommando(), uferdig)) return Pass::Ferdig;
    return j.avbrutt ? Pass::Stoppet : Pass::Feilet;
}

// The folder goes once the file made from it is checked.
void fjernSegmenter(Jobb& j, Segmenthenting& h) {
    if (!h.fjern()) j.logg(QStringLiteral("Info: Greide ikke å fjerne mappen ") + h.mappe());
}

// The chapter file as an ffmetadata file the pass reads (j.MetaFilnavn, which
// the job's end removes), so that no step after it has to add them. Empty
// when there are none or the file cannot be read that way: then mkvpropedit
// adds them after the pass, as in the two-pass download.
QString videoKapittelMeta(Jobb& j) {
    if (j.program.KapFilnavn.isEmpty()) return {};
    const QStringList linjer =
        VideoKapittelMeta(LesLinjerUtf8(j.program.KapFilnavn), qint64(j.forventetSek * 1000.0));
    if (linjer.isEmpty()) return {};
    QString fil = j.tempFil(QStringLiteral("-meta.txt"));
    QFile f(fil);
    const QByteArray tekst = linjer.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(tekst) != tekst.size()) {
        f.remove();
        return {};
    }
    j.MetaFilnavn = fil;
    return fil;
}

void raskVideo(Jobb& j) {
    const QString sluttfil = Sluttfil(j.utMappe(), j.Tittel, QStringLiteral(".mkv"), false);
    const QString uferdig = RyddetUferdigNavn(j.utMappe(), j.Tittel, QStringLiteral(".mkv"), false);
    // The fetch runs while the subtitles are made ready.
    QStringList adresser{j.StreamLenke, j.LydLenke};
    for (const RemuxSpor& s : j.lydspor)
        adresser << s.fil;
    Henting he;
    if (!startHenting(j, adresser, he)) return passFeilet(j, uferdig, sluttfil);
    j.UtFilnavn = uferdig;
    // The pass reads the WebVTT files as they are, and the chapters.
    QString vtt;
    const QVector<RemuxSpor> flereTekster = ForberedUndertekster(j, &vtt);
    if (j.avbrutt) {
        he.h->avbryt();
        ventHenting(j, *he.h);
        return stoppet(uferdig);
    }

    VideoRemux r = VideoRemuxFor(j, flereTekster);
    if (!vtt.isEmpty()) r.srt = vtt;
    r.kapitler = videoKapittelMeta(j);
    r.nedlastet = j.StreamLenke;
    r.lyd = j.LydLenke;
    r.utfil = uferdig;
    r.nettInnValg = RaskInnValg();
    r.vern = j.vern;
    // The downloaded rendition came as an MP4 file, whose audio track is
    // marked to play by default; a playlist's is not.
    if (!r.lyd.isEmpty() && r.lydspor.size() <= 1) r.utValg.valg(QStringLiteral("-disposition:a:0 default"));
    QVector<QString*> innganger{&r.nedlastet, &r.lyd};
    for (RemuxSpor& s : r.lydspor)
        innganger << &s.fil;
    const Pass pass = hentOgKjor(
        j, he, innganger, r.nettInnValg, r.vern, [&r] { return RemuxKommando(r); }, uferdig,
        QStringLiteral("Starter rask nedlasting via ffmpeg.exe - bilde, lyd og teksting i én omgang..."));
    if (pass == Pass::Stoppet) return stoppet(uferdig);
    if (pass == Pass::Feilet) return passFeilet(j, uferdig, sluttfil);

    if (r.kapitler.isEmpty() && !j.program.KapFilnavn.isEmpty() && !j.oppsett.mkvpropedit.isEmpty()) {
        j.logg(QStringLiteral("Starter mkvpropedit.exe for å legge inn kapitler..."));
        KjorSteg(j, KapittelKommando(j.oppsett.mkvpropedit, uferdig, j.program.KapFilnavn), uferdig);
        if (j.avbrutt) return stoppet(uferdig);
        if (!j.sluttFeil.isEmpty()) return passFeilet(j, uferdig, sluttfil);
    }
    SkrivMerker(j, uferdig, true);
    if (j.avbrutt) return stoppet(uferdig);
    if (!j.sluttFeil.isEmpty()) return passFeilet(j, uferdig, sluttfil);
    const bool erHel = ErHel(j, uferdig, true, LydsporUt(r), TekstsporUt(r), true);
    if (j.avbrutt) return stoppet(uferdig);
    if (!erHel) return passFeilet(j, uferdig, sluttfil);
    fjernSegmenter(j, *he.h);
    SlettMedMindreBeholdt(j, j.program.SrtFilnavn);
    // The SRT files made; the WebVTT files stay.
    for (const RemuxSpor& s : flereTekster)
        if (!s.fil.endsWith(QLatin1String(".vtt"), Qt::CaseInsensitive)) SlettMedMindreBeholdt(j, s.fil);
    fullfor(j, uferdig, sluttfil);
}

// The chapter file as an ffmetadata file of chapters alone: the pass takes
// the programme's own tags from the stream, as the remux did.
void kapittelMeta(Jobb& j) {
    j.MetaFilnavn = j.tempFil(QStringLiteral("-meta.txt"));
    SkrivKapittelMeta(j, {QStringLiteral(";FFMETADATA1")}, j.StreamLenke);
}

// Replay gain measured on the finished file and written into its tags.
void replayGain(Jobb& j, const QString& fil, bool mp3) {
    j.UtFilnavn.clear(); // the measurement writes nothing to watch
    const ReplayGainVerdier rg = ReplayGainMaling(j, fil);
    if (j.avbrutt || !rg.funnet) return;
    const bool skrevet = IBakgrunnen(j.rapport, [&] {
        return mp3 ? SkrivMp3ReplayGain(fil, rg.gain, rg.peak) : SkrivM4aReplayGain(fil, rg.gain, rg.peak);
    });
    if (!skrevet) j.logg(QStringLiteral("Feil! Greide ikke å skrive Replay Gain-merker i ") + fil);
}

void raskLyd(Jobb& j) {
    const QString endelse = j.valg(Valg::RekodAAC) ? QStringLiteral(".mp3") : QStringLiteral(".m4a");
    const QString sluttfil = Sluttfil(j.utMappe(), j.Tittel, endelse, true);
    const QString uferdig = RyddetUferdigNavn(j.utMappe(), j.Tittel, endelse, true);
    if (!j.program.KapFilnavn.isEmpty()) kapittelMeta(j);

    Henting he;
    if (!startHenting(j, {j.StreamLenke}, he)) return passFeilet(j, uferdig, sluttfil);
    LydRemux r = LydRemuxFor(j, j.StreamLenke);
    r.utfil = uferdig;
    r.nettInnValg = RaskInnValg();
    r.vern = j.vern;
    const Pass pass = hentOgKjor(
        j, he, {&r.nedlastet}, r.nettInnValg, r.vern, [&r] { return RemuxKommando(r); }, uferdig,
        QStringLiteral("Starter rask nedlasting via ffmpeg.exe - lyd, omslag og kapitler i én omgang..."));
    if (pass == Pass::Stoppet) return stoppet(uferdig);
    if (pass == Pass::Feilet) return passFeilet(j, uferdig, sluttfil);
    const bool erHel = ErHel(j, uferdig, false, 1, 0);
    if (j.avbrutt) return stoppet(uferdig);
    if (!erHel) return passFeilet(j, uferdig, sluttfil);
    fjernSegmenter(j, *he.h);
    if (j.valg(Valg::ReplayGain)) {
        replayGain(j, uferdig, r.rekodAAC);
        if (j.avbrutt) return stoppet(uferdig);
    }
    SkrivMerker(j, uferdig, false);
    fullfor(j, uferdig, sluttfil);
}

} // namespace

void RaskNedlasting(Jobb& j, const QVector<Lydspor>& alleLyd) {
    if (alleLyd.size() > 1)
        for (const Lydspor& s : alleLyd)
            j.lydspor << RemuxSpor{s.adresse, s.sprak, s.navn, j.lydspor.isEmpty()};
    if (j.ErVideo)
        raskVideo(j);
    else
        raskLyd(j);
}

} // namespace vmt
