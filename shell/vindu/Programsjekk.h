#pragma once
// A tool path tried as it is entered: the program is run with its version
// option (an argument vector, in the background, so the window keeps
// running), and a Norwegian hint beside the field says when it is not there,
// cannot run, does not answer or is some other program.

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QProcess;
class QTimer;

namespace vmt {

class Programsjekk final : public QObject {
    Q_OBJECT
  public:
    // navn: the program's name as its version line begins ("ffmpeg",
    // "mkvpropedit"); valg: the option that prints it ("-version",
    // "--version"). The hint label is shown only while it has something to say.
    Programsjekk(QLineEdit* felt, QLabel* hint, const QString& navn, const QString& valg);
    ~Programsjekk() override;

    // How long the program may take to answer, in ms (tests shorten it).
    static inline int Frist = 5000;

    // Tries the field's path now; a check already running is dropped.
    void sjekk();
    // True while a program runs for the check.
    bool kjorer() const;
    // The hint shown, empty when the path is good or empty.
    QString hint() const;
    // True when the last check found the program (its version is then the hint's tool tip).
    bool godkjent() const { return m_godkjent; }

  signals:
    void ferdig();

  private:
    void vis(const QString& tekst, bool feil);
    void avslutt(bool svarte);

    QLineEdit* m_felt;
    QLabel* m_hint;
    QString m_navn, m_valg;
    QProcess* m_prosess = nullptr;
    QTimer* m_frist = nullptr;
    bool m_godkjent = false;
};

} // namespace vmt
