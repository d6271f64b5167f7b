#pragma once
// What every audio-only save must give, whichever way the job made it (the
// two-pass download or "Rask nedlasting"): one audio track of the chosen
// codec, the cover attached as a picture, the chapters, and the replay-gain
// tags. Read back with ffprobe.

#include "support/Testmedier.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace vmt {

// The two audio formats: M4A with AAC as downloaded, or MP3 re-encoded.
struct Lydvalg {
    bool rekodAAC;
    const char* endelse;
    const char* kodek;
};
inline auto M4aOgMp3() {
    return testing::Values(Lydvalg{false, ".m4a", "aac"}, Lydvalg{true, ".mp3", "mp3"});
}

inline QString tag(const QJsonObject& o, const char* navn) {
    return o.value(QStringLiteral("tags")).toObject().value(QLatin1String(navn)).toString();
}
inline int disposisjon(const QJsonObject& o, const char* navn) {
    return o.value(QStringLiteral("disposition")).toObject().value(QLatin1String(navn)).toInt();
}
inline QStringList kapittelTitler(const QJsonObject& info) {
    QStringList t;
    for (const QJsonValue& k : info.value(QStringLiteral("chapters")).toArray())
        t << tag(k.toObject(), "title");
    return t;
}

// The file as an audio-only save with cover, chapters and replay gain; the
// ffprobe answer for the caller's own checks.
inline QJsonObject ForventLydfil(const QString& fil, const Lydvalg& valg) {
    const QJsonObject info = Ffprobe(fil);
    const QJsonArray lyd = FfprobeStrommer(info, QStringLiteral("audio"));
    EXPECT_EQ(lyd.size(), 1);
    EXPECT_EQ(lyd.at(0).toObject().value(QStringLiteral("codec_name")).toString(), valg.kodek);
    const QJsonArray bilder = FfprobeStrommer(info, QStringLiteral("video"));
    EXPECT_EQ(bilder.size(), 1);
    EXPECT_EQ(disposisjon(bilder.at(0).toObject(), "attached_pic"), 1);
    EXPECT_EQ(kapittelTitler(info), (QStringList{QStringLiteral("Åpning"), QStringLiteral("Slutt")}));
    const QJsonObject format = info.value(QStringLiteral("format")).toObject();
    EXPECT_TRUE(tag(format, "replaygain_track_gain").endsWith(QLatin1String(" dB")))
        << tag(format, "replaygain_track_gain").toStdString();
    EXPECT_FALSE(tag(format, "replaygain_track_peak").isEmpty());
    return info;
}

} // namespace vmt
