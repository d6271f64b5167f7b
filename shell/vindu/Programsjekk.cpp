/*
 * Checks a tool path typed into a line edit by running the program with one option and reading the
 * first line it prints. Each text change calls sjekk, which first drops any process still running.
 * It rejects an empty, missing or non-executable path at once. Otherwise it starts a QProcess,
 * with a single-shot timer as the deadline. The process ending, failing to start or running past
 * the deadline all lead to avslutt, which compares the first line with the expected name and sets
 * m_godkjent. ferdig is emitted once a check has its verdict, either at once or from avslutt.
 */
#include "shell/vindu/Programsjekk.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

namespace vmt {

// The field is the QObject parent, so the check is deleted together with the field it watches.
Programsjekk::Programsjekk(QLineEdit* felt, QLabel* hint, const QString& navn, const QString& valg)
    : QObject(felt), m_felt(felt), m_hint(hint), m_navn(navn), m_valg(valg) {
    m_hint->setWordWrap(true);
    m_hint->setVisible(false);
    m_frist = new QTimer(this);
    m_frist->setSingleShot(true);
    // A deadline reached before the program ends counts as no answer, so avslutt gets false.
    connect(m_frist, &QTimer::timeout, this, [this] { avslutt(false); });
    connect(m_felt, &QLineEdit::textChanged, this, [this] { sjekk(); });
}

Programsjekk::~Programsjekk() {
    // Disconnecting before kill keeps the finished signal from calling avslutt on an object being
    // destroyed.
    if (m_prosess) {
        m_prosess->disconnect(this);
        m_prosess->kill();
        m_prosess->waitForFinished(2000);
    }
}

bool Programsjekk::kjorer() const {
    return m_prosess != nullptr;
}

QString Programsjekk::hint() const {
    // After a good check the label shows the version line, but callers still get an empty hint.
    return m_godkjent ? QString() : m_hint->text();
}

void Programsjekk::vis(const QString& tekst, bool feil) {
    m_hint->setText(tekst);
    m_hint->setStyleSheet(feil ? QStringLiteral("color: #b00020;") : QString());
    // An empty text hides the label instead of leaving a blank line.
    m_hint->setVisible(!tekst.isEmpty());
}

void Programsjekk::sjekk() {
    if (m_prosess) {
        // The answer of a path no longer in the field is not wanted.
        m_prosess->disconnect(this);
        m_prosess->kill();
        m_prosess->waitForFinished(2000);
        m_prosess->deleteLater();
        m_prosess = nullptr;
    }
    m_frist->stop();
    // The verdict stays false while a new check runs, so godkjent never reports a path that is no
    // longer in the field.
    m_godkjent = false;
    const QString sti = m_felt->text().trimmed();
    const QFileInfo fil(sti);
    if (sti.isEmpty()) {
        vis(QString(), false);
    } else if (!fil.isFile()) {
        vis(QStringLiteral("Fant ikke %1 her").arg(m_navn), true);
    } else if (!fil.isExecutable()) {
        vis(QStringLiteral("Filen kan ikke kjøres (mangler kjørerett)"), true);
    } else {
        vis(QStringLiteral("Sjekker %1 …").arg(m_navn), false);
        m_prosess = new QProcess(this);
        m_prosess->setProcessChannelMode(QProcess::MergedChannels);
        // With stdin tied to the null device, a program that reads input gets end-of-file and does
        // not sit until the deadline.
        m_prosess->setStandardInputFile(QProcess::nullDevice());
        // finished always passes true; avslutt itself looks at the exit status and code.
        connect(m_prosess, &QProcess::finished, this, [this] { avslutt(true); });
        connect(m_prosess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            // Only a failure to start ends the check here; other errors are left to finished or
            // the deadline.
            if (e == QProcess::FailedToStart) avslutt(false);
        });
        m_frist->start(Frist);
        m_prosess->start(sti, {m_valg});
        return;
    }
    emit ferdig();
}

void Programsjekk::avslutt(bool svarte) {
    // A second signal after the verdict, such as finished following a timeout kill, finds
    // m_prosess null and does nothing.
    if (!m_prosess) return;
    QProcess* p = m_prosess;
    // Cleared first, so kjorer reports false and a new sjekk does not kill this process again.
    m_prosess = nullptr;
    m_frist->stop();
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(2000);
    }
    const bool lyktes = svarte && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    const QString forste = QString::fromLocal8Bit(p->readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
    p->deleteLater();
    if (!lyktes) {
        vis(QStringLiteral("Programmet svarte ikke på %1").arg(m_valg), true);
    } else if (!forste.startsWith(m_navn + QLatin1Char(' '))) {
        vis(QStringLiteral("Dette ser ikke ut til å være %1 (svarte «%2»)").arg(m_navn, forste.left(60)),
            true);
    } else {
        m_godkjent = true;
        // The version line, without the copyright that follows it.
        vis(forste.section(QStringLiteral(" Copyright"), 0, 0), false);
    }
    emit ferdig();
}

} // namespace vmt
