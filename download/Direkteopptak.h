#pragma once
// The recording of a live channel: its playlist followed as the server's
// window slides, every segment from the first wanted on fetched once and in
// order with the page fetcher (keys too), decrypted, and written one after
// the other; then ffmpeg makes one MKV (TV) or M4A (radio) file of them with
// the programme's title and date in its tags, read back and held against
// the length recorded before it gets its name in the output folder.

#include "platform/Rapport.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace vmt {

struct Opptak {
    QString ffmpeg;
    QString tempDir;
    QString utDir;
    QString kanalnavn; // "VMT P1"
    bool radio = false;
    QString spilleliste; // the channel's master or media playlist
    QString referer;
    bool httpTillatt = false; // plain http for a channel that came over http
    QString tittel;           // the programme's; empty: "Opptak"
    // Where the recording begins (UTC): the segment that holds it, or the
    // buffer's first when it reaches no further back; invalid: now (the
    // newest segment).
    QDateTime fra;
    // Where it ends (UTC): no segment that begins at or after it is taken.
    QDateTime til;
    // Or its length in seconds (with no til).
    double sekunder = 0;
    // The time that stands in the file's name (UTC); fra when invalid.
    QDateTime navnetid;
    // Asked between segments: true ends the recording and keeps what was taken.
    std::function<bool()> stopp;
    // Seconds recorded so far, and of what (0: not known).
    std::function<void(double tatt, double av)> fremdrift;
};

struct Opptaksutfall {
    bool lagret = false;  // a whole file has its name in the output folder
    bool avbrutt = false; // stopped before its end; the file says so in its name
    QString fil;
    double sekunder = 0;
};

// The time at the live edge of the channel's playlist: the end of its
// newest segment by #EXT-X-PROGRAM-DATE-TIME, or this computer's clock when
// the playlist does not give it. Invalid after a "Feil!" line when the
// playlist cannot be read or used.
QDateTime Direktekant(Rapport& r, const QString& spilleliste, const QString& referer, bool httpTillatt);

// "VMT P1 - Nyhetsmorgen 2026-12-17 06.30", with " (avbrutt)" when stopped.
QString Opptaksnavn(const QString& kanal, const QString& tittel, const QDateTime& tid, bool avbrutt);

// Records as o says. Logs its progress, and a "Feil!" line when it fails:
// a playlist or segment that cannot be fetched or used, a segment the
// playlist skipped (the gap named), or a file that is not whole.
Opptaksutfall TaOpp(Rapport& r, const Opptak& o);

} // namespace vmt
