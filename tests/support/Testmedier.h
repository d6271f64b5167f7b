#pragma once
// Tiny media made with ffmpeg once per test executable, laid out as a world
// for the fake server (host folder 127.0.0.1, path /medier/), and ffprobe's
// view of a finished file.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vmt {

class TestVisning;

struct Testmedier {
    QString verden;   // world folder for FalskTjener
    QString medier;   // <verden>/127.0.0.1/medier: video.m3u8, lyd.m3u8, master.m3u8,
                      // stopp.m3u8 (stalls after ten seconds), episode.mp3, EPISODE.MP3,
                      // cover.jpg, fmp4/master.m3u8 (fragmented MP4, video 640x360 and
                      // 1280x720 with a separate audio group); and the podcast
                      // manifest of episode "ep7" on psapi.vmt.localhost
    QString bilde;    // a small JPEG cover
    QString vtt;      // WebVTT subtitles, two cues
    QString kapitler; // chapter file: two chapters, UTF-8 with BOM, CR LF
    bool klar = false;

    // Made on first use (about a second); klar is false when ffmpeg failed.
    static const Testmedier& hent();
};

// The master playlist of /medier/ as the analysis leaves it: ParamListe lines
// (header lines, relative addresses made absolute), the stream-choice items
// and the line of each item. The first item is the video, the second the
// audio-only stream.
void settStromliste(TestVisning& v, const QString& base);
// The same for the given lines: the programme's entries and the items.
void settStromliste(TestVisning& v, const QStringList& linjer);

// ffprobe -show_streams -show_chapters -show_format as JSON; empty on failure.
QJsonObject Ffprobe(const QString& fil);
// The streams of one codec_type ("video", "audio", "subtitle").
QJsonArray FfprobeStrommer(const QJsonObject& info, const QString& type);

} // namespace vmt
