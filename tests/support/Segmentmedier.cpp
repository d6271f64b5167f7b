/*
 * Builds the segment variants of the test media once: ffmpeg writes plain HLS and single-file
 * byte-range HLS of a 6 s video and a 6 s tone. openssl then encrypts each video segment into the
 * aes folder, while a playlist with key tags is written by hand. Every step is chained through ok,
 * so the first failure skips the rest and leaves klar false.
 */
#include "Segmentmedier.h"

#include "Programkjoring.h"
#include "Testmedier.h"

#include <QDir>
#include <QFile>

namespace vmt {

namespace {

QByteArray les(const QString& fil) {
    QFile f(fil);
    // An unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool skriv(const QString& fil, const QByteArray& innhold) {
    QFile f(fil);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(innhold) == innhold.size();
}

bool hls(const QString& mappe, const QString& navn, bool video, const QStringList& ekstra) {
    // A keyframe every 10 frames at 10 fps gives one keyframe per second, which lets the 1 s
    // hls_time cut six equal segments.
    const QStringList kilde =
        video
            ? QStringList{"-f",   "lavfi",   "-i",      "testsrc=size=160x90:rate=10:duration=6",
                          "-c:v", "libx264", "-preset", "ultrafast",
                          "-g",   "10",      "-an"}
            : QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "aac", "-b:a", "48k"};
    // -y overwrites output left by an earlier run.
    return KjorVerktoy("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + kilde +
                                     QStringList{"-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod"} +
                                     ekstra + QStringList{mappe + "/" + navn + ".m3u8"});
}

Segmentmedier lag() {
    Segmentmedier m;
    m.mappe = Testmedier::hent().medier + QStringLiteral("/seg");
    m.nokkel = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QString ts = m.mappe + "/ts", aes = m.mappe + "/aes", byte = m.mappe + "/byte";
    bool ok = QDir().mkpath(ts) && QDir().mkpath(aes) && QDir().mkpath(byte) &&
              hls(ts, "video", true, {"-hls_segment_filename", ts + "/video_%03d.ts"}) &&
              hls(ts, "lyd", false, {"-hls_segment_filename", ts + "/lyd_%03d.ts"}) &&
              hls(byte, "video", true, {"-hls_flags", "single_file"}) &&
              hls(byte, "lyd", false, {"-hls_flags", "single_file"});
    // AES-128: the video's segments encrypted one by one, the audio as it is.
    const QByteArray egenIv = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";
    // The audio playlist and its segments are copied unchanged.
    ok = ok && skriv(aes + "/nokkel.key", m.nokkel) && QFile::copy(ts + "/lyd.m3u8", aes + "/lyd.m3u8");
    QByteArray liste = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                       "#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-KEY:METHOD=AES-128,URI=\"nokkel.key\"\n";
    const QByteArray tsListe = les(ts + "/video.m3u8");
    int nr = 0;
    // Only #EXTINF and segment lines are taken from the generated playlist; its header is replaced
    // by the one built above.
    for (const QByteArray& l : tsListe.split('\n')) {
        if (l.startsWith("#EXTINF")) liste += l + '\n';
        if (l.isEmpty() || l.startsWith('#')) continue;
        const QString navn = QString::fromLatin1(l);
        // Each video segment also keeps an unencrypted copy named klar-<name> beside the encrypted
        // one.
        ok = ok && QFile::copy(ts + "/" + navn, aes + "/klar-" + navn);
        // With the media sequence starting at 0, segment nr's IV is nr as 32 hex digits. For nr 2
        // that is 31 zeros followed by "2", the IV HLS assumes when the key tag gives none.
        const QByteArray iv = nr < 3 ? QByteArray::number(nr, 16).rightJustified(32, '0') : egenIv;
        // From the fourth segment on, a second key tag names the explicit IV, placed just before
        // that segment's URI.
        if (nr == 3) liste += "#EXT-X-KEY:METHOD=AES-128,URI=\"nokkel.key\",IV=0x" + egenIv + "\n";
        ok = ok && KjorVerktoy("openssl",
                               {"enc", "-aes-128-cbc", "-K", QString::fromLatin1(m.nokkel.toHex()), "-iv",
                                QString::fromLatin1(iv), "-in", ts + "/" + navn, "-out", aes + "/" + navn});
        liste += l + '\n';
        ++nr;
    }
    liste += "#EXT-X-ENDLIST\n";
    for (const QString& lyd : QDir(ts).entryList({"lyd_*.ts"}, QDir::Files))
        ok = ok && QFile::copy(ts + "/" + lyd, aes + "/" + lyd);
    // Six 1 s segments are expected; any other count marks the media as not ready.
    ok = ok && nr == 6 && skriv(aes + "/video.m3u8", liste);
    m.klar = ok;
    return m;
}

} // namespace

const Segmentmedier& Segmentmedier::hent() {
    // Built on the first call and cached, failure included, so a failed build is never retried.
    static const Segmentmedier m = lag();
    return m;
}

} // namespace vmt
