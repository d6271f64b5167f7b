#pragma once
// The progress watchdog's rules: the size label, the growing progress bar and
// the stall limit.

#include "platform/Prosess.h"

#include <QString>
#include <QtGlobal>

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

class Vindu;

// Runs the program under the progress watchdog of the window: the window's
// stop request ends it.
bool KjorMedVakt(Vindu& v, const Kommando& k);

} // namespace vmt
