#pragma once
// The programme's length, read from the page.

#include "platform/Rapport.h"

#include <QByteArray>

namespace vmt {

// The length in seconds, 0 when the page gives none; with debug, each reading
// is logged. Throws Konverteringsfeil for a number it cannot read.
qint64 VarighetSteg(Rapport& r, bool debug, const QByteArray& side);

} // namespace vmt
