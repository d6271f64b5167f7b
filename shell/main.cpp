#include "app/Konsollvisning.h"
#include "app/Opptaking.h"
#include "app/Soking.h"
#include "platform/Signaler.h"
#include "shell/vindu/Ikon.h"
#include "shell/vindu/Oversettelser.h"
#include "shell/vindu/TForm1.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const Bruk = "Bruk: vmt-strimhent [ADRESSE [TITTEL]]\n"
                         "       vmt-strimhent [--minutter N] KANALADRESSE\n"
                         "\n"
                         "Lagrer TV- og radioprogrammer og podkastepisoder fra nettspillerne til VMT,\n"
                         "SVT Play, SVT Flow, Öppet arkiv, Aftenposten web-TV og VGTV som MKV-, M4A-\n"
                         "og MP3-filer.\n"
                         "\n"
                         "Uten ADRESSE åpnes vinduet: kopier en programadresse til utklippstavlen\n"
                         "eller slipp en lenke på vinduet.\n"
                         "Med ADRESSE analyseres programmet, den forhåndsvalgte strømmen lastes\n"
                         "ned, og programmet avslutter med status 0 når filen ble laget, ellers 1.\n"
                         "En serie-, sesong- eller podkastadresse lagrer alle episodene.\n"
                         "TITTEL legges til tittelen når \"Legg til sessong/episode info i tittel\" er på.\n"
                         "\n"
                         "En direktesendt kanal (tv.vmt.no/direkte/KANAL, radio.vmt.no/direkte/KANAL,\n"
                         "svtplay.se/kanaler/KANAL) tas opp uten vindu: programmet som går nå, fra\n"
                         "starten så langt kanalens buffer rekker og til det slutter.\n"
                         "\n"
                         "  --minutter N   ta opp kanalen i N minutter fra nå i stedet\n"
                         "  --oppdater-fulgte  se etter nye episoder av seriene du følger og lagre\n"
                         "                 dem, uten vindu; én linje per episode, status 0 når alle\n"
                         "                 nye ble lagret eller det ikke var noen, ellers 1\n"
                         "  --sok TEKST    søk etter TEKST hos VMT og SVT Play, uten vindu; én linje\n"
                         "                 per treff: TYPE, TITTEL og ADRESSE skilt med tabulator;\n"
                         "                 status 0 når begge tjenestene ble søkt, ellers 1\n"
                         "  -h, --help     vis denne hjelpen og avslutt\n"
                         "  --version      vis versjonen og avslutt\n"
                         "\n"
                         "Oppsettet ligger i $XDG_CONFIG_HOME/VMT-strimhent.ini (vanligvis\n"
                         "~/.config/VMT-strimhent.ini). Se også man vmt-strimhent.\n";

} // namespace

int main(int argc, char** argv) {
    // Help and version need no window and no display.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Bruk, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vmt-strimhent %s\n", VMT_VERSJON);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // The followed series are checked without a window: a timer starts it
    // where there may be no display at all.
    if (argc > 1 && std::strcmp(argv[1], "--oppdater-fulgte") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("VMT strimhent"));
        return vmt::OppdaterFulgte();
    }

    // A search needs no window either.
    if (argc > 1 && std::strcmp(argv[1], "--sok") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("VMT strimhent"));
        return vmt::SokFraKommandolinjen(QCoreApplication::arguments().value(2));
    }

    // A live channel is recorded without a window.
    if (argc > 1 &&
        (std::strcmp(argv[1], "--minutter") == 0 || vmt::ErOpptaksadresse(QString::fromLocal8Bit(argv[1])))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("VMT strimhent"));
        return vmt::TaOppFraKommandolinjen(QCoreApplication::arguments().mid(1));
    }

    QApplication app(argc, argv);
    vmt::LastNorskeOversettelser();
    QApplication::setApplicationName(QStringLiteral("VMT strimhent"));
    QGuiApplication::setDesktopFileName(vmt::ProgramId);
    QApplication::setWindowIcon(vmt::programIkon());
    const QStringList argumenter = QApplication::arguments().mid(1);
    // Caught before the window exists: it starts outside programs at once (the
    // tool paths' check), and a signal meanwhile waits in the pipe.
    const int signalRor = vmt::FangAvslutningssignaler();
    vmt::TForm1 vindu(argumenter);

    // Termination signals reach the window as events, also in the middle of
    // a job (the job's waits let events run).
    std::unique_ptr<QSocketNotifier> signaler;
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
