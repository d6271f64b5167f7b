#pragma once
// The chapter step: six sources in order (numbered 1 to 6 in the log), the
// first that finds chapters written as the chapter file.

#include "web/Steg.h"

#include <QByteArray>
#include <QString>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vmt {

// The chapter file's name, or empty when no source found chapters. The
// working title names the debug copy. Throws Konverteringsfeil for a number
// it cannot read or a file it cannot create.
QString KapittelSteg(const Steg& s, const QByteArray& side, const QByteArray& programDokument,
                     const QString& arbeidstittel);

// A chapter list read from a document by other means: start times as
// "hh:mm:ss.zzz", titles as text. Becomes the chapter file of source kilde
// when the list is not empty; returns its name, or empty. The working title
// names the debug copy.
QString LagreKapittelliste(const Steg& s, const QString& arbeidstittel,
                           const QList<QPair<QByteArray, QString>>& kapitler, int kilde);

} // namespace vmt
