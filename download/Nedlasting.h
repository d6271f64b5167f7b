#pragma once
// The download job started by "Start nedlasting".

#include <QString>

namespace vmt {

class Rapport;
struct Jobb;
struct Oppsett;
struct Program;

// What the downloads of the chosen stream bring, for the whole job's share
// and time left: its AVERAGE-BANDWIDTH (else BANDWIDTH) over sekunder, the
// playlists' length where known; anslag when neither rate nor length is known.
qint64 VentetByte(const QString& valgtParam, qint64 bitsPerSek, double sekunder, qint64 anslag);

// Without ffmpeg every step would fail at once: says so (the start-up
// message says what to mend) and returns false.
bool FfmpegFinnes(Rapport& r, const Oppsett& o);

// The job for the entry valgt of the programme (which must exist), with the
// final file named after tittel. The job's outcome is left in j.
void LastNed(Jobb& j, const Program& p, int valgt, const QString& tittel);

} // namespace vmt
