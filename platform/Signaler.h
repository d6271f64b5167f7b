#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C, a closed terminal)
// turned into an ordinary event: the handler only writes the signal's number
// to a pipe (the self-pipe), whose read end the event loop watches.
//
// The first signal starts an orderly end (the job stopped, the log written);
// that end has a deadline, and a second signal does not wait for it: either
// ends the process at once with status 1, whatever the program is doing.

#include <QString>

namespace vmt {

// The time an orderly end may take after the first signal before the process
// is ended with status 1. The job's program gets 2 s to stop and 2 s more to
// be killed; what is left is for the log and the settings.
constexpr int AvslutningsfristMs = 4500;

// Installs the handlers once; returns the pipe's read end (non-blocking), or
// -1 when it could not be made. fristMs: the deadline after the first signal.
int FangAvslutningssignaler(int fristMs = AvslutningsfristMs);

// Reads one signal number from the pipe; 0 when none is waiting.
int LesSignal(int fd);

// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
QString SignalNavn(int signal);

} // namespace vmt
