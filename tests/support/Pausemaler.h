#pragma once
// Watches the event loop as a window manager's ping would: a timer every
// 10 ms notes the longest time between two of its ticks.
#include "platform/Prosess.h"

#include <QTimer>

#include <algorithm>

namespace vmt {

class Pausemaler {
  public:
    Pausemaler() {
        m_ping.setInterval(10);
        QObject::connect(&m_ping, &QTimer::timeout, [this] {
            const qint64 na = MonotonMs();
            m_storste = std::max(m_storste, na - m_sist);
            m_sist = na;
        });
        m_ping.start();
    }
    // Starts the count of the next gap from now (after work that was meant
    // to hold the loop, such as a test's own set-up).
    void fraNa() { m_sist = MonotonMs(); }
    void stopp() { m_ping.stop(); }
    // The longest gap so far, in milliseconds.
    qint64 storste() const { return m_storste; }

  private:
    QTimer m_ping;
    qint64 m_sist = MonotonMs();
    qint64 m_storste = 0;
};

} // namespace vmt
