#pragma once
// The second half of the download job: the final file from the temporary
// download, the clean-up and the result message.

#include "download/Kommandoer.h"
#include "platform/Prosess.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Jobb;

// Video: MKV with subtitles and chapters; audio only: M4A or MP3 with
// chapters, replay-gain tags and cover. Then the common end.
void Etterbehandling(Jobb& j);

// The common end: the chapter, metadata and cover files go (unless
// beholdKilder), and the job has ended, with a whole final file or without.
void AvsluttJobb(Jobb& j, bool lyktes, bool beholdKilder = false);

// The audio remux of the job's audio (a file or a stream address): ffmpeg,
// the metadata file, the cover when it exists, and the M4A/MP3 settings;
// the output and the replay-gain options are left to the caller.
LydRemux LydRemuxFor(const Jobb& j, const QString& lyd);

// The final file: folder + "/" + title + extension. The name stays inside the
// folder ("/" and NUL become "_", leading "." and "-" too) and within 255
// bytes; control characters become "_" (for audio files line breaks become
// blanks first), and an empty title gives "uten tittel".
QString Sluttfil(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd);

// Runs one step's command, logging it first with Debug on. The final file
// the step writes is noted so that a closed window can remove it half-done.
// A step that fails is logged with its reason ("Feil! ffmpeg feilet: status
// 1: No space left on device"); for a step on the final file the reason is
// kept in j.sluttFeil.
ProsessUtfall KjorSteg(Jobb& j, const Kommando& k, const QString& sluttfil = QString());

// The subtitles ready for the remux: with several offered tracks each one
// converted to SRT (returned, the default marked); with one, the WebVTT file
// converted into j.program.SrtFilnavn unless an SRT file came with it. Given
// direkteVtt, a WebVTT file ffmpeg can read is not converted: the remux reads
// it as it is (the one file named in *direkteVtt, several as the returned
// tracks' files), and only one it cannot read is converted as above.
QVector<RemuxSpor> ForberedUndertekster(Jobb& j, QString* direkteVtt = nullptr);
// A WebVTT file that begins as one ("WEBVTT", after a byte-order mark).
bool LesbarWebVtt(const QString& fil);
// The video remux's tracks, codecs, languages and flags for the job; inputs
// and output are the caller's.
VideoRemux VideoRemuxFor(const Jobb& j, const QVector<RemuxSpor>& flereTekster);

// The result in the log: "Nedlasting og remuxing fullført - " + file +
// " opprettet" (the job's ferdigFil, for the file manager and the
// notification), or "Feil! Filen … ble ikke opprettet!" with the log brought
// forward.
void LoggUtfall(Jobb& j, const QString& sluttfil, bool finnes);

// The tags the documents give (title, series, season and episode, date,
// description, channel, address) into the file: an MKV with mkvpropedit
// (a failure fails the file, as the chapters' step does), an M4A or MP3 with
// TagLib (a failure is logged; the file stays). Nothing when the documents
// give nothing, or for an MKV without mkvpropedit.
// With "Omslag i videofiler" an MKV also gets the cover as its attachment
// "cover.jpg" (image/jpeg) or "cover.png" (image/png), the form players
// read; a picture in another format is made a JPEG first, and one that
// cannot be read is left out with a line in the log.
void SkrivMerker(Jobb& j, const QString& fil, bool video);

// The attachment's name and MIME type for the picture's first bytes:
// {"cover.jpg", "image/jpeg"}, {"cover.png", "image/png"}, or empty ones for
// any other format.
struct Omslagstype {
    QString navn, mime;
};
Omslagstype OmslagstypeFra(const QByteArray& start);
// With the "Mediebibliotek" naming rule: the .nfo files and pictures beside
// the saved file. A file that could not be written is named in the log.
void SkrivBibliotek(Jobb& j, const QString& sluttfil);

// True when the final step left a file with content.
bool SluttfilLaget(const QString& sluttfil);
// After a failed final step: the broken final file is removed, and the
// files it was made from are named in the log, kept for another try.
void BeholdEtterFeil(Jobb& j, const QString& sluttfil, const QStringList& kilder);

} // namespace vmt
