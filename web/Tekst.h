#pragma once
// The text model and the small text helpers every stage relies on.
//
// Web documents are byte strings: one byte is one character, as if read
// through the Windows-1252 code page. Positions in documents are byte
// positions. Text shown to the user or used in names is Unicode (QString),
// repaired with DekodHtml.

#include <QByteArray>
#include <QString>

namespace vmt {

// Each byte becomes the character Windows-1252 assigns to it; the five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081 and so on.
QString Win1252(const QByteArray& bytes);
// The inverse: characters of the code page back to their bytes; any other
// character becomes "?".
QByteArray TilWin1252(const QString& tekst);

// Repairs text from web pages before it is shown or used as a name: the
// replacement table, the standard entity step, "\u" escapes, and letters that
// arrived as UTF-8 read through Windows-1252.
QString DekodHtml(const QString& tekst);
inline QString DekodHtml(const QByteArray& dokumenttekst) {
    return DekodHtml(Win1252(dokumenttekst));
}

// Replaces "?", "*", "\", ":", "/" and control characters (C0, DEL, C1) by "_".
QString FjernUlovligeTegn(const QString& tekst);

// tempDir + "/Temp-VmtStr-" + time stamp + "-" + title + "-" + suffix, with
// the title reduced to ASCII letters and digits and "__" / "--" collapsed;
// the title is cut so that the file's name stays within 255 bytes.
QString TempFilnavn(const QString& tempDir, const QString& tittel, const QString& suffiks);

// 1-based position of the last occurrence of needle in haystack, 0 if none.
int SisteForekomst(const QByteArray& needle, const QByteArray& haystack);
int SisteForekomst(const QString& needle, const QString& haystack);

// Writes a text as a list of lines: the text is split at CR LF, LF or a lone
// CR, and every line is written followed by CR LF; the bytes of each line go
// through unchanged. Returns false when the file cannot be written.
bool SkrivLinjer(const QString& sti, const QByteArray& tekst);
// Reads a whole file; empty when it cannot be read.
QByteArray LesFil(const QString& sti);

// The longest start of tekst within grense bytes of UTF-8, not splitting a
// surrogate pair: a name cut to fit a file system's 255 bytes.
QString InnenforBytes(const QString& tekst, qsizetype grense);

} // namespace vmt
