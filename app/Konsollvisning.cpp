/*
 * Routes the windowless view's log lines either to a callback or to standard error with a time
 * stamp, and builds a command-line run's settings from the settings file over the defaults the
 * window would use. OppdaterFulgte builds the view and the settings, creates the folders and
 * starts the orchestrator. Termination signals come through a pipe that a QSocketNotifier watches,
 * so they arrive as events in the main loop. The check runs as a job on the orchestrator's thread
 * and queues the loop's exit with its result. The exit code combines that result, the flush of
 * standard output and whether a stop came.
 */
#include "app/Konsollvisning.h"

#include "app/Bakgrunn.h"
#include "app/Styring.h"
#include "platform/Signaler.h"
#include "settings/Innstillinger.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTime>

#include <cstdio>
#include <memory>

namespace vmt {

// The second argument is ignored, since there is no log to show. When vedLogg is set it gets the
// bare text, with no time stamp added here.
void Konsollvisning::LoggLinje(const QString& tekst, bool) {
    if (vedLogg) {
        vedLogg(tekst);
        return;
    }
    // For example "14:03:07.250  Fikk SIGTERM, avslutter".
    const QString linje =
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral("  ") + tekst;
    std::fprintf(stderr, "%s\n", linje.toLocal8Bit().constData());
}

// Only the summary is logged; the other arguments have no use without a window.
void Konsollvisning::visKoSlutt(const QString& oppsummering, const QString&, bool) {
    LoggLinje(oppsummering);
}

Oppsett KommandolinjeOppsett(Konsollvisning& v) {
    // The settings as the window would start with them.
    Oppsett standard;
    const QString filmer = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // When the system names no movies folder, the home folder becomes the output folder.
    standard.ut = QDir::toNativeSeparators(filmer.isEmpty() ? QDir::homePath() : filmer);
    QString avvist;
    standard.temp = StandardTempmappe(&avvist);
    if (!avvist.isEmpty())
        v.LoggLinje(QStringLiteral("Info: Bruker ikke den midlertidige mappen ") + avvist +
                    QStringLiteral("; bruker ") + standard.temp);
    standard.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    standard.mkvpropedit = QStandardPaths::findExecutable(QStringLiteral("mkvpropedit"));
    Oppsett o = LesOppsett(QString(), innstillingsfil(), standard);
    // The file may name its own temporary folder instead of the default, so BruktTempmappe is
    // applied to the value read, not to the default.
    o.temp = BruktTempmappe(o.temp);
    return o;
}

int OppdaterFulgte() {
    Konsollvisning v;
    const Oppsett o = KommandolinjeOppsett(v);

    // Both folders exist before the orchestrator starts; mkpath is a no-op for a folder that is
    // already there.
    QDir().mkpath(o.ut);
    QDir().mkpath(o.temp);
    Bakgrunnsstyring styring(v, QStringList(), QCoreApplication::applicationDirPath(), false);

    // A timer's stop (SIGTERM) or Ctrl+C ends the job at hand in order.
    std::unique_ptr<QSocketNotifier> signaler;
    // A negative value means there is no signal pipe, and the run goes on without handling stops
    // here.
    const int ror = FangAvslutningssignaler();
    if (ror >= 0) {
        signaler = std::make_unique<QSocketNotifier>(ror, QSocketNotifier::Read);
        QObject::connect(signaler.get(), &QSocketNotifier::activated, [&v, &styring, ror] {
            // Only a nonzero value read from the pipe counts as a signal. v.stopp makes the exit
            // status 1 even if the loop ends with 0.
            if (const int sig = LesSignal(ror)) {
                v.LoggLinje(QStringLiteral("Fikk %1, avslutter").arg(SignalNavn(sig)));
                v.stopp();
                styring.stopp();
            }
        });
    }

    // The check runs on the orchestrator's thread; its lines go to standard
    // output from there, and its end ends the event loop here.
    styring.send(o, [](Styring& s) {
        // Counts the lines written, so that a check that succeeds with nothing to report still
        // prints one line.
        int linjer = 0;
        const auto skriv = [&linjer](const QString& linje) {
            std::fprintf(stdout, "%s\n", linje.toLocal8Bit().constData());
            std::fflush(stdout);
            ++linjer;
        };
        const bool ok = s.koer().SeEtterNyeEpisoder(skriv);
        if (ok && linjer == 0) skriv(QStringLiteral("Ingen nye episoder"));
        // Queued to the application object, so the exit is carried out by the main thread's event
        // loop rather than on the orchestrator's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ok] { QCoreApplication::exit(ok ? 0 : 1); }, Qt::QueuedConnection);
    });
    const bool ok = QCoreApplication::exec() == 0;
    // A failed flush of standard output, such as a closed pipe, makes the status 1 even when the
    // check succeeded.
    const bool skrevet = std::fflush(stdout) == 0;
    // 0 only when the loop returned 0, standard output was written and no termination signal came.
    return ok && skrevet && !v.lukkes() ? 0 : 1;
}

} // namespace vmt
