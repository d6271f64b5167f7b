#pragma once
// The download job started by "Start nedlasting".

#include <QString>

namespace vmt {

class Rapport;
struct Jobb;
struct Oppsett;
struct Program;

// Without ffmpeg every step would fail at once: says so (the start-up
// message says what to mend) and returns false.
bool FfmpegFinnes(Rapport& r, const Oppsett& o);

// The job for the entry valgt of the programme (which must exist), with the
// final file named after tittel. The job's outcome is left in j.
void LastNed(Jobb& j, const Program& p, int valgt, const QString& tittel);

} // namespace vmt
