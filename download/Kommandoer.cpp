/*
 * Builds the command lines a job hands to ffmpeg and mkvpropedit: the download of a stream and its
 * separate audio, subtitle conversion, the remux of video with audio, subtitle and chapter tracks
 * into the final file, the MP3 remux and podcast tagging, the replay-gain measurement, and later
 * edits of a finished Matroska file. Every ffmpeg command starts in ffmpegMed, which adds the
 * first input and, with the Nettvern on, its web options, proxy environment and merk texts.
 * Options go in the order ffmpeg reads them: reading options before each -i, output options before
 * the output file.
 */
#include "download/Kommandoer.h"

namespace vmt {

// Empty when the guard is off. Otherwise, for an https address with a proxy, no http and no caFil,
// the result is "-protocol_whitelist https,tls,tcp,crypto,httpproxy -tls_verify 1 -reconnect 1 ...
// -rw_timeout 30000000".
Biter Nettvern::valgFor(const QString& adresse) const {
    Biter b;
    if (!pa) return b;
    b.valg(QStringLiteral("-protocol_whitelist ") + (http ? QStringLiteral("http,https,tls,tcp,crypto")
                                                     : !proxy.isEmpty()
                                                         ? QStringLiteral("https,tls,tcp,crypto,httpproxy")
                                                         : QStringLiteral("https,tls,tcp,crypto")));
    // The certificate check and CA file apply only to https addresses, matched without regard to
    // case.
    if (adresse.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) {
        b.valg(QStringLiteral("-tls_verify 1"));
        if (!caFil.isEmpty()) b.valg(QStringLiteral("-ca_file")).sitert(caFil);
    }
    b.valg(QStringLiteral("-reconnect 1 -reconnect_on_network_error 1 -reconnect_delay_max 10"));
    // ffmpeg counts rw_timeout in microseconds: a read that brings nothing for 30 seconds fails.
    b.valg(QStringLiteral("-rw_timeout 30000000"));
    return b;
}

// Texts ffmpeg writes when a segment or playlist cannot be fetched or a protocol falls outside the
// whitelist; ffmpegMed sets them as merk on every guarded command.
QStringList Hullmerker() {
    return {QStringLiteral("Failed to open segment"), QStringLiteral("failed too many times"),
            QStringLiteral("Failed to reload playlist"), QStringLiteral("Error when loading first segment"),
            QStringLiteral("not on whitelist")};
}

namespace {

// An input with its options: reading options, then the web guard's.
void nettInn(Kommando& k, const Biter& innValg, const Nettvern& vern, const QString& inn) {
    // The reading options and the guard's options must come before -i, or ffmpeg applies them to
    // the next input or the output instead.
    k.legg(innValg).legg(vern.valgFor(inn)).valg(QStringLiteral("-i")).sitert(inn);
    // Every connection of ffmpeg's (the playlist, each segment) takes the
    // gate from its environment, where the gate's secret stays out of sight of
    // other users; no host is let past it.
    if (vern.pa && !vern.proxy.isEmpty()) {
        k.miljo.insert(QStringLiteral("http_proxy"), vern.proxy);
        k.miljo.insert(QStringLiteral("no_proxy"), QString());
    }
}

// The first input; innValg are the one-pass job's reading options.
Kommando ffmpegMed(const QString& ffmpeg, const QString& inn, const Biter& innValg = Biter(),
                   const Nettvern& vern = {}) {
    Kommando k(ffmpeg);
    k.valg(QStringLiteral("-hide_banner -nostats"));
    nettInn(k, innValg, vern, inn);
    if (vern.pa) k.merk = Hullmerker();
    return k;
}

void ut(Kommando& k, const QString& utfil) {
    // -y lets ffmpeg replace an existing output file instead of asking.
    k.valg(QStringLiteral("-y")).sitert(utfil);
}

} // namespace

Kommando NedlastKommando(const QString& ffmpeg, const QString& lenke, bool hack1, bool hack2,
                         const QString& utfil, const Nettvern& vern) {
    Kommando k = ffmpegMed(ffmpeg, lenke, Biter(), vern);
    // hack1 copies video and audio into an MPEG-TS container; otherwise every stream is copied
    // into the container the output name implies.
    k.valg(hack1 ? QStringLiteral("-c:v copy -c:a copy -f mpegts") : QStringLiteral("-c copy"));
    // aac_adtstoasc rewrites ADTS-framed AAC into the form MP4-style containers take.
    if (hack2) k.valg(QStringLiteral("-bsf:a aac_adtstoasc"));
    ut(k, utfil);
    return k;
}

Kommando LydNedlastKommando(const QString& ffmpeg, const QString& lenke, const QString& utfil,
                            const Nettvern& vern) {
    Kommando k = ffmpegMed(ffmpeg, lenke, Biter(), vern);
    k.valg(QStringLiteral("-c copy"));
    ut(k, utfil);
    return k;
}

Kommando SrtKommando(const QString& ffmpeg, const QString& vtt, const QString& srt) {
    Kommando k = ffmpegMed(ffmpeg, vtt);
    ut(k, srt);
    return k;
}

namespace {

void sporMerker(Kommando& k, const QString& slag, int i, const RemuxSpor& s, const QString& flagg) {
    // For audio track 1 strom is ":s:a:1"; mid(2) then gives ":a:1", so the disposition option
    // reads "-disposition:a:1 default".
    const QString strom = QStringLiteral(":s:%1:%2").arg(slag).arg(i);
    if (!s.sprak.isEmpty())
        k.valg(QStringLiteral("-metadata") + strom + QStringLiteral(" language=") + s.sprak);
    if (!s.navn.isEmpty())
        k.valg(QStringLiteral("-metadata") + strom).sitert(QStringLiteral("title="), s.navn);
    k.valg(QStringLiteral("-disposition") + strom.mid(2) + QLatin1Char(' ') + flagg);
}

// The chapters' ffmetadata file as input number nr, its chapters the output's.
void kapittelInn(Kommando& k, const QString& kapitler, int nr) {
    // Without a chapter file nothing is added, and the caller's input count is left as it is.
    if (kapitler.isEmpty()) return;
    k.valg(QStringLiteral("-f ffmetadata -i")).sitert(kapitler);
    // The output takes its chapters from input nr instead of from the download.
    k.valg(QStringLiteral("-map_chapters %1").arg(nr));
}

Kommando FlersporKommando(const VideoRemux& r) {
    // Inputs are numbered in the order added: 0 the download, then each audio track, then each
    // subtitle, then the chapters. With two audio tracks and one subtitle, the chapters are input
    // 1 + 3 = 4, and the maps below use 1, 2 and 3.
    Kommando k = ffmpegMed(r.ffmpeg, r.nedlastet, r.nettInnValg, r.vern);
    QVector<RemuxSpor> lyd = r.lydspor;
    // The one-track form becomes a list of one default track, so both forms take the same path.
    if (lyd.isEmpty() && !r.lyd.isEmpty()) lyd << RemuxSpor{r.lyd, {}, {}, true};
    for (const RemuxSpor& s : lyd)
        nettInn(k, r.nettInnValg, r.vern, s.fil);
    // The one subtitle of the one-track form goes along as a track of its own.
    QVector<RemuxSpor> tekstspor = r.tekstspor;
    if (tekstspor.isEmpty() && !r.srt.isEmpty()) tekstspor << RemuxSpor{r.srt, r.sprak, {}, true};
    for (const RemuxSpor& s : tekstspor)
        k.valg(QStringLiteral("-sub_charenc UTF-8 -i")).sitert(s.fil);
    kapittelInn(k, r.kapitler, 1 + int(lyd.size() + tekstspor.size()));
    k.valg(QStringLiteral("-map 0:v:0"));
    // With no separate audio, the download's first audio stream is taken; the "?" lets a download
    // without audio pass.
    if (lyd.isEmpty()) k.valg(QStringLiteral("-map 0:a:0?"));
    int inndata = 1;
    for (qsizetype i = 0; i < lyd.size(); ++i)
        k.valg(QStringLiteral("-map %1:a:0").arg(inndata++));
    for (qsizetype i = 0; i < tekstspor.size(); ++i)
        k.valg(QStringLiteral("-map %1:s:0").arg(inndata++));
    k.valg(QStringLiteral("-vcodec copy"));
    // With rekodAAC the audio is re-encoded to MP3 at LAME quality 2; otherwise it is copied.
    k.valg(r.rekodAAC ? QStringLiteral("-codec:a libmp3lame -qscale:a 2") : QStringLiteral("-acodec copy"));
    if (!tekstspor.isEmpty()) k.valg(QStringLiteral("-scodec srt"));
    k.valg(QStringLiteral("-disposition:v:0 default"));
    // The standard track gets "default"; every other gets "0", which clears any flag copied from
    // its input.
    for (int i = 0; i < lyd.size(); ++i)
        sporMerker(k, QStringLiteral("a"), i, lyd[i],
                   lyd[i].standard ? QStringLiteral("default") : QStringLiteral("0"));
    for (int i = 0; i < tekstspor.size(); ++i) {
        const RemuxSpor& s = tekstspor[i];
        // The forced flag goes with the default track only.
        const QString flagg = !s.standard                     ? QStringLiteral("0")
                              : r.undertekstAuto || s.tvungen ? QStringLiteral("default+forced")
                                                              : QStringLiteral("default");
        sporMerker(k, QStringLiteral("s"), i, s, flagg);
    }
    // utValg comes after the maps and flags, just before the output file.
    k.legg(r.utValg);
    ut(k, r.utfil);
    return k;
}

} // namespace

Kommando RemuxKommando(const VideoRemux& r) {
    // The multi-track form is used when there are subtitle tracks or more than one audio track;
    // otherwise the one-track fields lyd and srt decide.
    if (!r.tekstspor.isEmpty() || r.lydspor.size() > 1) return FlersporKommando(r);
    Kommando k = ffmpegMed(r.ffmpeg, r.nedlastet, r.nettInnValg, r.vern);
    if (!r.lyd.isEmpty()) nettInn(k, r.nettInnValg, r.vern, r.lyd);
    if (!r.srt.isEmpty()) k.valg(QStringLiteral("-sub_charenc UTF-8 -i")).sitert(r.srt);
    // With both lyd and srt set, the chapter file is input 1 + 1 + 1 = 3.
    kapittelInn(k, r.kapitler, 1 + (r.lyd.isEmpty() ? 0 : 1) + (r.srt.isEmpty() ? 0 : 1));
    k.valg(QStringLiteral("-vcodec copy"));
    k.valg(r.rekodAAC ? QStringLiteral("-codec:a libmp3lame -qscale:a 2") : QStringLiteral("-acodec copy"));
    // Without the flags the muxer copies the inputs' "not default", which
    // some players take as "do not play".
    k.valg(QStringLiteral("-disposition:v:0 default -disposition:a:0 default"));
    if (!r.srt.isEmpty()) {
        k.valg(QStringLiteral("-scodec srt -metadata:s:s:0 language=") + r.sprak);
        // One disposition: a second one would replace the first.
        k.valg(r.undertekstAuto ? QStringLiteral("-disposition:s:s:0 default+forced")
                                : QStringLiteral("-disposition:s:s:0 default"));
    }
    k.legg(r.utValg);
    ut(k, r.utfil);
    return k;
}

// The number of separate audio tracks the command puts in: the list's size when it holds more than
// one, else 1 for a set lyd, else 0.
int LydsporUt(const VideoRemux& r) {
    return r.lydspor.size() > 1 ? int(r.lydspor.size()) : (r.lyd.isEmpty() ? 0 : 1);
}

// The subtitle tracks the command puts in: the list's size, or 1 for a set srt, else 0.
int TekstsporUt(const VideoRemux& r) {
    return !r.tekstspor.isEmpty() ? int(r.tekstspor.size()) : (r.srt.isEmpty() ? 0 : 1);
}

Kommando KapittelKommando(const QString& mkvpropedit, const QString& mkv, const QString& kapitler) {
    Kommando k(mkvpropedit);
    // mkvpropedit's -c replaces the file's chapters with those of the chapter file.
    k.sitert(mkv).valg(QStringLiteral("-c")).sitert(kapitler);
    return k;
}

Kommando MerkeKommando(const QString& mkvpropedit, const QString& mkv, const QString& merker) {
    Kommando k(mkvpropedit);
    // The tag file is applied as global tags of the whole file.
    k.sitert(mkv).valg(QStringLiteral("--tags")).sitert(QStringLiteral("global:"), merker);
    return k;
}

Kommando OmslagKommando(const QString& mkvpropedit, const QString& mkv, const QString& bilde,
                        const QString& navn, const QString& mime) {
    Kommando k(mkvpropedit);
    // The name and MIME type come before --add-attachment, since mkvpropedit applies them to the
    // attachment added next.
    k.sitert(mkv)
        .valg(QStringLiteral("--attachment-name"))
        .sitert(navn)
        .valg(QStringLiteral("--attachment-mime-type"))
        .sitert(mime)
        .valg(QStringLiteral("--add-attachment"))
        .sitert(bilde);
    return k;
}

Kommando JpegKommando(const QString& ffmpeg, const QString& bilde, const QString& jpeg) {
    Kommando k = ffmpegMed(ffmpeg, bilde);
    // Only one frame is written; q:v 2 is near the top of ffmpeg's JPEG quality scale.
    k.valg(QStringLiteral("-frames:v 1 -q:v 2"));
    ut(k, jpeg);
    return k;
}

Kommando RemuxKommando(const LydRemux& r) {
    Kommando k = ffmpegMed(r.ffmpeg, r.nedlastet, r.nettInnValg, r.vern);
    // inndata counts the inputs so far: the download is 0, the metadata file 1 when present, the
    // picture next.
    int inndata = 1;
    if (!r.meta.isEmpty()) {
        k.valg(QStringLiteral("-f ffmetadata -i")).sitert(r.meta);
        ++inndata;
    }
    if (!r.bilde.isEmpty()) {
        // Mapped by hand with the picture first: the MP3 muxer's automatic
        // choice leaves the picture out and would mark the audio instead.
        k.valg(QStringLiteral("-i")).sitert(r.bilde);
        k.valg(QStringLiteral("-map %1:v:0 -map 0:a").arg(inndata));
        k.valg(QStringLiteral("-disposition:0 attached_pic"));
    }
    // The bitstream filter goes with copying only; re-encoded audio does not take it.
    if (!r.rekodAAC && r.hack2) k.valg(QStringLiteral("-bsf:a aac_adtstoasc"));
    k.valg(r.rekodAAC ? QStringLiteral("-codec:a libmp3lame -qscale:a 2") : QStringLiteral("-c copy"));
    k.legg(r.replayValg);
    ut(k, r.utfil);
    return k;
}

Kommando MetaEksportKommando(const QString& ffmpeg, const QString& lyd, const QString& meta) {
    Kommando k = ffmpegMed(ffmpeg, lyd);
    k.valg(QStringLiteral("-y -f ffmetadata")).sitert(meta);
    return k;
}

QString FfmpegMappe(const QString& ffmpeg) {
    // "/usr/bin/ffmpeg" gives "/usr/bin"; a bare "ffmpeg" without a slash gives an empty folder.
    const qsizetype p = ffmpeg.lastIndexOf(QLatin1Char('/'));
    return p < 0 ? QString() : ffmpeg.left(p);
}

Kommando ReplayGainKommando(const QString& ffmpeg, const QString& lyd, const QString& rapport,
                            const QString& fremdrift) {
    Kommando k = ffmpegMed(ffmpeg, lyd);
    if (!fremdrift.isEmpty()) k.valg(QStringLiteral("-progress")).sitert(fremdrift);
    // The replaygain filter only measures: the null muxer writes no file, and the filter reports
    // track gain and peak in ffmpeg's log output, while feilFil is set to rapport.
    k.valg(QStringLiteral("-af replaygain -f null -"));
    k.arbeidsmappe = FfmpegMappe(ffmpeg);
    k.feilFil = rapport;
    return k;
}

Biter ReplayValgFor(const QString& gain, const QString& peak) {
    Biter b;
    // Each value is written twice, on the first audio stream and as a global tag, giving four
    // -metadata options in all.
    for (const char* mal : {":s:a:0", ":g"}) {
        const QString m = QLatin1String(mal);
        b.valg(QStringLiteral("-metadata") + m).sitert(QStringLiteral("replaygain_track_gain="), gain);
        b.valg(QStringLiteral("-metadata") + m).sitert(QStringLiteral("replaygain_track_peak="), peak);
    }
    return b;
}

Kommando PodkastKommando(const QString& ffmpeg, const QString& mp3, const QString& bilde,
                         const Biter& replayValg, const QString& utfil) {
    Kommando k = ffmpegMed(ffmpeg, mp3);
    if (!bilde.isEmpty()) {
        k.valg(QStringLiteral("-i")).sitert(bilde);
        // Stream 0 of the MP3 and stream 0 of the picture are copied; the comment "Cover (front)"
        // on the picture stream is what ffmpeg's MP3 muxer takes as the front-cover picture type.
        k.valg(QStringLiteral("-map 0:0 -map 1:0 -codec copy -metadata:s:v"))
            .sitert(QStringLiteral("comment="), QStringLiteral("Cover (front)"));
    } else {
        // Without a cover the episode is copied as it is, tags added.
        k.valg(QStringLiteral("-map 0 -codec copy"));
    }
    // The replay-gain tags come after the maps, before the output file.
    k.legg(replayValg);
    ut(k, utfil);
    return k;
}

} // namespace vmt
