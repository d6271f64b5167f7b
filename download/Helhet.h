#pragma once
// Nothing is told as saved before it is whole: the playlists read and their
// addresses checked before ffmpeg reaches them, a download step that was
// stopped or lost a segment tried again, and the finished file's tracks held
// against the length the service promised.

#include "download/Kontroll.h"
#include "platform/Prosess.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Jobb;

// Reads the job's media playlists (the stream's first) with the page
// fetcher: every address in them must be a web address ffmpeg may take
// (plain http only when the stream came over http), and every further https
// host they lead to must have a trusted certificate. Sets the job's guard
// for ffmpeg (for an https stream with the gate every connection passes)
// and the length it expects. False, after a "Feil!" line, when
// one of them may not be used.
bool SjekkKilder(Jobb& j, const QStringList& lister);

// Why a download step did not deliver (grunn empty when it did): sent where
// it may not go (avvist: what the gate refused), stopped by the watchdog,
// ended with an error, lost a segment, or left no file. provIgjen is false
// where another try would fail the same way (refused, could not start).
struct Nedlastfeil {
    QString grunn;
    bool provIgjen = true;
};
Nedlastfeil NedlastFeil(const ProsessUtfall& u, const QString& fil, const QStringList& avvist = {});

// Tries of one download step, and the pause before try n (2, 3) is n - 1
// times the base (2 s; tests make it shorter).
inline constexpr int AntallForsok = 3;
void settForsokPause(int ms);

// Runs a download step until it delivers, at most AntallForsok times, with
// "Prøver igjen (2 av 3) …" and a growing pause between tries. False when
// the job was stopped, or (after a "Feil!" line) when the last try failed.
bool LastNedMedForsok(Jobb& j, const Kommando& k, const QString& fil);

// The finished file read back: empty when it is whole, else the message
// ("Feil! Filen er ufullstendig: 0:35 av 3:00 …"). Whole means every audio
// and video track at most max(2 s, 1 %) short of what the playlists
// promised and at most max(3 s, 5 %) longer ("Feil! Filen er lengre enn
// lovet: …"), a video track in a video file, and at least lydspor audio and
// tekstspor subtitle tracks. Without ffprobe it says so and passes. With
// matroskaSelv a Matroska file is read by the program itself (LesMatroska),
// ffprobe only where that cannot read it.
QString SjekkHelhet(const Jobb& j, const QString& fil, bool video, int lydspor, int tekstspor,
                    bool matroskaSelv = false);

// SjekkHelhet on the unfinished final file, which a closing window removes
// meanwhile: true when it is whole and the job goes on; otherwise the
// message is logged (unless the job was stopped).
bool ErHel(Jobb& j, const QString& uferdig, bool video, int lydspor, int tekstspor,
           bool matroskaSelv = false);
// The checked file under its final name; false after "Feil! Greide ikke å
// gi … navnet …". Without overskriv a file already there keeps its name and
// sluttfil comes back as the free name used beside it ("Tittel (2).mkv").
bool GiSluttnavn(const Jobb& j, const QString& uferdig, QString& sluttfil, bool overskriv);

} // namespace vmt
