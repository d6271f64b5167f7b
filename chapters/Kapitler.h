#pragma once
// The chapter step: six sources in order (numbered 1 to 6 in the log), the
// first that finds chapters written as the chapter file.

#include "web/Steg.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// The lines of a chapter file (a time line and a name line per chapter) with
// every chapter that starts before 0, or at or after lengdeMs when that is
// above 0, left out and the rest in time order, numbered anew. Each chapter left out gets a
// log line in utelatt. A time that is no clock text is kept as it stands.
QStringList KapitlerInnenfor(const QStringList& linjer, qint64 lengdeMs, QStringList& utelatt);

// Holds the chapter file kapFilnavn to the programme's length (0 = unknown)
// and puts its chapters in time order: the chapters outside it are left out
// with a log line each, and a file left
// without chapters is removed and kapFilnavn emptied. Throws
// Konverteringsfeil when the file cannot be written.
void AvgrensKapitler(const Steg& s, QString& kapFilnavn, qint64 sekunder);

} // namespace vmt
