#pragma once
// The programme's length, read from the page.

#include "platform/Rapport.h"

#include <QByteArray>

namespace vmt {

// The length in seconds, 0 when the page gives none; with debug, each reading
// is logged. Throws Konverteringsfeil for a number it cannot read.
qint64 VarighetSteg(Rapport& r, bool debug, const QByteArray& side);

// The longest length taken for a programme's: 100 days.
constexpr qint64 LengsteProgram = qint64(100) * 86400;
// sekunder when it is a length a programme can have (0 to LengsteProgram);
// anything else counts as unknown (0), with an "Info: " line that says so.
qint64 RimeligLengde(Rapport& r, qint64 sekunder);

} // namespace vmt
