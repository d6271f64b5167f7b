/*
 * Stands in for the program's window in tests. It creates one shared QCoreApplication and gives
 * each instance its own temporary root with ut, temp and prog folders. It records log lines,
 * processing events after each one, and runs the progress watchdog from a 500 ms timer while that
 * timer is switched on.
 */
#include "TestVindu.h"

#include "analysis/Analyse.h"
#include "download/Nedlasting.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace vmt {

namespace {
// argc and argv are static because QCoreApplication needs them valid for its whole life. The
// application is made once, never deleted, and shared by every instance.
QCoreApplication& app() {
    static int argc = 1;
    static char navn[] = "vmt-test";
    static char* argv[] = {navn, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}
} // namespace

// Runs the progress watchdog every 500 ms while it is on, like Timer2.
class TestVindu::Timer2Pumpe {
  public:
    explicit Timer2Pumpe(TestVindu& v) {
        timer.setInterval(500);
        QObject::connect(&timer, &QTimer::timeout, [&v] { Timer2Timer(v); });
    }
    QTimer timer;
};

TestVindu::TestVindu() {
    app();
    const QString r = rot.path();
    for (const char* d : {"ut", "temp", "prog"})
        QDir(r).mkpath(QString::fromLatin1(d));
    ut = r + QStringLiteral("/ut");
    temp = r + QStringLiteral("/temp");
    progMappe = r + QStringLiteral("/prog");
    tilst.VideoDir = ut;
    tilst.TempDir = temp;
    // An empty path when the tool is not on PATH.
    ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    mkvpropedit = QStandardPaths::findExecutable(QStringLiteral("mkvpropedit"));
    m_timer2 = new Timer2Pumpe(*this);
}

TestVindu::~TestVindu() {
    delete m_timer2;
}

// The second argument is ignored. Pumping events after each line lets queued work run during long
// operations.
void TestVindu::LoggLinje(const QString& tekst, bool) {
    logg << tekst;
    if (vedLogg) vedLogg(tekst);
    pump();
}

void TestVindu::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TestVindu::settUrl(const QString& url) {
    if (url == urlTekst) return; // no change, no change event
    urlTekst = url;
    // Counts only non-empty addresses entered while urlErAktiv is set.
    if (!url.isEmpty() && urlErAktiv) ++analyser;
    if (kjorAnalyse) LabeledEditUrlChange(*this);
}

void TestVindu::visStrommer(const QStringList& tekster) {
    strommer = tekster;
    // A new list clears the choice; -1 means nothing chosen.
    valgt = -1;
}

void TestVindu::settFremdriftTimer(bool p) {
    timer2 = p;
    if (p)
        m_timer2->timer.start();
    else
        m_timer2->timer.stop();
}

// Replaces this instance's root path with "<rot>" and the date-time stamp in temp names with
// "<tid>". Logs from two runs, with different folders and clocks, then compare equal.
QStringList TestVindu::sammenlignbarLogg() const {
    static const QRegularExpression klokke(
        QStringLiteral("Temp-VmtStr-\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.\\d{3}-"));
    QStringList ut;
    for (QString l : logg)
        ut << l.replace(rot.path(), QStringLiteral("<rot>"))
                  .replace(klokke, QStringLiteral("Temp-VmtStr-<tid>-"));
    return ut;
}

bool TestVindu::loggHar(const QString& bit) const {
    for (const QString& l : logg)
        if (l.contains(bit)) return true;
    return false;
}

} // namespace vmt
