#pragma once
// A live channel recorded from the command line, without a window:
// "vmt-strimhent ADRESSE" takes the programme on air from its start to its
// end, "vmt-strimhent --minutter N ADRESSE" the next N minutes.

#include <QString>
#include <QStringList>

namespace vmt {

// True for an address of a live channel the program can record.
bool ErOpptaksadresse(const QString& adresse);

// The arguments after the program's name: [--minutter N] ADRESSE. The log
// on standard error, "Lagret: FIL" on standard output. Needs a
// QCoreApplication. Returns 0 when the whole recording was saved; 1 when it
// could not be made, or was stopped (by a signal: what was taken is kept).
int TaOppFraKommandolinjen(const QStringList& argumenter);

} // namespace vmt
