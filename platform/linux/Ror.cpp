#include "platform/Ror.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vmt {

namespace {

sigset_t bareSigpipe() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGPIPE);
    return s;
}

} // namespace

QString LagRor(const QString& sti) {
    const QByteArray s = QFile::encodeName(sti);
    unlink(s.constData());
    if (mkfifo(s.constData(), 0600) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

Rorinngang::Rorinngang() {
    // A reader that went away makes write() fail with EPIPE; the signal that
    // comes with it stays blocked on this thread and is taken before it ends.
    const sigset_t pipe = bareSigpipe();
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

Rorinngang::~Rorinngang() {
    if (m_ut >= 0) ::close(int(m_ut));
    const sigset_t pipe = bareSigpipe();
    const timespec ingen{0, 0};
    while (sigtimedwait(&pipe, nullptr, &ingen) > 0) {
    }
}

bool Rorinngang::apne(const QString& sti, const std::function<bool()>& stopp) {
    const QByteArray s = QFile::encodeName(sti);
    int ut = -1;
    while (!stopp()) {
        ut = ::open(s.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (ut >= 0 || errno != ENXIO) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ut < 0) return false;
    m_ut = ut;
    fcntl(ut, F_SETFL, fcntl(ut, F_GETFL) & ~O_NONBLOCK);
    // A larger pipe than the 64 kB the system gives: the reader and this
    // thread wake each other far less often. Left as it is where refused.
    fcntl(ut, F_SETPIPE_SZ, 1 << 20);
    m_buffer.resize(size_t(256) * 1024);
    return true;
}

bool Rorinngang::skrivFil(const QString& fil) {
    const int ut = int(m_ut);
    const QByteArray f = QFile::encodeName(fil);
    const int inn = ::open(f.constData(), O_RDONLY | O_CLOEXEC);
    if (inn < 0) return false;
    bool ok = true;
    // The file's pages go into the pipe without a copy through this
    // process; where the system cannot do that, read and write.
    bool kopier = false;
    for (;;) {
        const ssize_t n = ::splice(inn, nullptr, ut, nullptr, m_buffer.size(), SPLICE_F_MOVE | SPLICE_F_MORE);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
            kopier = true;
            break;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
    }
    for (; kopier;) {
        const ssize_t n = ::read(inn, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t gitt = 0; gitt < n;) {
            const ssize_t w = ::write(ut, m_buffer.data() + gitt, size_t(n - gitt));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            gitt += w;
        }
        if (!ok) break;
    }
    ::close(inn);
    return ok;
}

} // namespace vmt
