/*
 * Makes real media files with ffmpeg, once per process, under a static temporary folder laid out
 * as the fake server's world, and hands out their paths through Testmedier::hent. lag chains every
 * ffmpeg call and file write with &&, so the first failure skips the rest and leaves klar false.
 * hent keeps that result in a function-local static, so both the work and any failure happen only
 * once. Beside this, the file puts a master playlist straight into a view's programme as the
 * analysis would leave it, and reads ffprobe's JSON description of an output file.
 */
#include "Testmedier.h"

#include "Programkjoring.h"
#include "TestVisning.h"
#include "analysis/Strommer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace vmt {

namespace {

// Runs ffmpeg showing only errors, with -y so existing files are overwritten; the result is
// KjorVerktoy's success flag.
bool ffmpeg(const QStringList& args) {
    return KjorVerktoy(QStringLiteral("ffmpeg"),
                       QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
}

// Succeeds only when the file opens for writing and every byte is written; a short write counts as
// failure.
bool skriv(const QString& fil, const QByteArray& innhold) {
    QFile f(fil);
    return f.open(QIODevice::WriteOnly) && f.write(innhold) == innhold.size();
}

// Lists five two-second segments of the noise stream, ten seconds in all, followed by one segment
// on a path under /_/. The header comment in lag ties that path to the server stopping.
QByteArray stoppListe() {
    QByteArray l = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (int i = 0; i < 5; ++i)
        l += "#EXTINF:2.0,\nlang_00" + QByteArray::number(i) + ".ts\n";
    return l + "#EXTINF:2.0,\n/_/stall?s.ts\n#EXT-X-ENDLIST\n";
}

// rot is static, so the files outlive lag and stay for the whole process; QTemporaryDir removes
// them at exit.
Testmedier lag() {
    static QTemporaryDir rot;
    Testmedier m;
    m.verden = rot.path() + QStringLiteral("/verden");
    m.medier = m.verden + QStringLiteral("/127.0.0.1/medier");
    QDir().mkpath(m.medier);
    const QString d = m.medier + QLatin1Char('/');
    const QStringList hls{
        "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod", "-hls_segment_filename"};
    // At 10 frames per second with -g 10, every second starts a keyframe, so the two-second cuts
    // fall on keyframes. The four-second inputs give two segments each, and the ten-second noise
    // input gives lang_000.ts to lang_004.ts, the five names stoppListe lists.
    bool ok = ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=4", "-c:v",
                                 "libx264", "-preset", "ultrafast", "-g", "10", "-an"} +
                     hls + QStringList{d + "video_%03d.ts", d + "video.m3u8"}) &&
              // Noise, so that ffmpeg's write buffers fill and the file visibly grows.
              ffmpeg(QStringList{"-f", "lavfi", "-i",
                                 "testsrc=size=160x90:rate=10:duration=10,noise=alls=100:allf=t", "-c:v",
                                 "libx264", "-preset", "ultrafast", "-qp", "10", "-g", "10", "-an"} +
                     hls + QStringList{d + "lang_%03d.ts", d + "lang.m3u8"}) &&
              ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:a", "aac", "-b:a",
                                 "48k"} +
                     hls + QStringList{d + "lyd_%03d.ts", d + "lyd.m3u8"}) &&
              ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=3", "-c:a", "libmp3lame", "-b:a",
                      "64k", d + "episode.mp3"}) &&
              ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:duration=1", "-frames:v", "1",
                      rot.path() + "/cover.jpg"});
    // The master is written by hand so that it ties an audio group to the video variant and adds
    // an audio-only variant, both pointing at the playlists made above.
    ok = ok &&
         skriv(d + "master.m3u8",
               "#EXTM3U\n"
               "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Norsk\",DEFAULT=YES,URI=\"lyd.m3u8\"\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x90,CODECS=\"avc1.42c00d,mp4a.40.2\","
               "AUDIO=\"aud\"\n"
               "video.m3u8\n"
               "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\n"
               "lyd.m3u8\n") &&
         // A stream whose server stops sending after ten seconds.
         skriv(d + "stopp.m3u8", stoppListe()) &&
         skriv(rot.path() + "/teksting.vtt", "WEBVTT\n\n00:00:00.500 --> 00:00:02.000\nHei på deg\n\n"
                                             "00:00:02.500 --> 00:00:03.500\nHadet\n") &&
         skriv(rot.path() + "/kapitler.txt", "\xEF\xBB\xBF"
                                             "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Åpning\r\n"
                                             "CHAPTER02=00:00:02.500\r\nCHAPTER02NAME=Slutt\r\n");
    // HLS with fragmented-MP4 segments: video and a separate audio rendition,
    // each with its own initialisation segment, as SVT serves them.
    const QString f = m.medier + QStringLiteral("/fmp4/");
    // The same HLS options plus fragmented-MP4 segments. The master below lists video.m3u8 twice
    // with different bandwidths and resolutions, so two variants share one media playlist.
    const QStringList fmp4{"-f",  "hls", "-hls_time", "2", "-hls_playlist_type", "vod", "-hls_segment_type",
                           "fmp4"};
    ok = ok && QDir().mkpath(f) &&
         ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=4", "-c:v", "libx264",
                            "-preset", "ultrafast", "-g", "10", "-an"} +
                fmp4 +
                QStringList{"-hls_fmp4_init_filename", "video_init.mp4", "-hls_segment_filename",
                            f + "video_%03d.m4s", f + "video.m3u8"}) &&
         ffmpeg(
             QStringList{"-f", "lavfi", "-i", "sine=frequency=550:duration=4", "-c:a", "aac", "-b:a", "48k"} +
             fmp4 +
             QStringList{"-hls_fmp4_init_filename", "lyd_init.mp4", "-hls_segment_filename",
                         f + "lyd_%03d.m4s", f + "lyd.m3u8"}) &&
         skriv(f + "master.m3u8",
               "#EXTM3U\n"
               "#EXT-X-INDEPENDENT-SEGMENTS\n"
               "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"lyd\",NAME=\"Svenska\",LANGUAGE=\"sv\",DEFAULT=YES,"
               "URI=\"lyd.m3u8\"\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=150000,RESOLUTION=640x360,CODECS=\"avc1.42c00d,mp4a.40.2\","
               "AUDIO=\"lyd\"\n"
               "video.m3u8\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=1280x720,CODECS=\"avc1.42c00d,mp4a.40.2\","
               "AUDIO=\"lyd\"\n"
               "video.m3u8\n");
    // The cover and an MP3 whose name is in capitals, served beside the media.
    ok = ok && QFile::copy(rot.path() + "/cover.jpg", d + "cover.jpg") &&
         QFile::copy(d + "episode.mp3", d + "EPISODE.MP3");
    // The programme API's podcast manifest of episode "ep7".
    const QString api = m.verden + QStringLiteral("/psapi.vmt.localhost/playback/manifest/podcast");
    // {{PORT}} stays a placeholder in the JSON because the server's port is not known when the
    // files are made.
    ok = ok && QDir().mkpath(api) &&
         skriv(api + "/ep7?eea-portability=true",
               "{\"playable\":{\"assets\":[{\"url\":\"http://127.0.0.1:{{PORT}}/medier/episode.mp3\","
               "\"format\":\"MP3\",\"mimeType\":\"audio/mpeg\"}]}}");
    // bilde names the file outside medier; only its copy under medier is served. vtt and kapitler
    // are never placed under the world folder.
    m.bilde = rot.path() + "/cover.jpg";
    m.vtt = rot.path() + "/teksting.vtt";
    m.kapitler = rot.path() + "/kapitler.txt";
    m.klar = ok;
    return m;
}

} // namespace

// The function-local static runs lag once, even when several threads call first. Every later call
// gets the same object, also when klar is false.
const Testmedier& Testmedier::hent() {
    static const Testmedier m = lag();
    return m;
}

// Builds the lines in the stored form: HTTP header lines keeping their CR, an empty CR line, then
// the body. base is put before the EXT-X-MEDIA line and before each variant address, as the
// analysis stores them.
void settStromliste(TestVisning& v, const QString& base) {
    const QStringList linjer{
        "HTTP/1.1 200 OK\r",
        "Content-Type: application/vnd.apple.mpegurl\r",
        "\r",
        "#EXTM3U",
        base + "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Norsk\",DEFAULT=YES,URI=\"lyd.m3u8\"",
        "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x90,CODECS=\"avc1.42c00d,mp4a.40.2\",AUDIO=\"aud\"",
        base + "video.m3u8",
        "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=64000,CODECS=\"mp4a.40.2\"",
        base + "lyd.m3u8",
    };
    settStromliste(v, linjer);
}

// Clears the programme's entries and rebuilds them from each line holding #EXT-X-STREAM-INF,
// reading from index i on. The items are the entries' texts in the same order, so the base list
// gives the video first and the audio-only stream second. -1 leaves no item selected.
void settStromliste(TestVisning& v, const QStringList& linjer) {
    Program& p = v.program();
    p.ParamListe = linjer;
    p.strommer.clear();
    QStringList tekster;
    for (int i = 0; i < linjer.size(); ++i) {
        if (!linjer[i].contains(QLatin1String("#EXT-X-STREAM-INF:"))) continue;
        p.strommer << StromOppforingFra(linjer, i);
        tekster << p.strommer.last().tekst;
    }
    v.visProgram(v.tittel(), tekster, -1);
}

// waitForFinished gives false after 30 seconds or when ffprobe never starts, and both give an
// empty object. Output that is not a JSON object also parses to an empty one.
QJsonObject Ffprobe(const QString& fil) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_streams", "-show_chapters", "-show_format", "-of", "json", fil});
    if (!p.waitForFinished(30000)) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Keeps the entries of the streams array whose codec_type matches; a missing array gives an empty
// result.
QJsonArray FfprobeStrommer(const QJsonObject& info, const QString& type) {
    QJsonArray ut;
    for (const QJsonValue& s : info.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type) ut.append(s);
    return ut;
}

} // namespace vmt
