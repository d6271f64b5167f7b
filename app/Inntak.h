#pragma once
// The intake: which addresses the program takes, the lock per address across
// copies of the program, and the clipboard's rule (a text taken once by
// itself, a real copy again). While something runs, what it takes waits its
// turn as a row of the download list.

#include "app/Styring.h"

#include <QString>

#include <memory>
#include <optional>

namespace vmt {

class NavneLaas;

class Inntak {
  public:
    explicit Inntak(Styring& s) : m_s(s) {}

    // The clipboard as the intake reads it: utklipp is its text, or nothing
    // when it is empty, holds no text or cannot be read. A text is taken once
    // by itself; a real copy (t.nyKopi) is taken again, and while something
    // runs it waits its turn as a row. The command-line address is taken
    // when the clipboard offers nothing usable.
    void taUtklipp(const std::optional<QString>& utklipp, UrlTimerTilstand& t);
    // The same, with the state the intake keeps itself; nyKopi: the
    // clipboard changed since the last reading.
    void taUtklipp(const std::optional<QString>& utklipp, bool nyKopi);
    // A link dropped on the window: taken now, or a row that waits its turn.
    void taSlipp(const QString& adresse);
    // An address typed or pasted into the URL field and taken (Enter, "Hent"):
    // taken anew also when it is the address at hand. Text that is no
    // supported address is named in the log. True when taken or put in line
    // (the field then shows the address at hand again).
    bool hentAdresse(const QString& tekst);
    // "Prøv igjen": the row's address taken anew, as a new row; while an
    // analysis, job or queue runs it waits its turn. False when the address is
    // not one the program takes.
    bool provIgjen(int radId);

    // True when the text is a supported programme address (an SVT address is
    // repaired) and this copy now holds its named lock (or already has it at
    // hand). url may come back changed.
    bool GyldigUrl(QString& url);
    // After the lock of url was taken: true when the copy that held it wrote
    // the final file moments ago (and the file is there). Says so in the log,
    // marks url as done and, for the command-line address, ends with status 0.
    bool LagretAvAnnenKopi(const QString& url);

    // The last address taken, which the intake does not offer again.
    QString& sisteUrl() { return m_sisteUrl; }
    const QString& sisteUrl() const { return m_sisteUrl; }
    // The lock of the address at hand; empty when none is held.
    std::shared_ptr<NavneLaas>& navnMutex() { return m_navnMutex; }
    // The last analysis ended with nothing to take (no stream, no job): a
    // real copy of its address takes it anew.
    void settAnalyseFeilet(bool feilet) { m_analyseFeilet = feilet; }

  private:
    void taSammeAdresseIgjen(const QString& tekst);
    // Takes url anew, also when it is the address at hand or the last one
    // analysed: its lock, and the check that no other copy saved it moments
    // ago (lagretAvAnnen then, the address noted as taken).
    bool taPaNytt(QString& url, bool& lagretAvAnnen);
    friend class Styring;

    Styring& m_s;
    QString m_sisteUrl;
    std::shared_ptr<NavneLaas> m_navnMutex; // named after the address at hand; empty = none
    // The clipboard text the intake took last: not taken again by itself.
    QString m_sisteUtklipp;
    UrlTimerTilstand m_utklipp; // the clipboard state of taUtklipp without one
    bool m_analyseFeilet = false;
};

} // namespace vmt
