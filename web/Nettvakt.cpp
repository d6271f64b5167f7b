#include "web/Nettvakt.h"

#include "web/Vertsjekk.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vmt {

namespace {

// The longest request head the gate reads, and how long it waits for it.
constexpr int MaksHode = 16384;
constexpr int HodeFristMs = 30000;

const char Nektet[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

void lukk(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool sendAlt(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t s = ::send(fd, data, n, MSG_NOSIGNAL);
        if (s <= 0) return false;
        data += s;
        n -= size_t(s);
    }
    return true;
}

int kobleTil(const QByteArray& vert, const QByteArray& port) {
    addrinfo hint{};
    hint.ai_family = AF_UNSPEC;
    hint.ai_socktype = SOCK_STREAM;
    addrinfo* svar = nullptr;
    if (::getaddrinfo(vert.constData(), port.constData(), &hint, &svar) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = svar; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) lukk(fd);
    }
    ::freeaddrinfo(svar);
    return fd;
}

} // namespace

// Shared by the gate and its threads: a thread that is still busy when the
// gate ends (a certificate check can take its time) keeps it alive, so the
// end never waits for one.
struct Nettvakt::Indre : std::enable_shared_from_this<Nettvakt::Indre> {
    ~Indre() {
        lukk(lytter);
        lukk(stoppRor[0]);
        lukk(stoppRor[1]);
    }

    int lytter = -1;
    int port = 0;
    int stoppRor[2] = {-1, -1}; // written once at the end: every wait wakes
    std::thread mottak;

    std::mutex laas;
    std::vector<std::thread> tilkoblinger;
    QStringList avvist;
    QHash<QByteArray, QString> vertsvar; // "host:port" -> empty (trusted) or the reason

    void avvis(const QString& hva) {
        std::lock_guard<std::mutex> l(laas);
        avvist << hva;
    }

    // Polls the descriptors (one or two) and the stop pipe; false when stopping.
    bool vent(pollfd* fds, nfds_t n, int ms) {
        pollfd alle[3];
        std::copy(fds, fds + n, alle);
        alle[n] = pollfd{stoppRor[0], POLLIN, 0};
        const int r = ::poll(alle, n + 1, ms);
        if (alle[n].revents) return false;
        for (nfds_t i = 0; i < n; ++i)
            fds[i].revents = alle[i].revents;
        return r >= 0;
    }

    QString sjekkVert(const QByteArray& vertPort) {
        {
            std::lock_guard<std::mutex> l(laas);
            const auto it = vertsvar.constFind(vertPort);
            if (it != vertsvar.constEnd()) return *it;
        }
        QString grunn = SjekkSikkerVertNa(QStringLiteral("https://") + QString::fromLatin1(vertPort) + '/');
        std::lock_guard<std::mutex> l(laas);
        vertsvar.insert(vertPort, grunn);
        return grunn;
    }

    void tunnel(int klient, int vert) {
        char buf[65536];
        for (;;) {
            pollfd fds[2] = {{klient, POLLIN, 0}, {vert, POLLIN, 0}};
            if (!vent(fds, 2, -1)) return;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || !sendAlt(fds[1 - i].fd, buf, size_t(n))) return;
            }
        }
    }

    void betjen(int klient) {
        QByteArray hode;
        char buf[4096];
        while (!hode.contains("\r\n\r\n")) {
            pollfd fd{klient, POLLIN, 0};
            if (!vent(&fd, 1, HodeFristMs) || !(fd.revents & POLLIN)) return lukk(klient);
            const ssize_t n = ::recv(klient, buf, sizeof buf, 0);
            if (n <= 0 || hode.size() + n > MaksHode) return lukk(klient);
            hode.append(buf, n);
        }
        const qsizetype slutt = hode.indexOf("\r\n\r\n") + 4;
        const QList<QByteArray> linje = hode.left(hode.indexOf("\r\n")).split(' ');
        const QByteArray metode = linje.value(0);
        const QByteArray mal = linje.value(1);
        if (metode != "CONNECT") {
            // Plain http: never for a programme that came over https.
            avvis(QString::fromLatin1(mal));
            sendAlt(klient, Nektet, sizeof Nektet - 1);
            return lukk(klient);
        }
        const qsizetype kolon = mal.lastIndexOf(':');
        QByteArray vert = kolon > 0 ? mal.left(kolon) : QByteArray();
        const QByteArray port = kolon > 0 ? mal.mid(kolon + 1) : QByteArray();
        if (vert.startsWith('[') && vert.endsWith(']')) vert = vert.mid(1, vert.size() - 2);
        bool ok = false;
        const int portnr = port.toInt(&ok);
        QString grunn;
        if (vert.isEmpty() || !ok || portnr <= 0 || portnr > 65535)
            grunn = QStringLiteral("ugyldig mål");
        else
            grunn = sjekkVert(mal);
        int ut = grunn.isEmpty() ? kobleTil(vert, port) : -1;
        if (grunn.isEmpty() && ut < 0) grunn = QStringLiteral("fikk ikke kontakt");
        if (!grunn.isEmpty()) {
            avvis(QString::fromLatin1(mal) + QStringLiteral(": ") + grunn);
            sendAlt(klient, Nektet, sizeof Nektet - 1);
            return lukk(klient);
        }
        static const char ok200[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (sendAlt(klient, ok200, sizeof ok200 - 1) &&
            (slutt >= hode.size() || sendAlt(ut, hode.constData() + slutt, size_t(hode.size() - slutt))))
            tunnel(klient, ut);
        lukk(ut);
        lukk(klient);
    }

    void ta() {
        for (;;) {
            pollfd fd{lytter, POLLIN, 0};
            if (!vent(&fd, 1, -1)) return;
            if (!(fd.revents & POLLIN)) continue;
            const int klient = ::accept4(lytter, nullptr, nullptr, SOCK_CLOEXEC);
            if (klient < 0) continue;
            std::lock_guard<std::mutex> l(laas);
            tilkoblinger.emplace_back([selv = shared_from_this(), klient] { selv->betjen(klient); });
        }
    }
};

Nettvakt::Nettvakt() : d(std::make_shared<Indre>()) {
    if (::pipe2(d->stoppRor, O_CLOEXEC) != 0) return;
    d->lytter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lengde = sizeof a;
    if (d->lytter < 0 || ::bind(d->lytter, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(d->lytter, 64) != 0 ||
        ::getsockname(d->lytter, reinterpret_cast<sockaddr*>(&a), &lengde) != 0) {
        lukk(d->lytter);
        return;
    }
    d->port = ntohs(a.sin_port);
    d->mottak = std::thread([selv = d] { selv->ta(); });
}

Nettvakt::~Nettvakt() {
    if (d->stoppRor[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(d->stoppRor[1], &c, 1);
    }
    if (d->mottak.joinable()) d->mottak.join();
    // The acceptor has ended: no thread is added any more. Each connection
    // ends at the stop signal; one inside a certificate check ends after it.
    lukk(d->lytter);
    std::lock_guard<std::mutex> l(d->laas);
    for (std::thread& t : d->tilkoblinger)
        t.detach();
}

bool Nettvakt::startet() const {
    return d->port > 0;
}

QString Nettvakt::adresse() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(d->port);
}

QStringList Nettvakt::avvist() const {
    std::lock_guard<std::mutex> l(d->laas);
    return d->avvist;
}

} // namespace vmt
