#pragma once
// Calls handed to another thread's event loop: each is queued under a lock of
// its own and run by one queued event of the receiver's, in order. The lock
// hands over what a call carries visibly (Qt's own event queue does so too,
// but out of the sight of the thread checkers).

#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace vmt {

class Postkasse {
  public:
    // mottaker: the object on whose thread the calls run; it outlives the box.
    explicit Postkasse(QObject* mottaker) : m_mottaker(mottaker) {}

    void legg(std::function<void()> kall) {
        {
            const std::lock_guard<std::mutex> l(m_laas);
            m_kall.push_back(std::move(kall));
        }
        QMetaObject::invokeMethod(
            m_mottaker, [this] { taNeste(); }, Qt::QueuedConnection);
    }

  private:
    void taNeste() {
        std::function<void()> kall;
        {
            const std::lock_guard<std::mutex> l(m_laas);
            if (m_kall.empty()) return;
            kall = std::move(m_kall.front());
            m_kall.pop_front();
        }
        kall();
    }

    QObject* m_mottaker;
    std::mutex m_laas;
    std::deque<std::function<void()>> m_kall;
};

} // namespace vmt
