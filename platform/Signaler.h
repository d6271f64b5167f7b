#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C, a closed terminal)
// turned into an ordinary event: the handler only writes the signal's number
// to a pipe (the self-pipe), whose read end the event loop watches.

#include <QString>

namespace vmt {

// Installs the handlers once; returns the pipe's read end (non-blocking), or
// -1 when it could not be made.
int FangAvslutningssignaler();

// Reads one signal number from the pipe; 0 when none is waiting.
int LesSignal(int fd);

// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
QString SignalNavn(int signal);

} // namespace vmt
