#include "platform/Navnbytte.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vmt {

bool ByttNavn(const QString& fra, const QString& til) {
    // rename() replaces the target in one step, as "-y" overwrote it before.
    return std::rename(QFile::encodeName(fra).constData(), QFile::encodeName(til).constData()) == 0;
}

Navnbytte ByttNavnUtenErstatning(const QString& fra, const QString& til) {
    const QByteArray f = QFile::encodeName(fra);
    const QByteArray t = QFile::encodeName(til);
    int feil = renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // A file system without it: a hard link is made only where no name is.
    if (feil == EINVAL || feil == ENOSYS) {
        feil = link(f.constData(), t.constData()) == 0 ? 0 : errno;
        if (feil == 0) {
            unlink(f.constData());
        } else if (feil != EEXIST) {
            // Nor links (FAT, some network shares): the name was free a moment ago.
            const QFileInfo fi(til);
            feil = fi.exists() || fi.isSymLink()                    ? EEXIST
                   : std::rename(f.constData(), t.constData()) == 0 ? 0
                                                                    : errno;
        }
    }
    return feil == 0 ? Navnbytte::Gjort : feil == EEXIST ? Navnbytte::Opptatt : Navnbytte::Feilet;
}

} // namespace vmt
