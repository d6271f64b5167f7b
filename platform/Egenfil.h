#pragma once
// Files and folders that are the program's own: reached without following a
// link, regular files only, folders only the user may enter. What another
// user or a stale link left under one of the program's names is never read
// as the program's own, written through, or removed through.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vmt {

// A regular file read without following a link: its size and SHA-256.
// vanlig is false (and nothing read) for a link, a folder, a pipe or a
// missing file.
struct Filinnhold {
    bool vanlig = false;
    qint64 storrelse = -1;
    QByteArray sha256;
};
Filinnhold LesVanligFil(const QString& sti);

// Opens sti for writing, created with mode 0600 or emptied, never through a
// link: a link or anything but a regular file of that name makes it fail.
// Empty when open, else why not.
QString ApneForSkriving(QFile& f, const QString& sti);

// Removes sti without following a link: a link (also one to a folder) is
// unlinked, a folder's entries are removed the same way and then the
// folder. True when nothing is left under the name.
bool FjernUtenLenker(const QString& sti);

// The folder at sti as a folder of the user's own: made with mode 0700 when
// missing (with its parents), then checked to be a folder (not a link),
// owned by the user, and closed to others. Empty when it is, else why not,
// in words for the log.
QString EgenMappe(const QString& sti);

// A folder of the user's own named navn in the system's temporary folder
// ($TMPDIR), made or checked with EgenMappe. Where that name is taken by
// something that does not pass (another user's folder, a link, a folder
// others may write to; left as it is), navn + "-" + the user's number
// beside it, and failing that a new folder of a unique name. avvist, when
// given, says which folder was passed over and why (empty when none was).
QString EgenTempmappe(const QString& navn, QString* avvist = nullptr);

} // namespace vmt
