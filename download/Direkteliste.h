#pragma once
// A live channel's playlist as it stands at one moment: the window of
// segments the server still holds, each with its sequence number, length,
// wall-clock time and key, so that a recording can follow the window as it
// slides and tell when one was lost.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

struct Direktesegment {
    qint64 nummer = 0; // #EXT-X-MEDIA-SEQUENCE plus its place in the list
    QString adresse;
    double sekunder = 0;
    QDateTime tid;   // its start (#EXT-X-PROGRAM-DATE-TIME, carried on); invalid when not given
    int nokkel = -1; // index into Direkteliste::nokler; -1: not encrypted
    QByteArray iv;   // 16 bytes when encrypted: the IV attribute, else the sequence number
};

struct Direkteliste {
    bool master = false;
    QString variant; // a master's stream of the highest BANDWIDTH
    QVector<Direktesegment> segmenter;
    QStringList nokler; // AES-128 key addresses
    double maalvarighet = 0;
    bool slutt = false; // #EXT-X-ENDLIST: the sending has ended
    QString feil;       // why it cannot be recorded; empty when it can
};

// Reads the playlist found at adresse. Every address in it must pass
// AdresseFeil (plain http only where httpTillatt); keys other than AES-128
// give feil. Attributes are read by name, in any order.
Direkteliste LesDirekteliste(const QByteArray& tekst, const QString& adresse, bool httpTillatt);

} // namespace vmt
