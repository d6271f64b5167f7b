#pragma once
// "Rask nedlasting": the chosen stream, its audio rendition(s) and the
// converted subtitles read by one ffmpeg pass straight into the final file.
// The pass writes under a temporary name beside the final file; the file
// gets its final name only when ffmpeg ended well and left content, so a
// failed, stopped or cancelled pass leaves nothing half-made under it.

#include "platform/Prosess.h"

#include <QString>
#include <QVector>

namespace vmt {

struct Jobb;
struct Lydspor;

// Options placed before each playlist input of the pass.
Biter RaskInnValg();

// The name the pass writes: the final name with ".ufullstendig" before its
// extension, within the same 255 bytes (the extension picks ffmpeg's muxer).
QString UferdigNavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd);
// The same name, with a file left there by an earlier run that did not end removed.
QString RyddetUferdigNavn(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd);

// Gives the finished file its final name, replacing a file of that name.
bool GiEndeligNavn(const QString& uferdig, const QString& sluttfil);
// Gives it the first free name of LedigSluttnavn(sluttfil), never replacing
// a file (one that appears meanwhile moves it on to the next number);
// sluttfil comes back as the name given.
bool GiLedigNavn(const QString& uferdig, QString& sluttfil);

// The job from the chosen stream's address on: subtitles and chapters made
// ready, the pass, chapters (MKV) or replay gain (audio), the final name, the
// common end. alleLyd: every rendition of the group with "Alle lydspor",
// empty otherwise.
void RaskNedlasting(Jobb& j, const QVector<Lydspor>& alleLyd);

} // namespace vmt
