/*
 * Feeds each track's fetched segment files, in playlist order, into one named pipe per track, so a
 * reader can take a track as one stream while fetching goes on. startStrom makes a pipe for each
 * plan in the folder and starts one feeder thread per track. Each feeder waits on the shared mutex
 * and condition variable until its next piece is marked ready in klar, or fetching ends or a stop
 * comes, and then writes that piece's file into its pipe. stoppStrom sets the stop flag, wakes and
 * joins the feeders, and then removes the pipes.
 */
#include "download/Segmenthenting.h"

#include "download/SegmenthentingIndre.h"
#include "platform/Ror.h"

#include <QDir>
#include <QFile>

namespace vmt {

// Only a plan without discontinuities, whose init segment (if any) is its first piece, can be
// written as one stream. An empty plan list gives false.
bool Segmenthenting::kanSkjotes() const {
    for (const Segmentplan& p : d->planer) {
        // An init segment only before the first media segment: one that
        // comes later belongs to a new stream.
        for (int i = 0; i < p.deler.size(); ++i)
            if (p.deler[i].diskontinuitet || (p.deler[i].init && i > 0)) return false;
    }
    return !d->planer.isEmpty();
}

bool Segmenthenting::startStrom() {
    Indre& x = *d;
    // Refused before fetching has started, while pipes already exist, or when some plan cannot be
    // joined into one stream.
    if (!x.startet || !x.ror.isEmpty() || !kanSkjotes()) return false;
    for (int s = 0; s < x.planer.size(); ++s) {
        // Pipe names count from 1: track 0 gets "spor1.strom".
        const QString navn = QDir(x.mappe).filePath(QStringLiteral("spor%1.strom").arg(s + 1));
        const QString grunn = LagRor(navn);
        if (!grunn.isEmpty()) {
            x.rapport.LoggLinje(QStringLiteral("Feil! Kan ikke lage ") + navn + QStringLiteral(": ") + grunn,
                                true);
            x.ror.clear();
            return false;
        }
        x.ror << navn;
    }
    // Cleared before the threads start, so a flag left by an earlier stoppMating does not end the
    // new feeders at once.
    x.materStopp = false;
    for (int s = 0; s < x.planer.size(); ++s)
        x.matere.emplace_back([&x, s] { x.mat(s); });
    return true;
}

bool Segmenthenting::strommer() const {
    return !d->ror.isEmpty();
}

QString Segmenthenting::strom(const QString& adresse) const {
    // Plans and pipes are built in the same order, so index i of one matches index i of the other.
    for (int i = 0; i < d->planer.size() && i < d->ror.size(); ++i)
        if (d->planer[i].adresse == adresse) return d->ror[i];
    return QString();
}

void Segmenthenting::stoppStrom() {
    d->stoppMating();
    for (const QString& r : d->ror)
        QFile::remove(r);
    d->ror.clear();
}

void Segmenthenting::Indre::mat(int spor) {
    // Opened for writing once the reader has opened it, until told to stop.
    Rorinngang ut;
    // When the pipe cannot be opened, or the stop flag is set while waiting for a reader, nothing
    // is written for this track.
    if (!ut.apne(ror[spor], [this] { return materStopp.load(); })) return;
    const Segmentplan& p = planer[spor];
    bool ok = true;
    for (int i = 0; ok && i < p.deler.size(); ++i) {
        {
            std::unique_lock<std::mutex> g(laas);
            // klar is indexed [track][piece]. The wait ends when this piece is ready, when
            // fetching has ended, or on a stop.
            klarCv.wait(g, [&] { return klar[size_t(spor)][size_t(i)] || ferdig || materStopp; });
            // If fetching ended without this piece, or a stop came, the later pieces are never
            // written.
            if (!klar[size_t(spor)][size_t(i)] || materStopp) break;
        }
        // A failed write ends the loop for this track.
        ok = ut.skrivFil(QDir(mappe).filePath(p.deler[i].fil));
    }
}

void Segmenthenting::Indre::stoppMating() {
    {
        std::lock_guard<std::mutex> g(laas);
        // The flag is set under the lock, so a feeder between testing its predicate and sleeping
        // cannot miss the wake-up.
        materStopp = true;
    }
    klarCv.notify_all();
    // Feeders are joined before stoppStrom removes the pipes they write to.
    for (std::thread& t : matere)
        if (t.joinable()) t.join();
    matere.clear();
}

} // namespace vmt
