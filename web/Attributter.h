#pragma once
// The attribute lists of HLS playlist tags (#EXT-X-MEDIA, #EXT-X-STREAM-INF,
// #EXT-X-KEY, #EXT-X-MAP): NAME=value pairs in any order, separated by
// commas; a quoted value may hold commas.

#include <QString>

namespace vmt {

// The value of one attribute, found by name; null when the list has none.
// A quoted value comes without its quotes.
QString Attributt(const QString& liste, const QString& navn);

} // namespace vmt
