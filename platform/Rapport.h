#pragma once
// The small sink through which every layer reports while it works: the log,
// the event pump of the thread the work runs on (the orchestrator's, never the
// window's), the busy cursor, and whether the program is closing. The view
// interface extends it; tests implement it with plain values.

#include <QString>

#include <functional>

namespace vmt {

class Rapport {
  public:
    virtual ~Rapport() = default;

    // Appends "hh:nn:ss.zzz" + two blanks + text to the log, shows it in the
    // status bar unless it contains "Debug", brings the log tab to the front
    // when visLogg.
    virtual void LoggLinje(const QString& tekst, bool visLogg = false) = 0;
    // Lets the working thread's pending events run once (its timers, the
    // calls sent to it, a child's output).
    virtual void pump() = 0;
    // Busy cursor on or off for the whole application.
    virtual void settOpptatt(bool opptatt) = 0;
    // True once the window is closing: no new transfer or program starts.
    virtual bool lukkes() const { return false; }
    // Sleeps until an event arrives for this thread (a timer, input, a
    // child's output or end, a wake-up from another thread) and lets the
    // events run. The thread answers every event the moment it comes.
    virtual void ventPaHendelse();

    // What the sink's work waits for now, so that a stop from outside (the
    // close, "Avbryt", a signal, sent to the working thread as a call) reaches
    // it from inside the wait's event pumping: the transfer and the program
    // under way. Each wait sets its own
    // and puts back the one it runs inside; empty when none.
    std::function<void()> stoppHenting;
    std::function<void()> stoppProsess;
};

// Waits while the sink's events run, until ferdig() says the work has ended.
// Refuses to run on the window's thread (see MerkVindustraad): the window
// never waits, its work runs on a thread of its own.
// Between rounds the thread sleeps in the event loop: the work wakes it by an
// event when it ends (a QObject's signal, or VekkVenter() from another
// thread), and a timer wakes it every vekkMs for checks that no event
// announces. The events run after every round (also the last), then
// etterRunde().
void VentMensPumper(Rapport& r, const std::function<bool()>& ferdig,
                    const std::function<void()>& etterRunde = {}, int vekkMs = 100);

// Wakes every thread that waits in VentMensPumper (and the application's
// main thread); safe from any thread.
void VekkVenter();

// Marks the calling thread as the window's: nothing may wait there. The
// window calls it once; a run without a window has no such thread.
void MerkVindustraad();
// True on the thread MerkVindustraad marked.
bool PaVindustraaden();
// Lets the calling thread's pending events run once (a worker's own pump).
void PumpHendelser();

} // namespace vmt
