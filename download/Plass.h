#pragma once
// The free space of the output and temporary folders against the size a
// download is expected to reach.

#include "platform/Rapport.h"

#include <QString>
#include <QtGlobal>

namespace vmt {

// The warning for a folder with less free space than the estimate; empty
// when the space is enough or either figure is unknown (negative or 0).
QString PlassAdvarsel(const QString& hva, const QString& mappe, qint64 ledig, qint64 anslag);

// Logs the warning for the output and the temporary folder (with the log tab
// in front). The download goes ahead: the estimate is only a guess.
void AdvarOmPlass(Rapport& r, const QString& utMappe, const QString& tempMappe, qint64 anslag);

} // namespace vmt
