#pragma once
// The final file's path, built from the title in one pass.

#include <QString>

namespace vmt {

// folder + "/" + name + extension. The name stays inside the folder and
// visible: "/", control characters (C0, DEL, C1) and halves of broken
// surrogate pairs become "_" (for audio files line breaks become blanks
// first), leading "." and "-" become "_", an empty title gives "uten tittel",
// and the name is cut at a character boundary to fit 255 bytes of UTF-8 with
// the extension.
QString Sluttnavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd);

} // namespace vmt
