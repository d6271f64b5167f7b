#pragma once
// Running outside programs (ffmpeg, mkvpropedit) hidden while the working
// thread keeps answering its events, and reading the size of the file they write.
//
// A command line is a list of pieces, each of which reaches the program as
// exactly one argument. The same pieces give the text that the log shows:
// the program path in double quotes first, then the pieces separated by single
// blanks, quoted pieces (paths, addresses, titles) in double quotes.

#include "platform/Rapport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vmt {

// One argument: literal text, or a literal prefix followed by a value that is
// shown in double quotes (key="value").
struct Bit {
    QString forran;
    QString verdi;
    bool sitert = false;

    QString argument() const { return forran + verdi; }
    QString visning() const;
    bool operator==(const Bit&) const = default;
};

// A sequence of arguments, such as a group of options that is added to a
// command as a whole.
class Biter {
  public:
    // Literal options, one argument per blank-separated word ("-c copy").
    Biter& valg(const QString& ord);
    // One argument shown in double quotes: a path, an address, a title.
    Biter& sitert(const QString& verdi);
    // One argument made of a literal prefix and a quoted value: key="value".
    Biter& sitert(const QString& forran, const QString& verdi);
    Biter& legg(const Biter& andre);

    bool isEmpty() const { return m_biter.isEmpty(); }
    const QVector<Bit>& biter() const { return m_biter; }
    QStringList argumenter() const;
    // Every piece with one blank in front, as it stands in a command line.
    QString tekst() const;
    bool operator==(const Biter&) const = default;

  private:
    QVector<Bit> m_biter;
};

class Kommando : public Biter {
  public:
    explicit Kommando(const QString& program) : m_program(program) {}

    const QString& program() const { return m_program; }
    // Folder the program starts in; empty = the current folder.
    QString arbeidsmappe;
    // File that receives the program's diagnostic output; empty = discarded.
    QString feilFil;
    // Variables set (or, with an empty value, set empty) in the program's
    // environment, beside the system's; never shown in tekst().
    QHash<QString, QString> miljo;
    // Lines of the output that contain one of these texts are kept in the
    // outcome (merket), wherever they stand in it.
    QStringList merk;

    // The command as the log shows it.
    QString tekst() const;

  private:
    QString m_program;
};

// How a program ended. True (as a condition) when it was started.
struct ProsessUtfall {
    bool startet = false;
    bool stoppet = false; // ended by a stop request (killMe or the window's close)
    bool krasjet = false; // ended by a signal
    int status = -1;      // exit status when it ended by itself
    // The last line of its diagnostic output that says what went wrong.
    QString sisteFeillinje;
    // The last lines of its diagnostic output (at most a few kB).
    QStringList sisteLinjer;
    // The lines that contain one of the command's merk texts, in order (at
    // most MaksMerket; the first ones are kept).
    QStringList merket;

    explicit operator bool() const { return startet; }
    // Started, ended by itself with status 0.
    bool lyktes() const { return startet && !stoppet && !krasjet && status == 0; }
    // "status 1: No space left on device", "krasjet", "kunne ikke startes".
    QString grunn() const;
};

inline constexpr qsizetype MaksMerket = 200;

// Starts the program hidden, lets the thread's events run until it ends (the
// thread sleeps in the event loop, woken at once by the program's output and
// end), and stops it when killMe is set (the watchdog's stop request: asked to stop
// first, killed 2 s later). Clears killMe and sets sisteTid (the watchdog's
// time of last growth) at the start. The program's diagnostic output goes to
// k.feilFil when given; otherwise only its last lines are kept in memory.
// The program dies with this process, however it ends.
ProsessUtfall KjorProsess(Rapport& r, const Kommando& k, bool& killMe, qint64& sisteTid);

// Of a program's diagnostic output, the line that best says what failed: the
// last line that speaks of an error (passing over a closing "Conversion
// failed!" when an earlier line names the cause), else the last line.
QString SisteFeillinje(const QStringList& linjer);
// The non-empty lines of a piece of output.
QStringList Utdatalinjer(const QByteArray& utdata);

// Stops the program that KjorProsess is running for this sink, if any, and
// waits until it has ended (killed after 2 s, given up after 4 s) while the
// sink's events run.
void StoppProsess(Rapport& r);

// Size of the file in bytes, -1 when there is none. Reads the directory entry
// only, so a file another program is writing is neither locked nor disturbed.
qint64 FilStorrelse(const QString& sti);

// Monotonic milliseconds (since system start).
qint64 MonotonMs();
// For tests: replaces the clock; an empty function restores it.
void settKlokke(std::function<qint64()> klokke);

} // namespace vmt
