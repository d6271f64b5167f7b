#pragma once
// Chapters and replay-gain tags for audio-only files: the chapter file turned
// into an ffmetadata file, and ffmpeg's replaygain measurement turned into
// metadata options.

#include "platform/Rapport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vmt {

struct Jobb;

// The lines of the ffmetadata file: ffmpeg's export, an empty line, then one
// block per chapter (TIMEBASE 1/100, START, END, title). Chapters that start
// before 0 or at or after the sound's end (lydMs, the sound's length in ms;
// 0 = unknown) are left out, with a log line each in utelatt. Each chapter
// ends a hundredth before the next; the last ends with the sound (a hundredth
// after its start when the length is unknown).
QStringList MetaMedKapitler(const QStringList& eksport, const QStringList& kapittelLinjer, qint64 lydMs,
                            QStringList* utelatt = nullptr);

// The chapter file's lines as an ffmetadata file for a video file's own
// pass (TIMEBASE 1/1000, titles escaped), the chapters as a player reads
// them from a file mkvpropedit gave the chapter file to: only those that
// start after every one before them, each ending where the next later one
// begins, the last with the programme (lengdeMs; at its start when unknown or
// already past). Empty when a time or a name cannot be read.
QStringList VideoKapittelMeta(const QStringList& kapittelLinjer, qint64 lengdeMs);

// The length of the sound in a file or at an address, read with ffprobe;
// 0 when it cannot be read.
qint64 LydLengdeMs(Rapport& r, const QString& ffmpeg, const QString& lyd);

// Writes MetaFilnavn from the audio's exported metadata and KapFilnavn.
void KapittelKonvertering(Jobb& j, const QString& lyd);
// The ffmetadata file j.MetaFilnavn: the export's lines with the chapter
// file's chapters added, held to the length of the sound lyd (a file or the
// stream's address). Cleared, with a message, when it cannot be written.
void SkrivKapittelMeta(Jobb& j, const QStringList& eksport, const QString& lyd);

struct ReplayGainVerdier {
    QString gain; // with its unit, "-4.51 dB"
    QString peak;
    bool funnet = false;
};
// Reads "track_gain = " and "track_peak = " from ffmpeg's report.
ReplayGainVerdier LesReplayGain(const QByteArray& rapport);

// How far ffmpeg has come, in seconds of its output, by the last
// "out_time_us=" line of its -progress file; 0 when there is none.
double MaltTid(const QByteArray& fremdrift);

// Measures the audio file and sets j.ReplayValg (empty when the report holds
// no values). While it runs, the job's bar shows how far it has come.
ReplayGainVerdier ReplayGainMaling(Jobb& j, const QString& lyd);

// Writes the two values as iTunes free-form tags into an M4A file, leaving
// its other tags and its cover as they are.
bool SkrivM4aReplayGain(const QString& fil, const QString& gain, const QString& peak);
// The same as ID3v2 user text frames (TXXX) of an MP3 file, named as ffmpeg
// names them; other frames, the cover among them, stay.
bool SkrivMp3ReplayGain(const QString& fil, const QString& gain, const QString& peak);

// A text file's lines (UTF-8, byte-order mark dropped; CR LF, LF or CR).
QStringList LesLinjerUtf8(const QString& fil);
// Writes the lines as UTF-8 with a byte-order mark, each ending in CR LF.
bool SkrivLinjerUtf8(const QString& fil, const QStringList& linjer);

} // namespace vmt
