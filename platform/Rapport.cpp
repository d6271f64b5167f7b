#include "platform/Rapport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace vmt {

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
}

} // namespace vmt
