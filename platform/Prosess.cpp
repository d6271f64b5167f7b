#include "platform/Prosess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <chrono>

namespace vmt {

namespace {

// A stopped program gets this long to finish its file before it is killed.
constexpr int StoppFrist = 2000;

std::function<qint64()>& klokken() {
    static std::function<qint64()> k;
    return k;
}

// The program each window's runner is waiting for, so that closing the
// window can stop it from inside the runner's event pumping.
QHash<Rapport*, QProcess*>& aktive() {
    static QHash<Rapport*, QProcess*> h;
    return h;
}

void stopp(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (p.waitForFinished(StoppFrist)) return;
    p.kill();
    p.waitForFinished(StoppFrist);
}

} // namespace

QString Bit::visning() const {
    return sitert ? forran + QLatin1Char('"') + verdi + QLatin1Char('"') : forran + verdi;
}

Biter& Biter::valg(const QString& ord) {
    for (const QString& o : ord.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        m_biter.append(Bit{o, {}, false});
    return *this;
}

Biter& Biter::sitert(const QString& verdi) {
    return sitert(QString(), verdi);
}

Biter& Biter::sitert(const QString& forran, const QString& verdi) {
    m_biter.append(Bit{forran, verdi, true});
    return *this;
}

Biter& Biter::legg(const Biter& andre) {
    m_biter += andre.m_biter;
    return *this;
}

QStringList Biter::argumenter() const {
    QStringList a;
    for (const Bit& b : m_biter)
        a << b.argument();
    return a;
}

QString Biter::tekst() const {
    QString t;
    for (const Bit& b : m_biter)
        t += QLatin1Char(' ') + b.visning();
    return t;
}

QString Kommando::tekst() const {
    QString t;
    if (!arbeidsmappe.isEmpty()) t = QStringLiteral("cd \"") + arbeidsmappe + QStringLiteral("\" && ");
    t += QLatin1Char('"') + m_program + QLatin1Char('"') + Biter::tekst();
    if (!feilFil.isEmpty()) t += QStringLiteral(" 2> \"") + feilFil + QLatin1Char('"');
    return t;
}

bool KjorProsess(Rapport& r, const Kommando& k, bool& killMe, qint64& sisteTid) {
    if (r.lukkes()) return false;
    killMe = false;
    sisteTid = MonotonMs();

    QProcess p;
    p.setProgram(k.program());
    p.setArguments(k.argumenter());
    if (!k.arbeidsmappe.isEmpty()) p.setWorkingDirectory(k.arbeidsmappe);
    // Nothing is read from the program; its output must not pile up in memory.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(k.feilFil.isEmpty() ? QProcess::nullDevice() : k.feilFil);
    if (k.program().isEmpty()) return false;
    p.start();
    if (!p.waitForStarted()) return false;

    aktive().insert(&r, &p);
    QElapsedTimer stoppet;
    VentMensPumper(
        r, [&p] { return p.state() == QProcess::NotRunning || p.waitForFinished(50); },
        [&] {
            if (!killMe || p.state() == QProcess::NotRunning) return;
            // A polite stop lets ffmpeg close its file properly; it also breaks
            // a network read that hangs. A second signal is never sent.
            if (!stoppet.isValid()) {
                p.terminate();
                stoppet.start();
            } else if (stoppet.elapsed() >= StoppFrist) {
                p.kill();
            }
        });
    aktive().remove(&r);
    return true;
}

void StoppProsess(Rapport& r) {
    if (QProcess* p = aktive().value(&r)) stopp(*p);
}

qint64 FilStorrelse(const QString& sti) {
    if (sti.isEmpty()) return -1;
    const QFileInfo fi(sti);
    return fi.exists() ? fi.size() : -1;
}

qint64 MonotonMs() {
    if (klokken()) return klokken()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void settKlokke(std::function<qint64()> klokke) {
    klokken() = std::move(klokke);
}

} // namespace vmt
