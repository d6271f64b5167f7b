#pragma once
// A media playlist read into the pieces the program fetches itself: its
// segments and init segments in playback order, their byte ranges and keys,
// and the names of their files.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

// A media playlist as read: its address and its text.
struct Spilleliste {
    QString adresse;
    QByteArray tekst;
};

// One piece of a track: a media segment or an initialisation segment.
struct Segmentdel {
    QString adresse;
    qint64 fra = 0;
    qint64 lengde = -1; // #EXT-X-BYTERANGE; -1: the whole resource
    int nokkel = -1;    // index into Segmentplan::nokler; -1: not encrypted
    QByteArray iv;      // 16 bytes when encrypted
    bool init = false;  // #EXT-X-MAP
    double sekunder = 0;
    bool diskontinuitet = false; // #EXT-X-DISCONTINUITY before it
    int map = -1;                // a media segment's init segment (index into deler); -1: none
    QString fil;                 // its file's name in the folder
};

// A media playlist made into the pieces to fetch, in playback order (an init
// segment before the first segment it applies to).
struct Segmentplan {
    QString adresse;
    QVector<Segmentdel> deler;
    QStringList nokler; // key addresses (AES-128)
    int segmenter = 0;  // media segments (deler without the init segments)
    double maalvarighet = 0;
    QString feil; // why the program cannot fetch it; empty when it can
};

// Reads a media playlist. Every address in it must pass AdresseFeil
// (httpTillatt as for the programme); keys other than AES-128 (SAMPLE-AES,
// DRM) and a master playlist give feil. sporNr names the files ("s1-00001.ts").
Segmentplan LesSegmentplan(const QByteArray& tekst, const QString& adresse, bool httpTillatt, int sporNr = 0);

// The AES-128 IV of a segment whose key names none: its media sequence
// number, big-endian in 16 bytes.
QByteArray SekvensIv(qint64 nr);

} // namespace vmt
