#include "platform/Signaler.h"
#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"

#include <QApplication>
#include <QSocketNotifier>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VMT strimhent"));
    QGuiApplication::setDesktopFileName(vmt::ProgramId);
    QApplication::setWindowIcon(vmt::programIkon());
    const QStringList argumenter = QApplication::arguments().mid(1);
    vmt::TForm1 vindu(argumenter);

    // Termination signals reach the window as events, also in the middle of
    // a job (the job's waits let events run).
    std::unique_ptr<QSocketNotifier> signaler;
    const int signalRor = vmt::FangAvslutningssignaler();
    if (signalRor >= 0) {
        signaler = std::make_unique<QSocketNotifier>(signalRor, QSocketNotifier::Read);
        QObject::connect(signaler.get(), &QSocketNotifier::activated, &vindu, [&vindu, signalRor] {
            if (const int s = vmt::LesSignal(signalRor)) vindu.avsluttVedSignal(vmt::SignalNavn(s));
        });
    }

    vindu.show();
    const int kode = QApplication::exec();
    // A command-line run succeeded only when its final file was made, which
    // the job reports with status 0; any other end is a failure.
    if (!argumenter.value(0).isEmpty()) return vindu.avsluttKode() == 0 ? 0 : 1;
    return vindu.avsluttKode() >= 0 ? vindu.avsluttKode() : kode;
}
