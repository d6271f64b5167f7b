#pragma once
// The download job started by "Start nedlasting", and the progress watchdog.

#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

class Vindu;

void Button6Click(Vindu& v);
void Timer2Timer(Vindu& v);

// For the window's close: stops the running job's program and transfer and
// removes the job's temporary files (unless Debug and DebugFiler keep them).
// No further step of the job starts. Does nothing when no job runs.
void AvbrytJobb(Vindu& v);

// The number after the first "BANDWIDTH=" up to the next "," (32-bit);
// ok false when there is none.
qint64 LesBitsPerSek(const QString& valgt, bool* ok);
// The separate audio rendition's playlist address for a chosen stream
// (commas without blanks), empty when it has none.
QString FinnLydLenke(const QStringList& paramListe, const QString& valgtParam);
// The chosen stream's playlist address: the line after the stream line the
// item came from (linjeForValg, when known), else after the first line that
// holds valgtParam, else line 0. Without the line end.
QString FinnStreamLenke(const QStringList& paramListe, const QVector<int>& linjeForValg, int valgt,
                        const QString& valgtParam);

} // namespace vmt
