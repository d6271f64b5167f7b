/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a non-blocking pipe. FangAvslutningssignaler
 * makes the pipe and installs handter, which writes each signal's number as one byte. The caller
 * watches the read end and drains it with LesSignal.
 */
#include "platform/Signaler.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vmt {

namespace {

int skriveEnde = -1;

void handter(int signal) {
    // errno is saved and restored so the write cannot change errno in the code that the signal
    // interrupted.
    const int lagretErrno = errno;
    const unsigned char nummer = static_cast<unsigned char>(signal);
    // Async-signal-safe; a full pipe only drops a repeated signal.
    [[maybe_unused]] const ssize_t n = ::write(skriveEnde, &nummer, 1);
    errno = lagretErrno;
}

} // namespace

int FangAvslutningssignaler() {
    static int leseEnde = -1;
    // Later calls return the same read end without installing the handlers again.
    if (leseEnde >= 0) return leseEnde;
    int ror[2];
    if (::pipe2(ror, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    leseEnde = ror[0];
    skriveEnde = ror[1];
    struct sigaction sa = {};
    sa.sa_handler = handter;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    return leseEnde;
}

int LesSignal(int fd) {
    unsigned char nummer = 0;
    return ::read(fd, &nummer, 1) == 1 ? int(nummer) : 0;
}

QString SignalNavn(int signal) {
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal ") + QString::number(signal);
    }
}

} // namespace vmt
