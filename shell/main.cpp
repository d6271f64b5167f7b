#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VMT strimhent"));
    QGuiApplication::setDesktopFileName(vmt::ProgramId);
    QApplication::setWindowIcon(vmt::programIkon());
    vmt::TForm1 vindu(QApplication::arguments().mid(1));
    vindu.show();
    const int kode = QApplication::exec();
    return vindu.avsluttKode() >= 0 ? vindu.avsluttKode() : kode;
}
