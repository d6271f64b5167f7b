#pragma once
// The common back end of every analysis: the gate on the media address, the
// podcast routing, the manifest, the master playlist and the stream list.

#include "analysis/Program.h"

#include <QString>
#include <QStringList>

namespace vmt {

struct Kjoring;

enum class StromUtfall {
    Ferdig,   // a message, and the address given up
    Strommer, // a stream list, the pre-selection made
    Podkast   // an MP3 episode: MediaLenke is the file for the podcast download
};

StromUtfall StromSteg(Kjoring& k);
// An address the stage hands to the podcast download instead of reading a
// master playlist.
bool ErPodkastLenke(const QByteArray& medieLenke);
// The manifest the stage asks for before the master playlist, for a media
// address as the stage receives it; empty where it asks for none.
QByteArray ManifestAdresse(const QByteArray& medieLenke, bool masterDirekte);

// The readable item of a stream line: the tag removed, "CLOSED-CAPTIONS=NONE,"
// and "PROGRAM-ID=1," removed once each, ", " between the attributes.
QString StromValgtekst(const QString& strominfLinje);
// The pre-selected item: the last 1920x1080 stream, else the last 1280x720
// stream, else the last stream; -1 when there is none.
int Forhandsvalg(const QStringList& valg);
// The number after the first "BANDWIDTH=" up to the next "," (32-bit);
// ok false when there is none.
qint64 LesBitsPerSek(const QString& valgt, bool* ok);
// An item's text as the stream line's attributes: ", " back to ",".
QString ValgtParam(const QString& tekst);
// The separate audio rendition's playlist address for a chosen stream
// (commas without blanks), empty when it has none.
QString FinnLydLenke(const QStringList& paramListe, const QString& valgtParam);
// A stream's playlist address: the line after its stream line (linje, when
// known), else after the first line that holds valgtParam, else line 0.
// Without the line end.
QString FinnStreamLenke(const QStringList& paramListe, int linje, const QString& valgtParam);
// The entry for the stream line at index linje of the stream list.
StromOppforing StromOppforingFra(const QStringList& paramListe, int linje);

// The server root of an address: up to and including the first "/" from its
// 10th character on; empty when there is none.
QByteArray Serverrot(const QByteArray& adresse);

} // namespace vmt
