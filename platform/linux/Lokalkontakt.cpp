/*
 * Thin wrappers over POSIX sockets, where a Kontakt is a plain file descriptor, plus Lokalkontakt,
 * a TCP listener on the loopback address with a self-pipe. The constructor binds to port 0 so the
 * system picks a free port, which getsockname reads back into m_port. ta accepts a connection,
 * vent polls up to two sockets together with the pipe, and stopp writes a byte so a vent blocked
 * on another thread returns false.
 */
#include "platform/Lokalkontakt.h"

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vmt {

namespace {

int fd(Kontakt k) {
    return int(k);
}

} // namespace

void Lukk(Kontakt& k) {
    if (k >= 0) ::close(fd(k));
    k = IngenKontakt;
}

bool SendAlt(Kontakt k, const char* data, qint64 n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short send advances
        // data and sends the rest.
        const ssize_t s = ::send(fd(k), data, size_t(n), MSG_NOSIGNAL);
        if (s <= 0) return false;
        data += s;
        n -= s;
    }
    return true;
}

qint64 Motta(Kontakt k, char* data, qint64 n) {
    return ::recv(fd(k), data, size_t(n), 0);
}

Kontakt KobleTil(const QByteArray& vert, const QByteArray& port) {
    addrinfo hint{};
    hint.ai_family = AF_UNSPEC;
    hint.ai_socktype = SOCK_STREAM;
    addrinfo* svar = nullptr;
    if (::getaddrinfo(vert.constData(), port.constData(), &hint, &svar) != 0) return IngenKontakt;
    Kontakt k = IngenKontakt;
    // Addresses are tried in getaddrinfo's order until one connects; Lukk resets k to
    // IngenKontakt, so the loop continues after a failed connect.
    for (addrinfo* a = svar; a && k < 0; a = a->ai_next) {
        k = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (k >= 0 && ::connect(fd(k), a->ai_addr, a->ai_addrlen) != 0) Lukk(k);
    }
    ::freeaddrinfo(svar);
    return k;
}

Lokalkontakt::Lokalkontakt() {
    int ror[2];
    if (::pipe2(ror, O_CLOEXEC) != 0) return;
    m_stopp[0] = ror[0];
    m_stopp[1] = ror[1];
    m_lytter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lengde = sizeof a;
    if (m_lytter < 0 || ::bind(fd(m_lytter), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd(m_lytter), 64) != 0 ||
        ::getsockname(fd(m_lytter), reinterpret_cast<sockaddr*>(&a), &lengde) != 0) {
        Lukk(m_lytter);
        return;
    }
    m_port = ntohs(a.sin_port);
}

Lokalkontakt::~Lokalkontakt() {
    Lukk(m_lytter);
    Lukk(m_stopp[0]);
    Lukk(m_stopp[1]);
}

Kontakt Lokalkontakt::ta() {
    return ::accept4(fd(m_lytter), nullptr, nullptr, SOCK_CLOEXEC);
}

bool Lokalkontakt::vent(const Kontakt* kontakter, int n, int ms, int* klar) const {
    // Three slots hold at most two sockets plus the stop pipe, so n must not exceed 2.
    pollfd alle[3];
    for (int i = 0; i < n; ++i)
        alle[i] = pollfd{fd(kontakter[i]), POLLIN, 0};
    alle[n] = pollfd{fd(m_stopp[0]), POLLIN, 0};
    const int r = ::poll(alle, nfds_t(n) + 1, ms);
    // The stop pipe is never drained, so after stopp every later vent also returns false.
    if (alle[n].revents) return false;
    for (int i = 0; i < n; ++i)
        klar[i] = (alle[i].revents & POLLIN ? Data : 0) | (alle[i].revents & (POLLHUP | POLLERR) ? Slutt : 0);
    return r >= 0;
}

void Lokalkontakt::stopp() {
    if (m_stopp[1] < 0) return;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(fd(m_stopp[1]), &c, 1);
}

void Lokalkontakt::lukk() {
    Lukk(m_lytter);
}

} // namespace vmt
