#pragma once
// Segment variants of the generated media, beside them on the fake server
// (/medier/seg/...), each a folder with video.m3u8 and lyd.m3u8: "ts" (six
// 1 s TS segments each), "aes" (the same, the video's segments encrypted
// with AES-128 by the openssl command: the first three with the sequence
// number as IV, the rest with an IV of their own), "byte" (each track one
// file read by byte ranges). Made on first use.

#include <QByteArray>
#include <QString>

namespace vmt {

struct Segmentmedier {
    QString mappe; // <Testmedier::medier>/seg
    QByteArray nokkel;
    bool klar = false;
    static const Segmentmedier& hent();
};

} // namespace vmt
