/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a non-blocking self-pipe, which the main loop
 * reads with LesSignal. The first signal also arms a one-shot timer that raises SIGALRM when the
 * deadline passes; its handler writes a message and exits with status 1. A second termination
 * signal exits at once. FangAvslutningssignaler installs all this once and returns the same read
 * end on later calls.
 */
#include "platform/Signaler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace vmt {

namespace {

int skriveEnde = -1;
// A lock-free atomic: the signal may come on any of the program's threads.
std::atomic<bool> mottatt{false};
static_assert(std::atomic<bool>::is_always_lock_free);
timer_t fristUr;
bool harFristUr = false;
int frist = AvslutningsfristMs;

// Only async-signal-safe calls below.
void skrivFeil(const char* tekst, size_t lengde) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, tekst, lengde);
}

void fristenGikkUt(int) {
    static const char tekst[] = "Feil! Avslutningen etter signalet tok for lang tid, avslutter.\n";
    skrivFeil(tekst, sizeof tekst - 1);
    ::_exit(1);
}

void handter(int signal) {
    // exchange makes check and set one step, so signals on two threads cannot both pass as the
    // first.
    if (mottatt.exchange(true)) {
        static const char tekst[] = "Feil! Nytt avbruddssignal, avslutter straks.\n";
        skrivFeil(tekst, sizeof tekst - 1);
        ::_exit(1);
    }
    // errno is saved because timer_settime and write may change it under the interrupted code.
    const int lagretErrno = errno;
    if (harFristUr) {
        itimerspec t = {};
        t.it_value.tv_sec = frist / 1000;
        // Example: frist 2500 gives 2 s and 500000000 ns; it_interval stays zero, so the timer
        // fires once.
        t.it_value.tv_nsec = long(frist % 1000) * 1000000L;
        ::timer_settime(fristUr, 0, &t, nullptr);
    }
    const unsigned char nummer = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(skriveEnde, &nummer, 1);
    errno = lagretErrno;
}

} // namespace

int FangAvslutningssignaler(int fristMs) {
    static int leseEnde = -1;
    if (leseEnde >= 0) return leseEnde;
    int ror[2];
    if (::pipe2(ror, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    leseEnde = ror[0];
    skriveEnde = ror[1];
    frist = fristMs;

    struct sigaction alarm = {};
    alarm.sa_handler = fristenGikkUt;
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, nullptr);
    sigevent hendelse = {};
    hendelse.sigev_notify = SIGEV_SIGNAL;
    hendelse.sigev_signo = SIGALRM;
    // Without a timer there is no deadline; harFristUr keeps the handler away from an unset
    // fristUr.
    harFristUr = ::timer_create(CLOCK_MONOTONIC, &hendelse, &fristUr) == 0;

    struct sigaction sa = {};
    sa.sa_handler = handter;
    sigemptyset(&sa.sa_mask);
    // One handler at a time: a second signal waits until the first has been
    // put in the pipe.
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&sa.sa_mask, s);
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
