/*
 * Turns a finished download into the user's file: Etterbehandling runs a video branch (subtitle
 * conversion, ffmpeg remux to MKV, chapters, tags and cover through mkvpropedit) or an audio
 * branch (chapters, ReplayGain measurement, remux to M4A or MP3, tags), each writing under a
 * provisional name kept in a Gren. External steps go through KjorSteg, which records a failure on
 * the final file in Jobb::sluttFeil; later steps check it and stop. Only when the provisional file
 * exists, is non-empty, has no failed step and passes ErHel does it get its final name and the
 * Gren's sources go; otherwise the incomplete file is removed and the sources kept.
 */
#include "download/Etterbehandling.h"

#include "analysis/Spor.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Lydmeta.h"
#include "download/RaskNedlasting.h"
#include "download/Sluttnavn.h"
#include "download/Vakt.h"
#include "platform/Fjerning.h"
#include "platform/NavneLaas.h"
#include "platform/Prosess.h"

#include <QFile>
#include <QFileInfo>

namespace vmt {

// ferdigFil is set only when the file exists; a failure leaves it as it was.
void LoggUtfall(Jobb& j, const QString& sluttfil, bool finnes) {
    if (finnes) {
        j.logg(QStringLiteral("Nedlasting og remuxing fullført - ") + sluttfil +
               QStringLiteral(" opprettet"));
        j.ferdigFil = sluttfil;
    } else {
        j.logg(QStringLiteral("Feil! Filen ") + sluttfil + QStringLiteral(" ble ikke opprettet!"), true);
    }
}

namespace {

QString medEndelse(const QString& sti, const QString& endelse) {
    // Only a dot after the last slash counts as an extension: "d/x.vtt" becomes "d/x.srt", while
    // "a.b/c" becomes "a.b/c.srt".
    const qsizetype skille = sti.lastIndexOf(QLatin1Char('/'));
    const qsizetype punkt = sti.lastIndexOf(QLatin1Char('.'));
    return (punkt > skille ? sti.left(punkt) : sti) + endelse;
}

// Every offered subtitle track to SRT; a track that fails is left out. The
// default track is chosen by the preferred kind among those made. With
// direkte a WebVTT file ffmpeg can read goes to the remux as it is.
QVector<RemuxSpor> tekstspor(Jobb& j, bool direkte) {
    // laget and spor grow together, so an index StandardUndertekst returns into laget also indexes
    // spor.
    QVector<UndertekstSpor> laget;
    QVector<RemuxSpor> spor;
    for (const UndertekstSpor& u : j.program.undertekstspor) {
        if (direkte && LesbarWebVtt(u.VttFilnavn)) {
            laget << u;
            spor << RemuxSpor{u.VttFilnavn, u.sprak, u.navn, false};
            continue;
        }
        j.logg(QStringLiteral("Konvertering i ffmpeg.exe av teksting fra .vtt til .srt..."));
        const QString srt = medEndelse(u.VttFilnavn, QStringLiteral(".srt"));
        KjorSteg(j, SrtKommando(j.oppsett.ffmpeg, u.VttFilnavn, srt));
        // An interruption discards every track, not just this one.
        if (j.avbrutt) return {};
        // A conversion that leaves no SRT drops only this track; the rest go on.
        if (!QFileInfo::exists(srt)) {
            j.logg(QStringLiteral("Feil! Greide ikke å konvertere til .srt"));
            continue;
        }
        laget << u;
        spor << RemuxSpor{srt, u.sprak, u.navn, false};
    }
    const ForetrukketTeksting foretrukket = j.oppsett.spor.teksting;
    // StandardUndertekst chooses among the tracks actually made; a negative index leaves none
    // marked default.
    const int standard = StandardUndertekst(laget, foretrukket);
    if (standard >= 0) spor[standard].standard = true;
    // A track for foreign speech only, picked by the preference, is forced too.
    if (standard >= 0 && foretrukket == ForetrukketTeksting::Nor &&
        laget[standard].type == QLatin1String("nor"))
        spor[standard].tvungen = laget[standard].tvungenNarValgt;
    return spor;
}

// What a branch made: the final file's name and the name it is written
// under until it is checked, what goes once it is whole, and the tracks it
// must hold.
struct Gren {
    // The name the checked file will get.
    QString sluttfil;
    // The name the branch writes to until sjekkOgNavngi has checked it.
    QString uferdig;
    // Files deleted only after the final file is named; after a failure they stay.
    QStringList rydd;
    // Track counts ErHel expects in the result; the audio branch sets one audio track, the video
    // branch takes both from its remux.
    int lydspor = 0;
    int tekstspor = 0;
};

void navngi(Jobb& j, Gren& g, const QString& tittel, const QString& endelse, bool lyd) {
    g.sluttfil = Sluttfil(j.utMappe(), tittel, endelse, lyd);
    g.uferdig = RyddetUferdigNavn(j.utMappe(), tittel, endelse, lyd);
    // UtFilnavn points at the provisional file while the branch runs; Etterbehandling switches it
    // to sluttfil afterwards.
    j.UtFilnavn = g.uferdig;
}

void videoGren(Jobb& j, Gren& g) {
    navngi(j, g, j.Tittel, QStringLiteral(".mkv"), false);
    const QVector<RemuxSpor> flereTekster = ForberedUndertekster(j);
    if (j.avbrutt) return;

    j.logg(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    VideoRemux r = VideoRemuxFor(j, flereTekster);
    r.nedlastet = j.NedlastFilnavn;
    // The separate audio file goes in only when the job has extra input.
    r.lyd = j.EkstraInput.isEmpty() ? QString() : j.LydFilnavn;
    r.utfil = g.uferdig;
    // Passing g.uferdig makes a failure here set sluttFeil, which ends the branch.
    KjorSteg(j, RemuxKommando(r), g.uferdig);
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;

    // The sources stay until the chapters are in and the file is checked: a
    // failed step leaves the final file in doubt.
    if (!j.program.KapFilnavn.isEmpty() && !j.oppsett.mkvpropedit.isEmpty()) {
        j.logg(QStringLiteral("Starter mkvpropedit.exe for å legge inn kapitler..."));
        KjorSteg(j, KapittelKommando(j.oppsett.mkvpropedit, g.uferdig, j.program.KapFilnavn), g.uferdig);
        if (j.avbrutt || !j.sluttFeil.isEmpty()) return;
        // The chapter file joins the cleanup list only after mkvpropedit has put it in.
        g.rydd << j.program.KapFilnavn;
    }
    SkrivMerker(j, g.uferdig, true);
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;
    // Sources join the cleanup list only after every step on the file has succeeded, so a branch
    // that returns early lists none of them.
    g.rydd << j.LydFilnavn;
    for (qsizetype i = 1; i < j.lydspor.size(); ++i)
        g.rydd << j.lydspor[i].fil;
    g.rydd << j.program.SrtFilnavn;
    for (const RemuxSpor& s : flereTekster)
        g.rydd << s.fil;
    g.lydspor = LydsporUt(r);
    g.tekstspor = TekstsporUt(r);
}

} // namespace

bool LesbarWebVtt(const QString& fil) {
    QFile f(fil);
    if (fil.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    // Sixteen bytes cover the optional three-byte prefix removed next, the six-letter signature
    // and the character after it.
    QByteArray start = f.read(16);
    if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
    // "WEBVTT" alone on its line or followed by a blank or a tab.
    return start.startsWith("WEBVTT") &&
           (start.size() == 6 || start[6] == ' ' || start[6] == '\t' || start[6] == '\n' || start[6] == '\r');
}

QVector<RemuxSpor> ForberedUndertekster(Jobb& j, QString* direkteVtt) {
    // direkteVtt also switches the extra tracks: with it, readable WebVTT tracks skip conversion
    // too.
    QVector<RemuxSpor> flereTekster = tekstspor(j, direkteVtt != nullptr);
    if (j.avbrutt) return {};
    // An SRT already present wins; the main WebVTT is passed through only when the caller asked
    // for it and ffmpeg can read it.
    if (direkteVtt && !j.program.VttFilnavn.isEmpty() && j.program.SrtFilnavn.isEmpty() &&
        LesbarWebVtt(j.program.VttFilnavn)) {
        *direkteVtt = j.program.VttFilnavn;
        j.program.VttFilnavn.clear(); // as after a conversion: the file itself stays
        return flereTekster;
    }
    if (!j.program.VttFilnavn.isEmpty() && j.program.SrtFilnavn.isEmpty()) {
        j.logg(QStringLiteral("Konvertering i ffmpeg.exe av teksting fra .vtt til .srt..."));
        // The SRT goes next to the WebVTT file under the same base name.
        j.program.SrtFilnavn = medEndelse(j.program.VttFilnavn, QStringLiteral(".srt"));
        KjorSteg(j, SrtKommando(j.oppsett.ffmpeg, j.program.VttFilnavn, j.program.SrtFilnavn));
        if (j.avbrutt) return {};
        j.program.VttFilnavn.clear(); // the WebVTT file itself stays
        if (!QFileInfo::exists(j.program.SrtFilnavn)) {
            // A failed conversion clears SrtFilnavn, so the remux goes on without the main
            // subtitle instead of naming a missing file.
            j.program.SrtFilnavn.clear();
            j.logg(QStringLiteral("Feil! Greide ikke å konvertere til .srt"));
        }
    }
    return flereTekster;
}

VideoRemux VideoRemuxFor(const Jobb& j, const QVector<RemuxSpor>& flereTekster) {
    VideoRemux r;
    r.ffmpeg = j.oppsett.ffmpeg;
    r.srt = j.program.SrtFilnavn;
    // An empty language keeps VideoRemux's own default.
    if (!j.program.UndertekstSprak.isEmpty()) r.sprak = j.program.UndertekstSprak;
    r.rekodAAC = j.valg(Valg::RekodAAC);
    r.undertekstAuto = j.valg(Valg::UndertekstAutoPaa);
    r.lydspor = j.lydspor;
    r.tekstspor = flereTekster;
    return r;
}

namespace {

void lydGren(Jobb& j, Gren& g) {
    // Starts empty; r.replayValg below copies whatever it holds after the measurement.
    j.ReplayValg = Biter();
    ReplayGainVerdier rg;
    if (!j.program.KapFilnavn.isEmpty()) KapittelKonvertering(j, j.NedlastFilnavn);
    if (j.avbrutt) return;
    if (j.valg(Valg::ReplayGain)) {
        rg = ReplayGainMaling(j, j.NedlastFilnavn);
        if (j.avbrutt) return;
    }

    j.logg(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    LydRemux r = LydRemuxFor(j, j.NedlastFilnavn);
    r.replayValg = j.ReplayValg;
    // Named after LydRemuxFor because the extension follows the re-encode setting: .mp3 when
    // rekodAAC is set, else .m4a.
    navngi(j, g, j.Tittel, r.rekodAAC ? QStringLiteral(".mp3") : QStringLiteral(".m4a"), true);
    r.utfil = g.uferdig;
    g.lydspor = 1;
    KjorSteg(j, RemuxKommando(r), g.uferdig);
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;

    // The MP4 muxer keeps no free-form tags; MP3 has them from ffmpeg already.
    if (!r.rekodAAC && rg.funnet && QFileInfo::exists(g.uferdig) &&
        !IBakgrunnen(j.rapport, [&] { return SkrivM4aReplayGain(g.uferdig, rg.gain, rg.peak); }))
        j.logg(QStringLiteral("Feil! Greide ikke å skrive Replay Gain-merker i ") + g.sluttfil);
    // Tags are written only when the remux left a file; whether it is whole is judged later.
    if (QFileInfo::exists(g.uferdig)) SkrivMerker(j, g.uferdig, false);
}

// The branch's file read back and, when whole, given its final name.
// Returns whether it was. A Matroska file's headers are read in-process;
// ffprobe reads what they cannot tell.
bool sjekkOgNavngi(Jobb& j, Gren& g) {
    // Short-circuits in order: a non-empty file, no failed step on it, whole with the expected
    // tracks, then the rename, which happens only when all of these hold.
    return SluttfilLaget(g.uferdig) && j.sluttFeil.isEmpty() &&
           ErHel(j, g.uferdig, j.ErVideo, g.lydspor, g.tekstspor, true) &&
           GiSluttnavn(j, g.uferdig, g.sluttfil, j.overskriv);
}

} // namespace

ProsessUtfall KjorSteg(Jobb& j, const Kommando& k, const QString& sluttfil) {
    if (j.valg(Valg::Debug)) j.logg(QStringLiteral("Debug: Kjører ") + k.tekst());
    // sluttfilUnderArbeid names the final file for the duration of the run and is cleared
    // afterwards, whatever the outcome.
    j.sluttfilUnderArbeid = sluttfil;
    ProsessUtfall u = KjorMedVakt(j, k);
    j.sluttfilUnderArbeid.clear();
    // An interrupted step returns without a Feil line, as does one StegFeilet does not count as
    // failed.
    if (j.avbrutt || !StegFeilet(u)) return u;
    j.logg(QStringLiteral("Feil! ") + QFileInfo(k.program()).fileName() + QStringLiteral(" feilet: ") +
           u.grunn());
    // Only steps on the final file fail the job; a failed side step such as an SRT or JPEG
    // conversion is logged and the job goes on.
    if (!sluttfil.isEmpty()) j.sluttFeil = u.grunn();
    return u;
}

namespace {

// What the documents tell, with the programme's length from the analysis
// where the catalogue gave none.
Mediedata jobbensData(const Jobb& j) {
    Mediedata d = j.meta;
    // A catalogue length of 0 or less counts as missing.
    if (d.sekunder <= 0) d.sekunder = j.program.Sekunder;
    if (d.adresse.isEmpty()) d.adresse = j.program.adresse;
    return d;
}

void skrivMkvMerker(Jobb& j, const QString& fil, const Mediedata& d) {
    const QByteArray xml = MatroskaMerker(d);
    // Without tags or without mkvpropedit the step is skipped without a log line.
    if (xml.isEmpty() || j.oppsett.mkvpropedit.isEmpty()) return;
    const QString merker = j.tempFil(QStringLiteral("-merker.xml"));
    QFile f(merker);
    // A failed or short write leaves the tags out; the job continues.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) {
        j.logg(QStringLiteral("Feil! Greide ikke å skrive merkefilen ") + merker);
        return;
    }
    // Closed before mkvpropedit reads it, so the data is on disk.
    f.close();
    j.logg(QStringLiteral("Starter mkvpropedit.exe for å legge inn merker..."));
    KjorSteg(j, MerkeKommando(j.oppsett.mkvpropedit, fil, merker), fil);
    // The tag file is handed to SlettMedMindreBeholdt whatever the step's outcome.
    SlettMedMindreBeholdt(j, merker);
}

} // namespace

Omslagstype OmslagstypeFra(const QByteArray& start) {
    // Recognises the two image signatures the returned names and MIME types belong to; anything
    // else gives an empty name, which callers read as an unknown image.
    if (start.startsWith("\xFF\xD8\xFF")) return {QStringLiteral("cover.jpg"), QStringLiteral("image/jpeg")};
    if (start.startsWith("\x89PNG\r\n\x1A\n"))
        return {QStringLiteral("cover.png"), QStringLiteral("image/png")};
    return {};
}

namespace {

Omslagstype lesOmslagstype(const QString& bilde) {
    QFile f(bilde);
    // Eight bytes are enough for the longer of the two signatures; a file that cannot be opened is
    // unknown.
    return f.open(QIODevice::ReadOnly) ? OmslagstypeFra(f.read(8)) : Omslagstype{};
}

// The cover as the MKV's attachment, when the setting asks for it.
void leggVedOmslag(Jobb& j, const QString& fil) {
    const QString bilde = j.program.BildeFilnavn;
    // The cover step needs the setting on, mkvpropedit, and an existing regular file.
    if (!j.oppsett.omslagIVideo || j.oppsett.mkvpropedit.isEmpty() || bilde.isEmpty() ||
        !QFileInfo(bilde).isFile())
        return;
    QString vedlegg = bilde;
    Omslagstype type = lesOmslagstype(bilde);
    QString jpeg;
    // An unrecognised image is converted to JPEG with ffmpeg and checked again; this step names no
    // final file, so its failure does not fail the job.
    if (type.navn.isEmpty()) {
        jpeg = j.tempFil(QStringLiteral("-omslag.jpg"));
        KjorSteg(j, JpegKommando(j.oppsett.ffmpeg, bilde, jpeg));
        if (j.avbrutt) {
            SlettMedMindreBeholdt(j, jpeg);
            return;
        }
        type = lesOmslagstype(jpeg);
        vedlegg = jpeg;
    }
    // Still unknown after conversion: the file is kept without a cover, logged as Info, not Feil.
    if (type.navn.isEmpty()) {
        j.logg(QStringLiteral("Info: Omslaget %1 er ikke et bilde som kan leses; filen lagres uten omslag")
                   .arg(bilde));
    } else {
        j.logg(QStringLiteral("Starter mkvpropedit.exe for å legge inn omslag..."));
        KjorSteg(j, OmslagKommando(j.oppsett.mkvpropedit, fil, vedlegg, type.navn, type.mime), fil);
    }
    // The temporary JPEG is handed to SlettMedMindreBeholdt on every path that made it.
    if (!jpeg.isEmpty()) SlettMedMindreBeholdt(j, jpeg);
}

} // namespace

void SkrivMerker(Jobb& j, const QString& fil, bool video) {
    const Mediedata d = jobbensData(j);
    if (!video) {
        // Audio tags are written in the background; a failure is logged but does not set
        // sluttFeil.
        if (!IBakgrunnen(j.rapport, [&] { return SkrivLydmerker(fil, d); }))
            j.logg(QStringLiteral("Feil! Greide ikke å skrive merker i ") + fil);
        return;
    }
    skrivMkvMerker(j, fil, d);
    // No cover after a failed tag step.
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;
    leggVedOmslag(j, fil);
}

void SkrivBibliotek(Jobb& j, const QString& sluttfil) {
    // Only when the file-name setting is a media-library layout; each file it could not write gets
    // its own line.
    if (!ErMediebibliotek(j.oppsett.filnavn)) return;
    QStringList feil;
    SkrivBibliotekfiler(sluttfil, true, jobbensData(j), j.program.BildeFilnavn, feil);
    for (const QString& fil : feil)
        j.logg(QStringLiteral("Feil! Greide ikke å skrive ") + fil);
}

bool SluttfilLaget(const QString& sluttfil) {
    const QFileInfo fi(sluttfil);
    // A zero-length file counts as not made.
    return fi.isFile() && fi.size() > 0;
}

void BeholdEtterFeil(Jobb& j, const QString& sluttfil, const QStringList& kilder) {
    // The incomplete file goes first; the log names only the sources that still exist, each once.
    if (QFileInfo::exists(sluttfil) && FjernFil(j.rapport, sluttfil))
        j.logg(QStringLiteral("Fjernet den ufullstendige filen ") + sluttfil);
    QStringList finnes;
    for (const QString& f : kilder)
        if (!f.isEmpty() && QFileInfo(f).isFile() && !finnes.contains(f)) finnes << f;
    if (!finnes.isEmpty())
        j.logg(QStringLiteral("Info: Beholder de midlertidige filene: ") + finnes.join(QStringLiteral(", ")));
}

void Etterbehandling(Jobb& j) {
    Gren g;
    if (j.ErVideo)
        videoGren(j, g);
    else
        lydGren(j, g);
    // An interruption returns here without naming, cleanup or AvsluttJobb.
    if (j.avbrutt) return;

    // A step that failed on the final file leaves it broken, even when it
    // exists; a file that is not whole is no programme.
    const bool laget = sjekkOgNavngi(j, g);
    if (j.avbrutt) return;
    // UtFilnavn gets the final name even on failure, so LoggUtfall reports the name the file would
    // have had.
    j.UtFilnavn = g.sluttfil;
    if (!laget) {
        // Without a final file the download is all the user has: it stays.
        BeholdEtterFeil(j, g.uferdig, Kildefiler(j));
    } else {
        SkrivBibliotek(j, g.sluttfil);
        // Sources are removed only now, after the final file is named and library files written.
        for (const QString& f : g.rydd)
            SlettMedMindreBeholdt(j, f);
        if (j.beholdFiler()) {
            j.logg(QStringLiteral("Debug: ") + j.NedlastFilnavn + QStringLiteral(" ble ikke slettet"));
        } else if (QFileInfo::exists(j.NedlastFilnavn) && !FjernFil(j.rapport, j.NedlastFilnavn)) {
            j.logg(QStringLiteral("Feil! Kunne ikke slette temp-filen ") + j.NedlastFilnavn +
                   QStringLiteral("! Forventet for vlclib."));
        }
    }
    LoggUtfall(j, j.UtFilnavn, laget);
    // On failure the chapter, metadata and cover sources are kept as well.
    AvsluttJobb(j, laget, !laget);
}

void AvsluttJobb(Jobb& j, bool lyktes, bool beholdKilder) {
    if (!beholdKilder) {
        // These three go only when sources need not be kept.
        SlettMedMindreBeholdt(j, j.program.KapFilnavn);
        SlettMedMindreBeholdt(j, j.MetaFilnavn);
        SlettMedMindreBeholdt(j, j.program.BildeFilnavn);
    }
    j.slutt = Jobbslutt::Ferdig;
    j.lyktes = lyktes;
}

LydRemux LydRemuxFor(const Jobb& j, const QString& lyd) {
    LydRemux r;
    r.ffmpeg = j.oppsett.ffmpeg;
    r.nedlastet = lyd;
    r.meta = j.MetaFilnavn;
    if (!j.program.BildeFilnavn.isEmpty() && QFileInfo::exists(j.program.BildeFilnavn))
        r.bilde = j.program.BildeFilnavn;
    r.rekodAAC = j.valg(Valg::RekodAAC);
    r.hack2 = j.valg(Valg::FfmpegHack2);
    return r;
}

QString Sluttfil(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    return Sluttnavn(mappe, tittel, endelse, lyd);
}

} // namespace vmt
