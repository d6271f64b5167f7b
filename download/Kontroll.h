#pragma once
// What a finished file holds, read with ffprobe (it comes with ffmpeg), and
// the judgement of whether it is whole.

#include "platform/Rapport.h"

#include <QString>
#include <QVector>

namespace vmt {

// One track of a media file.
struct SporLengde {
    QString type;         // "video", "audio", "subtitle"
    double sekunder = -1; // its duration; -1 when the file does not say
};

struct Medieinnhold {
    bool lest = false;    // ffprobe ran and read the file
    double sekunder = -1; // the file's duration; -1 unknown
    // The tracks in file order; a cover picture is not a track.
    QVector<SporLengde> spor;

    int antall(const QString& type) const;
};

// ffprobe beside the ffmpeg program ("…/ffmpeg" → "…/ffprobe", with ".exe"
// kept); a bare "ffmpeg" gives "ffprobe".
QString FfprobeSti(const QString& ffmpeg);

// ffprobe's JSON (-show_entries format=duration:stream=codec_type,duration:
// stream_tags=DURATION:stream_disposition=attached_pic) as the contents.
Medieinnhold TolkFfprobe(const QByteArray& json);

// Reads the file with ffprobe while the sink's events run. Not read (lest
// false) when ffprobe is missing or cannot read the file.
Medieinnhold LesMedieinnhold(Rapport& r, const QString& ffprobe, const QString& fil);

// A Matroska file's tracks and durations read by the program itself, from
// its Info, Tracks and Tags (the clusters passed over), as ffprobe gives
// them for such a file: a track's length from its DURATION tag. Not read
// (lest false) when the file is no Matroska file, its headers are cut, or
// it does not give its duration.
Medieinnhold LesMatroska(const QString& fil);

// Seconds as "m:ss", or "t:mm:ss" from one hour.
QString Klokketid(double sekunder);

} // namespace vmt
