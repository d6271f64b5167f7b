#pragma once
// A media playlist as the download job reads it before ffmpeg does: its
// length and every address in it, so that ffmpeg reaches only web addresses
// the program has checked, and the finished file can be held against the
// length the service promised.

#include "web/Attributter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vmt {

struct Medieliste {
    bool lest = false;   // the text is a playlist ("#EXTM3U" first)
    bool master = false; // it lists streams, not segments
    double sekunder = 0; // the total of its #EXTINF lengths
    int segmenter = 0;
    bool slutt = false; // #EXT-X-ENDLIST: the list is complete
    // Every address in it, resolved against the playlist's own: segments,
    // #EXT-X-MAP and #EXT-X-KEY URIs, and the playlists of a master.
    QStringList adresser;
};

Medieliste LesMedieliste(const QByteArray& tekst, const QString& adresse);

// Empty when the address may be handed to ffmpeg: an absolute http or https
// address with a host, and plain http only where httpTillatt. Otherwise the
// reason, in Norwegian.
QString AdresseFeil(const QString& adresse, bool httpTillatt);

} // namespace vmt
