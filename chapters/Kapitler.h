#pragma once
// The chapter step: six sources in order (numbered 1 to 6 in the log), the
// first that finds chapters written as the chapter file.

#include "web/Steg.h"

#include <QByteArray>
#include <QString>

namespace vmt {

// The chapter file's name, or empty when no source found chapters. The
// working title names the debug copy. Throws Konverteringsfeil for a number
// it cannot read or a file it cannot create.
QString KapittelSteg(const Steg& s, const QByteArray& side, const QByteArray& programDokument,
                     const QString& arbeidstittel);

} // namespace vmt
