#include "platform/Rapport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vmt {

namespace {

std::atomic<QThread*> vindustrad{nullptr};

// The event dispatchers of the threads that wait now, for VekkVenter.
std::mutex ventereLaas;
std::vector<QAbstractEventDispatcher*> ventere;

class Venter {
  public:
    Venter() : m_d(QAbstractEventDispatcher::instance()) {
        if (!m_d) return;
        const std::lock_guard<std::mutex> l(ventereLaas);
        ventere.push_back(m_d);
    }
    ~Venter() {
        if (!m_d) return;
        const std::lock_guard<std::mutex> l(ventereLaas);
        ventere.erase(std::find(ventere.begin(), ventere.end(), m_d));
    }
    Venter(const Venter&) = delete;
    Venter& operator=(const Venter&) = delete;

  private:
    QAbstractEventDispatcher* m_d;
};

} // namespace

void MerkVindustraad() {
    vindustrad = QThread::currentThread();
}

bool PaVindustraaden() {
    return vindustrad.load() == QThread::currentThread();
}

void PumpHendelser() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Rapport::ventPaHendelse() {
    if (!QCoreApplication::instance()) {
        // No event loop to sleep in; a short nap keeps the wait from spinning.
        QThread::msleep(5);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void VentMensPumper(Rapport& r, const std::function<bool()>& ferdig, const std::function<void()>& etterRunde,
                    int vekkMs) {
    if (PaVindustraaden()) qFatal("VentMensPumper: vinduets tråd skal aldri vente");
    const Venter registrert;
    QTimer vekker;
    vekker.start(vekkMs);
    bool slutt = ferdig();
    for (;;) {
        r.pump();
        if (etterRunde) etterRunde();
        if (slutt) return;
        // Asked again right before the sleep: a wake-up event the pump has
        // already taken would otherwise leave the wait to the timer.
        slutt = ferdig();
        if (!slutt) {
            r.ventPaHendelse();
            slutt = ferdig();
        }
    }
}

void VekkVenter() {
    // An empty call queued to the application object: the event wakes its thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    const std::lock_guard<std::mutex> l(ventereLaas);
    for (QAbstractEventDispatcher* d : ventere)
        d->wakeUp();
}

} // namespace vmt
