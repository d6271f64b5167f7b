#pragma once
// The small sink through which every layer reports while it works: the log,
// the event pump that keeps the window alive during long waits, the busy
// cursor, and whether the window is closing. The window interface extends it;
// tests implement it with plain values.

#include <QString>

#include <functional>

namespace vmt {

class Rapport {
  public:
    virtual ~Rapport() = default;

    // Appends "hh:nn:ss.zzz" + two blanks + text to the log, shows it in the
    // status bar unless it contains "Debug", brings the log tab to the front
    // when visLogg, then lets pending events run.
    virtual void LoggLinje(const QString& tekst, bool visLogg = false) = 0;
    // Lets pending user-interface events run once (timers, clicks, painting).
    virtual void pump() = 0;
    // Busy cursor on or off for the whole application.
    virtual void settOpptatt(bool opptatt) = 0;
    // True once the window is closing: no new transfer or program starts.
    virtual bool lukkes() const { return false; }
};

// Waits while the sink's events run: vent() waits a short while and tells
// whether the work has ended; the events run after every round (also the
// last), then etterRunde(), until vent() has said so.
void VentMensPumper(Rapport& r, const std::function<bool()>& vent,
                    const std::function<void()>& etterRunde = {});

} // namespace vmt
