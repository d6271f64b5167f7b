/*
 * Linux file helpers that will not follow symbolic links: hashing a regular file, opening one for
 * writing, deleting a path or folder tree, and creating a private folder. Each either opens with
 * O_NOFOLLOW or checks with lstat or fstatat, then works through the descriptor, or by name
 * relative to a folder descriptor. EgenMappe decides whether a folder may be used, and
 * EgenTempmappe tries two further names when the shared one is refused.
 */
#include "platform/Egenfil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vmt {

namespace {

// Empties the folder open as fd and closes it; entries are removed by name
// within it, so a link found on the way is unlinked and never entered.
bool tomMappe(int fd) {
    // fdopendir takes over fd, so closedir closes it; on failure fd is closed here instead.
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry gone since readdir counts as removed; any other error makes the result
            // false, but the loop goes on with the rest.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int under = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // ok comes last, so an earlier failure still lets this subfolder be emptied; it must
            // be empty before unlinkat with AT_REMOVEDIR can succeed.
            ok = under >= 0 && tomMappe(under) && ok;
            ok = (unlinkat(fd, e->d_name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
        } else {
            ok = (unlinkat(fd, e->d_name, 0) == 0 || errno == ENOENT) && ok;
        }
    }
    closedir(d);
    return ok;
}

} // namespace

Filinnhold LesVanligFil(const QString& sti) {
    Filinnhold ut;
    // O_NONBLOCK keeps open from waiting on a FIFO at this name; fstat then rejects it like any
    // other non-regular file.
    const int fd = open(QFile::encodeName(sti).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ut;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ut;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return ut;
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    // f now owns fd and closes it, so nothing leaks here; ut is returned with vanlig false.
    if (!h.addData(&f)) return ut;
    ut.vanlig = true;
    ut.storrelse = qint64(st.st_size);
    ut.sha256 = h.result();
    return ut;
}

QString ApneForSkriving(QFile& f, const QString& sti) {
    f.close();
    f.setFileName(sti);
    const int fd = open(QFile::encodeName(sti).constData(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return errno == ELOOP ? QStringLiteral("navnet er en lenke")
                              : QString::fromLocal8Bit(std::strerror(errno));
    struct stat st {};
    QString grunn;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        grunn = QStringLiteral("navnet er ikke en vanlig fil");
    else if (ftruncate(fd, 0) != 0)
        grunn = QString::fromLocal8Bit(std::strerror(errno));
    else if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        grunn = f.errorString();
    if (!grunn.isEmpty()) close(fd);
    return grunn;
}

bool FjernUtenLenker(const QString& sti) {
    const QByteArray s = QFile::encodeName(sti);
    struct stat st {};
    if (lstat(s.constData(), &st) != 0) return errno == ENOENT;
    // Anything but a folder, a link to a folder included, is unlinked by name.
    if (!S_ISDIR(st.st_mode)) return unlink(s.constData()) == 0 || errno == ENOENT;
    const int fd = open(s.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    tomMappe(fd);
    return rmdir(s.constData()) == 0 || errno == ENOENT;
}

QString EgenMappe(const QString& sti) {
    const QByteArray s = QFile::encodeName(sti);
    const QString over = QFileInfo(sti).absolutePath();
    if (!QDir().mkpath(over)) return QStringLiteral("kan ikke lage mappen ") + over;
    if (mkdir(s.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("kan ikke lage mappen: ") + QString::fromLocal8Bit(std::strerror(errno));
    struct stat st {};
    if (lstat(s.constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return QStringLiteral("den er en lenke");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("den er ikke en mappe");
    if (st.st_uid != geteuid()) return QStringLiteral("den eies av en annen bruker");
    // Others may have put anything into a folder they could write to.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("andre brukere kan skrive i den (modus %1)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Only read and execute bits for others can remain here, since write bits were refused above:
    // mode 0755 becomes 0700, while 0775 never gets this far.
    if ((st.st_mode & 077) && chmod(s.constData(), 0700) != 0)
        return QStringLiteral("kan ikke stenge den for andre brukere");
    return QString();
}

QString EgenTempmappe(const QString& navn, QString* avvist) {
    if (avvist) avvist->clear();
    QString forste = QDir(QDir::tempPath()).filePath(navn);
    const QString grunn = EgenMappe(forste);
    if (grunn.isEmpty()) return forste;
    if (avvist) *avvist = forste + QStringLiteral(": ") + grunn;
    // Second choice is the name with the effective user id appended, e.g. forste-1000. The third
    // is mkdtemp, which makes a fresh 0700 folder with a random suffix; if that fails too, egen is
    // returned.
    QString egen = forste + QLatin1Char('-') + QString::number(geteuid());
    if (EgenMappe(egen).isEmpty()) return egen;
    QByteArray mal = QFile::encodeName(forste + QStringLiteral("-XXXXXX"));
    if (mkdtemp(mal.data())) return QFile::decodeName(mal);
    return egen;
}

} // namespace vmt
