/*
 * A named lock shared between processes, built on flock over a file in XDG_RUNTIME_DIR, or in the
 * temp folder when that is unset or missing. The name is hashed into the file name, so any text
 * maps to a fixed path. The file's content doubles as a note of the last finished output:
 * skrivFerdig writes a millisecond time and a path, and nyligFerdig reads them back.
 */
#include "platform/NavneLaas.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vmt {

QString NavneLaas::mappe() {
    QString d = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (d.isEmpty() || !QDir(d).exists()) d = QDir::tempPath();
    return d;
}

QString NavneLaas::filFor(const QString& navn) {
    const QByteArray hash = QCryptographicHash::hash(navn.toUtf8(), QCryptographicHash::Sha256).toHex();
    return mappe() + QStringLiteral("/vmt-strimhent-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

std::unique_ptr<NavneLaas> NavneLaas::opprett(const QString& navn, Utfall& utfall) {
    utfall = Utfall::Feilet;
    if (navn.isEmpty() || navn.size() > MaksNavnLengde) return nullptr;
    const QByteArray sti = QFile::encodeName(filFor(navn));
    const int fd = ::open(sti.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    std::unique_ptr<NavneLaas> laas(new NavneLaas(fd));
    // The object is returned even when another process holds the lock, so its note can still be
    // read; FinnesAllerede tells the two cases apart.
    utfall = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? Utfall::Tatt : Utfall::FinnesAllerede;
    return laas;
}

std::unique_ptr<NavneLaas> NavneLaas::opprettFor(const QString& slag, const QString& tekst, Utfall& utfall) {
    const QByteArray hash = QCryptographicHash::hash(tekst.toUtf8(), QCryptographicHash::Sha256).toHex();
    return opprett(slag + QLatin1Char(':') + QString::fromLatin1(hash), utfall);
}

void NavneLaas::skrivFerdig(const QString& sluttfil) {
    const QByteArray post =
        QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n' + sluttfil.toUtf8();
    if (::ftruncate(m_fd, 0) != 0) return;
    ::pwrite(m_fd, post.constData(), size_t(post.size()), 0);
}

QString NavneLaas::nyligFerdig(qint64 innenMs) const {
    char buffer[8192];
    const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) return QString();
    const QByteArray post(buffer, qsizetype(n));
    const qsizetype skille = post.indexOf('\n');
    if (skille <= 0) return QString();
    bool ok = false;
    const qint64 tid = post.left(skille).toLongLong(&ok);
    const qint64 alder = QDateTime::currentMSecsSinceEpoch() - tid;
    // Example: a note written at 1000 ms and read at 4000 ms with innenMs 5000 gives alder 3000,
    // so the path is returned; a clock set back gives a negative age and an empty result.
    if (!ok || alder < 0 || alder > innenMs) return QString();
    return QString::fromUtf8(post.mid(skille + 1));
}

NavneLaas::~NavneLaas() {
    if (m_fd >= 0) ::close(m_fd); // closing the file releases the lock
}

} // namespace vmt
