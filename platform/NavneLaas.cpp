/*
 * A lock per name held by this process: an exclusive, non-blocking flock on a file named by the
 * SHA-256 of the name, in the runtime folder or the temporary folder.
 */
#include "platform/NavneLaas.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vmt {

QString NavneLaas::mappe() {
    // The temporary folder is used when XDG_RUNTIME_DIR is unset or missing.
    QString d = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (d.isEmpty() || !QDir(d).exists()) d = QDir::tempPath();
    return d;
}

QString NavneLaas::filFor(const QString& navn) {
    // The hex hash gives a file name of fixed length with no path characters in it.
    const QByteArray hash = QCryptographicHash::hash(navn.toUtf8(), QCryptographicHash::Sha256).toHex();
    return mappe() + QStringLiteral("/vmt-strimhent-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

std::unique_ptr<NavneLaas> NavneLaas::opprett(const QString& navn, Utfall& utfall) {
    utfall = Utfall::Feilet;
    if (navn.isEmpty() || navn.size() > MaksNavnLengde) return nullptr;
    const QByteArray sti = QFile::encodeName(filFor(navn));
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and with it the lock.
    const int fd = ::open(sti.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::unique_ptr<NavneLaas> laas(new NavneLaas(fd));
    // When another holder has the lock, the object is still returned with FinnesAllerede, so the
    // caller must check utfall.
    utfall = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Utfall::Tatt : Utfall::FinnesAllerede;
    return laas;
}

NavneLaas::~NavneLaas() {
    if (m_fd >= 0) ::close(m_fd); // closing the file releases the lock
}

} // namespace vmt
