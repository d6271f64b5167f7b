#pragma once
// A live channel read from the broadcaster's documents: its name, the
// playlist it is sent on, how far back its buffer reaches, and the
// programmes with their boundaries, so that a recording knows where the
// programme on air began and where it ends.

#include "platform/Rapport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace vmt {

// One programme of the channel; start and slutt in UTC.
struct Direkteprogram {
    QString tittel;
    QDateTime start;
    QDateTime slutt;
};

struct Direktekanal {
    QString id;   // the channel in the address ("p1", "vmt1")
    QString navn; // as the documents give it ("VMT P1"); the id when they give none
    bool radio = false;
    QString master; // the playlist the channel is sent on
    // How far back the buffer reaches (UTC); invalid when the documents do not say.
    QDateTime bufferStart;
    QVector<Direkteprogram> programmer; // in the order of the documents
    QString feil;                       // a "Feil!" line when the channel cannot be recorded
};

// Which live channel the address is: the broadcaster's radio or TV, or SVT
// Play's, and the channel's id; an empty id for any other address.
struct Kanaladresse {
    QString id;
    bool radio = false;
    bool svt = false; // SVT Play's (svtplay.se/kanaler/KANAL)
};
Kanaladresse LesKanaladresse(const QString& adresse);

// The documents' times: "/Date(1700000000000+0000)/" or ISO 8601 with a
// zone; invalid when it is neither.
QDateTime LesDirekteTid(const QString& tekst);

// The readers of the documents; feil names the field and the document when
// one is missing. Empty lists when feil is set.
// GET /radio/channels/livebuffer/{id}:
// channel{title, liveBufferDuration, entries[{programId, title, actualStart, actualEnd, duration}]}.
QVector<Direkteprogram> LesLivebuffer(const QByteArray& json, QString& navn, QString& feil);
// GET /epg/{id}?date=YYYY-MM-DD: [{channel{id, title}, entries[{programId, title,
// plannedStart, actualStart, duration}]}]; the entry of the channel asked for.
QVector<Direkteprogram> LesEpg(const QByteArray& json, const QString& id, QString& navn, QString& feil);
// GET /playback/manifest/channel/{id}: the address of the HLS asset of a
// live channel (streamingMode "live"), and the start of its buffer. Empty
// with feil when there is none the program can record (another scheme than
// "statickey" AES-128).
QString LesKanalmanifest(const QByteArray& json, QDateTime& bufferStart, QString& feil);

// The programme on air at the time na: the one whose start is at or before
// it and whose end is after it; -1 when none.
int ProgramPaLufta(const QVector<Direkteprogram>& programmer, const QDateTime& na);

// Reads the channel's documents with the page fetcher: the broadcaster's
// manifest and its buffer document (radio) or programme guide (TV); SVT's
// channel document, which gives no boundaries. Sets feil (and logs
// nothing of its own beyond the fetcher's lines) when the channel cannot be
// recorded.
Direktekanal HentDirektekanal(Rapport& r, const Kanaladresse& kanal, const QDateTime& na);

} // namespace vmt
