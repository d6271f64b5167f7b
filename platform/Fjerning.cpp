/*
 * Removes files, and for a large one does the removal on a worker thread while the sink keeps
 * running events. SlettMedMindreBeholdt adds the choice to keep a file, and counts a missing file
 * as done.
 */
#include "platform/Fjerning.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace vmt {

namespace {
// Below this a removal is quick enough to make on the spot.
constexpr qint64 StorFil = qint64(16) * 1024 * 1024;
} // namespace

bool FjernFil(Rapport& r, const QString& sti) {
    const QFileInfo fi(sti);
    // Anything that is not a regular file, or a file under 16 MiB, is removed on the spot.
    if (!fi.isFile() || fi.size() < StorFil) return QFile::remove(sti);
    std::atomic<bool> ferdig{false};
    bool fjernet = false;
    std::thread arbeider([&] {
        fjernet = QFile::remove(sti);
        ferdig = true;
        // Wakes the waiting loop so that it tests ferdig again.
        VekkVenter();
    });
    VentMensPumper(r, [&ferdig] { return ferdig.load(); });
    // Joined even when the wait gave up, since the thread uses this function's locals.
    arbeider.join();
    return fjernet;
}

bool SlettMedMindreBeholdt(Rapport& r, bool behold, const QString& fil) {
    if (behold) {
        r.LoggLinje(QStringLiteral("Debug: ") + fil + QStringLiteral(" ble ikke slettet"));
        return true;
    }
    // An empty path or a missing file counts as success.
    if (fil.isEmpty() || !QFile::exists(fil)) return true;
    return FjernFil(r, fil);
}

} // namespace vmt
