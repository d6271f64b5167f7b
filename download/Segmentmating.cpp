#include "download/Segmenthenting.h"

#include "download/SegmenthentingIndre.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vmt {

bool Segmenthenting::kanSkjotes() const {
    for (const Segmentplan& p : d->planer) {
        // An init segment only before the first media segment: one that
        // comes later belongs to a new stream.
        for (int i = 0; i < p.deler.size(); ++i)
            if (p.deler[i].diskontinuitet || (p.deler[i].init && i > 0)) return false;
    }
    return !d->planer.isEmpty();
}

bool Segmenthenting::startStrom() {
    Indre& x = *d;
    if (!x.startet || !x.ror.isEmpty() || !kanSkjotes()) return false;
    for (int s = 0; s < x.planer.size(); ++s) {
        const QString navn = QDir(x.mappe).filePath(QStringLiteral("spor%1.strom").arg(s + 1));
        const QByteArray sti = QFile::encodeName(navn);
        unlink(sti.constData());
        if (mkfifo(sti.constData(), 0600) != 0) {
            x.rapport.LoggLinje(QStringLiteral("Feil! Kan ikke lage ") + navn + QStringLiteral(": ") +
                                    QString::fromLocal8Bit(std::strerror(errno)),
                                true);
            x.ror.clear();
            return false;
        }
        x.ror << navn;
    }
    x.materStopp = false;
    for (int s = 0; s < x.planer.size(); ++s)
        x.matere.emplace_back([&x, s] { x.mat(s); });
    return true;
}

bool Segmenthenting::strommer() const {
    return !d->ror.isEmpty();
}

QString Segmenthenting::strom(const QString& adresse) const {
    for (int i = 0; i < d->planer.size() && i < d->ror.size(); ++i)
        if (d->planer[i].adresse == adresse) return d->ror[i];
    return QString();
}

void Segmenthenting::stoppStrom() {
    d->stoppMating();
    for (const QString& r : d->ror)
        QFile::remove(r);
    d->ror.clear();
}

void Segmenthenting::Indre::mat(int spor) {
    // A reader that went away makes write() fail with EPIPE; the signal that
    // comes with it stays blocked on this thread and is taken before it ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const QByteArray sti = QFile::encodeName(ror[spor]);
    // Opened for writing once the reader has opened it, until told to stop.
    int ut = -1;
    while (!materStopp) {
        ut = ::open(sti.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (ut >= 0 || errno != ENXIO) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ut < 0) return;
    fcntl(ut, F_SETFL, fcntl(ut, F_GETFL) & ~O_NONBLOCK);
    // A larger pipe than the 64 kB the system gives: the reader and this
    // thread wake each other far less often. Left as it is where refused.
    fcntl(ut, F_SETPIPE_SZ, 1 << 20);
    std::vector<char> buffer(size_t(256) * 1024);
    const Segmentplan& p = planer[spor];
    bool ok = true;
    for (int i = 0; ok && i < p.deler.size(); ++i) {
        {
            std::unique_lock<std::mutex> g(laas);
            klarCv.wait(g, [&] { return klar[size_t(spor)][size_t(i)] || ferdig || materStopp; });
            if (!klar[size_t(spor)][size_t(i)] || materStopp) break;
        }
        const QByteArray fil = QFile::encodeName(QDir(mappe).filePath(p.deler[i].fil));
        const int inn = ::open(fil.constData(), O_RDONLY | O_CLOEXEC);
        if (inn < 0) break;
        // The file's pages go into the pipe without a copy through this
        // process; where the system cannot do that, read and write.
        bool kopier = false;
        for (;;) {
            const ssize_t n =
                ::splice(inn, nullptr, ut, nullptr, buffer.size(), SPLICE_F_MOVE | SPLICE_F_MORE);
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
            const ssize_t n = ::read(inn, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            for (ssize_t gitt = 0; gitt < n;) {
                const ssize_t w = ::write(ut, buffer.data() + gitt, size_t(n - gitt));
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
    }
    ::close(ut);
    const timespec ingen{0, 0};
    while (sigtimedwait(&pipe, nullptr, &ingen) > 0) {
    }
}

void Segmenthenting::Indre::stoppMating() {
    {
        std::lock_guard<std::mutex> g(laas);
        materStopp = true;
    }
    klarCv.notify_all();
    for (std::thread& t : matere)
        if (t.joinable()) t.join();
    matere.clear();
}

} // namespace vmt
