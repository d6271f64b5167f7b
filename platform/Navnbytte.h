#pragma once
// A file given a new name in one step: either replacing what has that name,
// or never replacing it (the finished file beside one already there).

#include <QString>

namespace vmt {

// Gives fra the name til, replacing a file of that name in the same step;
// false when the rename failed.
bool ByttNavn(const QString& fra, const QString& til);

enum class Navnbytte {
    Gjort,   // fra has the name til
    Opptatt, // a file (or a link, also a dangling one) has the name: left as it is
    Feilet,  // another failure (fra missing, no rights)
};

// Gives fra the name til only where nothing has that name. On a file system
// that cannot rename that way, a hard link takes the name instead; where
// neither can, the name is checked and fra renamed right after.
Navnbytte ByttNavnUtenErstatning(const QString& fra, const QString& til);

} // namespace vmt
