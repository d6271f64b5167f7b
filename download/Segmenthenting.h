#pragma once
// The segments of the chosen media playlists fetched by the program itself:
// several transfers at once over kept-open connections, in playback order,
// each segment streamed to its own file in a folder of the programme's own
// in the temporary folder, tried again after an error or a stall, AES-128
// segments decrypted on the way. A segment's file is kept for a new try at
// the same programme (same playlists) only when it is proven: a regular file
// (never a link) of the length and SHA-256 noted when it was saved, and the
// server's resource still the one it was saved from (its length and
// ETag/Last-Modified, asked with a HEAD request). Anything else is fetched
// afresh. A segment larger than the stream's bandwidth allows for its
// length, or than a hard cap, is a failure. A local playlist per track then lets ffmpeg read
// the programme from disk alone; or, where a track's segments make one
// stream when joined (no discontinuity, at most one init segment), a named
// pipe per track hands ffmpeg the segments in playback order as they arrive,
// so the pass runs while the fetch does.

#include "download/Segmentplan.h"
#include "platform/Rapport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace vmt {

// The folder of a programme's segments: TempDir + "/Temp-VmtStr-segmenter-" +
// a hash of the playlists' addresses, the same for every try.
QString Segmentmappe(const QString& tempDir, const QStringList& adresser);
// Removes segment folders in tempDir last changed more than dager days ago.
void FjernGamleSegmentmapper(const QString& tempDir, int dager = 14);

// Exact progress of the fetch: segments done of the total, bytes on disk,
// and the speed of this run.
struct Segmentfremdrift {
    int ferdige = 0;
    int totalt = 0;
    qint64 byte = 0;
    double bytePerSek = 0;
};

struct Segmentvalg {
    QString tempDir;
    bool httpTillatt = false;  // plain http for a programme that came over http
    int samtidige = 6;         // "Samtidige nedlastinger", 1..16
    qint64 maksBytePerSek = 0; // "Maks båndbredde" for all transfers together; 0 = none
    QString referer;
    // BANDWIDTH of the chosen stream (bits per second; 0: unknown): a
    // segment may hold at most SegmentMargin times what it allows.
    qint64 bitsPerSek = 0;
    // Asked between rounds on the calling thread: true stops the fetch.
    std::function<bool()> stopp;
    // Called on the calling thread whenever the values change.
    std::function<void(const Segmentfremdrift&)> fremdrift;
};

// "Samtidige nedlastinger": default and bounds.
inline constexpr int StandardSamtidige = 6;
int GyldigSamtidige(int n);

// Tries of one segment, and the pause before try n is 2^(n-2) times the base
// (1 s; tests make it shorter). A segment that brings nothing for the stall
// limit (15 s; tests make it shorter) is ended and tried again. The budget is
// a download step's (three tries): a segment that never comes gives up after
// 3 × 15 s and 1 + 2 s of pauses.
inline constexpr int SegmentForsok = 3;
void settSegmentPause(int ms);
void settSegmentStopp(int ms);

// The largest segment: SegmentMargin times bandwidth × duration, never below
// SegmentGulv (init segments, short segments), never above the hard cap
// (256 MiB; tests make it smaller), which also holds a segment without a
// duration or a stream without a bandwidth.
inline constexpr int SegmentMargin = 4;
inline constexpr qint64 SegmentGulv = qint64(4) * 1024 * 1024;
void settSegmentTak(qint64 byte);
qint64 SegmentGrense(double sekunder, qint64 bitsPerSek);

// "123 MB på 4,1 s, 30 MB/s".
QString Fartslinje(qint64 byte, qint64 ms);

class Segmenthenting {
  public:
    Segmenthenting(Rapport& r, Segmentvalg valg);
    ~Segmenthenting();
    Segmenthenting(const Segmenthenting&) = delete;
    Segmenthenting& operator=(const Segmenthenting&) = delete;

    // Fetches every segment of the playlists into the folder and writes a
    // local playlist per track. The sink's events run while it waits. False
    // after a "Feil!" line when a playlist cannot be used or a segment could
    // not be fetched, and without a line when stopped.
    bool hent(const QVector<Spilleliste>& lister);
    // hent in two halves: start reads the playlists and starts the fetch
    // (false after a "Feil!" line when a playlist cannot be used); vent
    // waits for its end with the sink's events running and returns as hent.
    // Between them the fetch runs on its own, its progress and log lines
    // passed on by a timer of the calling thread. A playlist address given
    // twice is fetched once.
    bool start(const QVector<Spilleliste>& lister);
    bool vent();
    // True when every track is one stream once its pieces are joined in
    // order: no #EXT-X-DISCONTINUITY and no init segment but one before the
    // first media segment.
    bool kanSkjotes() const;
    // After start, when kanSkjotes: a named pipe per track in the folder,
    // fed with the track's pieces in playback order (the init segment
    // first) as each is on disk, and closed at the track's end, or early
    // when the fetch fails or stops (the reader sees a short stream: only
    // vent tells whether the fetch was whole). False after a "Feil!" line
    // when a pipe cannot be made.
    bool startStrom();
    // True between startStrom and stoppStrom.
    bool strommer() const;
    // The pipe that stands for the address; empty when none.
    QString strom(const QString& adresse) const;
    // Ends the feeding once the reader is gone (a pipe no reader opened is
    // given up).
    void stoppStrom();
    // Stops the fetch (from an event handler while hent waits).
    void avbryt();
    bool avbrutt() const;

    QString mappe() const;
    // The local playlist that stands for the address; empty when none.
    QString lokal(const QString& adresse) const;
    Segmentfremdrift fremdrift() const;
    // Bytes fetched by this run and how long it took.
    qint64 nyeByte() const;
    // Segment files of an earlier try that were not proven (damaged, not a
    // regular file, or changed on the server) and were fetched afresh.
    int forkastede() const;
    qint64 millisekunder() const;
    // Removes the folder (once the file made from it is checked).
    bool fjern();

  private:
    struct Indre;
    std::unique_ptr<Indre> d;
};

} // namespace vmt
