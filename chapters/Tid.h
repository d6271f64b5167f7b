#pragma once
// Time values and the strict time parsers. A time value is a time of day with
// millisecond resolution (QTime); sums past 24 hours wrap (QTime::addMSecs).
// Chapter times and lengths are no time of day: they are kept in milliseconds
// and written as clock texts whose hours go past 23 (KlokkeTekst). The parsers
// throw Konverteringsfeil for a number they cannot read or a field out of
// range.

#include <QByteArray>
#include <QString>
#include <QTime>

#include <optional>
#include <stdexcept>

namespace vmt {

// A text that is not a number where one is converted, a field out of range,
// or a file a stage cannot create. Ends the analysis run: the pipeline shows
// the text in a message box after its end steps.
class Konverteringsfeil : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A whole decimal number in 32 bits: leading blanks and one sign allowed,
// then digits only (a trailing blank is not a number).
std::optional<qint32> LesHeltall(QByteArrayView tekst);
// The same, or Konverteringsfeil "'tekst' er ikke en gyldig heltallsverdi".
qint32 Heltall(QByteArrayView tekst);

// An ISO 8601 style duration ("PT1H2M3.25S", "1 t 30 min") in milliseconds.
// Any non-negative field value is accepted and carried over: PT300S is five
// minutes, PT90M an hour and a half, PT25H a day and an hour.
qint64 MillisFraVarighet(const QByteArray& tekst);
// The same as a time of day: 24 hours and more wrap. Chapter times use
// MillisFraVarighet and KlokkeTekst instead.
QTime TidFraVarighet(const QByteArray& tekst);
// A clock text read at fixed positions: hours 1-2, minutes 4-5, seconds 7-8,
// milliseconds 10-12 (1-based); every "-" is removed first.
QTime TidFraTekst(const QByteArray& tekst);

// The decimal text of verdi, with "0" put in front up to bredde characters.
QString NullFyll(qint64 verdi, int bredde);

// Milliseconds as "hh:mm:ss.zzz" with at least two digits of hours and no
// wrap at 24 hours ("25:00:08.000"); a negative value gets a "-" in front.
// mkvpropedit's simple chapter format reads such hours as written.
QByteArray KlokkeTekst(qint64 millis);
// A clock text "h:mm:ss" with an optional fraction (hours of any width, a
// "-" in front allowed) in milliseconds; the fraction's first three digits
// count. Nothing when the text is no such clock or a field is out of range.
std::optional<qint64> MillisFraKlokke(QByteArrayView tekst);

// "hh:nn:ss" + brokskille + "zzz", whatever the locale.
QByteArray TidTekst(const QTime& tid, char brokskille = '.');

} // namespace vmt
