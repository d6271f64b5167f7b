#pragma once
// The orchestrator on a thread of its own. The window (or the console of a
// window-less run) hands it what the user does as queued calls and renders
// what it sends back as queued values: the window's thread never waits for
// an analysis, a job or a queue. Avbryt, the close and the signals reach the
// running work through stopp() and queued calls that its waits let run.

#include "app/Nedlastingsliste.h"
#include "app/Visning.h"
#include "settings/Innstillinger.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace vmt {

class Postkasse;

class Styring;

// What the window keeps of the orchestrator's state, as last sent.
struct Styringstilstand {
    bool opptatt = false;    // an analysis, a job or a queue runs
    bool jobbKjorer = false; // a download job runs
    QString url;             // the address at hand
    QString sisteUrl;        // the last address taken
    bool operator==(const Styringstilstand&) const = default;
};

class Bakgrunnsstyring : public QObject {
    Q_OBJECT
  public:
    // visning: the window or the console, on the calling thread; it gets every
    // log line and view call as a queued call. episodeliste: the view has an
    // episode list for a series (the window does, the console not).
    Bakgrunnsstyring(Visning& visning, const QStringList& argumenter, const QString& programMappe,
                     bool episodeliste);
    // Stops what runs (as the close does) and waits for the thread to end.
    ~Bakgrunnsstyring() override;
    Bakgrunnsstyring(const Bakgrunnsstyring&) = delete;
    Bakgrunnsstyring& operator=(const Bakgrunnsstyring&) = delete;

    // Runs gjor with the orchestrator on its thread, after what was sent
    // before, with these settings.
    void send(const Oppsett& oppsett, std::function<void(Styring&)> gjor);
    // The window closes or a signal came: no new step starts, and the running
    // job, program and transfer are stopped.
    void stopp();
    // Whether someone sees the view (asked where the orchestrator decides
    // whether to wait for a user); the view sets it before each send.
    void settHarSkjerm(bool harSkjerm) { m_harSkjerm = harSkjerm; }
    // The view was asked to end the program (by a signal, or the orchestrator).
    void merkAvslutning(int kode) { m_avsluttKode = kode; }

    // True when every call sent has run to its end (the orchestrator is at
    // rest until something comes again).
    bool iRo() const { return m_ferdige == m_sendte; }

    // The orchestrator's state and the download list, as last sent.
    const Styringstilstand& tilstand() const { return m_tilstand; }
    Nedlastingsliste& liste() { return m_liste; }
    // Told (on this object's thread) whenever the state changed.
    std::function<void()> vedTilstand;

  private:
    class Vindusbro;
    class Trad;
    void nyTilstand(const Styringstilstand& t);
    void ferdig();

    Visning& m_visning;
    std::atomic<bool> m_lukkes{false};
    std::atomic<bool> m_harSkjerm{false};
    std::atomic<int> m_avsluttKode{-1};
    Styringstilstand m_tilstand;
    qint64 m_sendte = 0;  // calls sent
    qint64 m_ferdige = 0; // calls that have run to their end
    Nedlastingsliste m_liste;
    std::unique_ptr<Vindusbro> m_bro;
    std::unique_ptr<Trad> m_trad;
    QObject* m_arbeidskontekst = nullptr;   // lives on the orchestrator's thread
    std::unique_ptr<Postkasse> m_tilEier;   // calls to this object's thread
    std::unique_ptr<Postkasse> m_tilArbeid; // calls to the orchestrator's thread
};

} // namespace vmt
