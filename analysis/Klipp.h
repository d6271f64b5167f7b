#pragma once
// The cut rules every stage reads documents by: case-sensitive substring
// search for fixed markers, first occurrence unless "last" is said. A missing
// marker is not an error; the rules then cut from a fixed place and the
// result is usually empty or useless, which the next stage treats as "not
// found".

#include <QByteArray>
#include <QString>

namespace vmt {

struct Steg;

// The text after marker m: from the end of its first occurrence to the end of
// tekst. When m is missing, the text from character n on (n = length of m),
// as the position arithmetic gives with position 0.
QByteArray TekstEtterEllerFraLengde(const QByteArray& tekst, const QByteArray& m);
// The same after the last occurrence of m.
QByteArray TekstEtterSisteEllerFraLengde(const QByteArray& tekst, const QByteArray& m);
// The text after m up to the next double quote.
QByteArray VerdiEtter(const QByteArray& tekst, const QByteArray& m);
// The text after the last m up to the next double quote.
QByteArray SisteVerdiEtter(const QByteArray& tekst, const QByteArray& m);

// Only a to z become capitals; every other byte stays, so positions match.
QByteArray AsciiStore(const QByteArray& tekst);

// A debug save: names a temporary file with the suffix, logs the message
// followed by that name and writes the text to it as lines.
void DebugLagre(const Steg& s, const QByteArray& tekst, const QString& suffiks, const QString& melding);

} // namespace vmt
