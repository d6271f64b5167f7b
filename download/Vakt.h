#pragma once
// The progress watchdog's rules: the size label, the growing progress bar and
// the stall limit.

#include "platform/Prosess.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace vmt {

// One MB of the progress values.
inline constexpr qint64 MB = 1048576;
// Milliseconds without growth after which the running program is stopped.
inline constexpr qint64 StoppEtterMs = 15000;

// Rounds to the nearest whole number, halves to the even neighbour.
qint64 RundJevn(double x);
// The progress maximum after one growth step: max × 1.5, rounded to even.
int NyMaks(int maks);
// "Lastet ned/behandlet " + size in MB (one decimal, the user's locale) + " MB".
QString StorrelseTekst(qint64 byte);
// "Forventet filstørrelse ca. " + mb + " MB".
QString ForventetTekst(qint64 mb);

// True when a step failed: it did not end by itself with status 0, or its
// output says that writing the output file failed (ffmpeg can end with
// status 0 after "Error writing trailer of …: No space left on device").
bool StegFeilet(const ProsessUtfall& u);

struct Jobb;
class Rapport;

// Runs arbeid on a thread of its own while the sink's events run, and
// returns its result once it has ended: work on a file of the job's
// (writing tags into a file of 500 MB can mean copying it) never holds up
// the job's thread, whose watchdog and stop calls keep running. The job
// cannot stop it: it ends by itself.
bool IBakgrunnen(Rapport& r, const std::function<bool()>& arbeid);

// Runs the program under the job's progress watchdog: the job's stop request
// (KillMe) ends it.
ProsessUtfall KjorMedVakt(Jobb& j, const Kommando& k);

} // namespace vmt
