#pragma once
// The download job started by "Start nedlasting", and the progress watchdog.

#include <QString>

namespace vmt {

class Vindu;
struct Program;

void Button6Click(Vindu& v);
// "Avbryt": stops the running job (and a running queue, which ends after the
// episode at hand when no job runs) and keeps what was downloaded; the job's
// caller then gives the window back.
void AvbrytNedlasting(Vindu& v);
// For the job's caller once a job stopped by "Avbryt" has returned: says so
// and gives the window back.
void AvsluttAvbruttJobb(Vindu& v);
void Timer2Timer(Vindu& v);

// For the window's close: stops the running job's program and transfer,
// removes a half-written final file and the post-processing's scratch files,
// and keeps the download and its companions, named in the log. No further
// step of the job starts. Does nothing when no job runs.
void AvbrytJobb(Vindu& v);

// The job for the entry valgt of the programme, with the final file named
// after tittel. Ignored when no such entry exists or a job already runs.
void LastNed(Vindu& v, const Program& p, int valgt, const QString& tittel);

} // namespace vmt
