#pragma once
// The final file's path, built from the title in one pass, and the free
// name beside a file that is already there.

#include <QString>

#include <functional>

namespace vmt {

// The most bytes of UTF-8 a saved file's name takes without its extension:
// what is written beside it under the same name ("….ufullstendig.mkv", 17
// bytes after it, "….nfo", "…-thumb.jpg") stays within a file name's 255.
inline constexpr qsizetype MaksStammeBytes = 255 - 17;

// folder + "/" + name + extension. The name stays inside the folder and
// visible: "/", control characters (C0, DEL, C1) and halves of broken
// surrogate pairs become "_" (for audio files line breaks become blanks
// first), leading "." and "-" become "_", an empty title gives "uten tittel",
// and the name is cut at a character boundary to MaksStammeBytes of UTF-8
// (and to 255 with the extension).
QString Sluttnavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd);

// The first of fil, "Tittel (2).mkv", "Tittel (3).mkv", ... in fil's folder
// for which finnes is false: the number goes before the extension (the text
// after the name's last "."), and the name is cut at a character boundary
// to keep within 255 bytes of UTF-8, and "Tittel (2)" within MaksStammeBytes.
// Empty when every number up to 9999 is taken.
QString LedigSluttnavn(const QString& fil, const std::function<bool(const QString&)>& finnes);

} // namespace vmt
