#pragma once
// Chapters and replay-gain tags for audio-only files: the chapter file turned
// into an ffmetadata file, and ffmpeg's replaygain measurement turned into
// metadata options.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vmt {

class Vindu;
struct Jobb;

// The lines of the ffmetadata file: ffmpeg's export, an empty line, then one
// block per chapter (TIMEBASE 1/100, START, END, title). Each chapter ends a
// hundredth before the next; the last ends 100 s after its start.
QStringList MetaMedKapitler(const QStringList& eksport, const QStringList& kapittelLinjer, qint64 sekunder);

// Writes MetaFilnavn from the audio's exported metadata and KapFilnavn.
void KapittelKonvertering(Vindu& v, Jobb& j, const QString& lyd);
// The ffmetadata file j.MetaFilnavn: the export's lines with the chapter
// file's chapters added. Cleared, with a message, when it cannot be written.
void SkrivKapittelMeta(Vindu& v, Jobb& j, const QStringList& eksport);

struct ReplayGainVerdier {
    QString gain; // with its unit, "-4.51 dB"
    QString peak;
    bool funnet = false;
};
// Reads "track_gain = " and "track_peak = " from ffmpeg's report.
ReplayGainVerdier LesReplayGain(const QByteArray& rapport);

// Measures the audio file and sets j.ReplayValg (empty when the report holds
// no values).
ReplayGainVerdier ReplayGainMaling(Vindu& v, Jobb& j, const QString& lyd);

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
