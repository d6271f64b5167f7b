#include "platform/Prosess.h"

#include "platform/Barneprosess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <utility>

namespace vmt {

namespace {

// A stopped program gets this long to finish its file before it is killed.
constexpr int StoppFrist = 2000;

std::function<qint64()>& klokken() {
    static std::function<qint64()> k;
    return k;
}

// Of the diagnostic output only the tail is kept: enough for the last lines.
constexpr qsizetype HaleByte = 8192;

void behold(QByteArray& hale, const QByteArray& mer) {
    hale += mer;
    if (hale.size() > 2 * HaleByte) hale.remove(0, hale.size() - HaleByte);
}

// Picks the marked lines out of the output as it arrives; a line cut by
// the end of a read waits in rest for its end.
struct Merker {
    const QStringList& merk;
    QStringList& merket;
    QByteArray rest;

    void les(const QByteArray& mer) {
        if (merk.isEmpty() || mer.isEmpty()) return;
        rest += mer;
        qsizetype start = 0;
        for (qsizetype slutt; (slutt = rest.indexOf('\n', start)) >= 0; start = slutt + 1)
            linje(rest.mid(start, slutt - start));
        rest.remove(0, start);
        // A line without end this long is no diagnostic line.
        if (rest.size() > 65536) rest.clear();
    }
    void slutt() {
        if (!rest.isEmpty()) linje(rest);
        rest.clear();
    }
    void linje(const QByteArray& l) {
        if (merket.size() >= MaksMerket) return;
        const QString tekst = QString::fromLocal8Bit(l).trimmed();
        for (const QString& m : merk)
            if (tekst.contains(m)) {
                merket << tekst;
                return;
            }
    }
};

QByteArray filHale(const QString& sti) {
    QFile f(sti);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    if (f.size() > HaleByte) f.seek(f.size() - HaleByte);
    return f.read(HaleByte);
}

// Stopping a program, one round of a wait at a time: the polite stop first
// (it lets ffmpeg close its file properly, and breaks a network read that
// hangs), the kill once StoppFrist has passed on the caller's clock.
struct Stopper {
    qint64 stoppetVed = -1; // the clock at the polite stop; -1 before it
    bool startet() const { return stoppetVed >= 0; }
    void runde(QProcess& p, qint64 na) {
        if (p.state() == QProcess::NotRunning) return;
        if (!startet()) {
            p.terminate();
            stoppetVed = na;
        } else if (na - stoppetVed >= StoppFrist) {
            p.kill();
        }
    }
};

// Stops the program and waits for its end, given up after twice StoppFrist;
// the window keeps handling its events meanwhile (the end arrives as one).
void stopp(Rapport& r, QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    Stopper stopper;
    stopper.runde(p, MonotonMs());
    VentMensPumper(
        r,
        [&] {
            return p.state() == QProcess::NotRunning ||
                   MonotonMs() - stopper.stoppetVed >= qint64(2) * StoppFrist;
        },
        [&] { stopper.runde(p, MonotonMs()); });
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

QString ProsessUtfall::grunn() const {
    QString g;
    if (!startet)
        g = QStringLiteral("kunne ikke startes");
    else if (stoppet)
        g = QStringLiteral("stoppet");
    else if (krasjet)
        g = QStringLiteral("krasjet");
    else if (status != 0 || sisteFeillinje.isEmpty())
        g = QStringLiteral("status ") + QString::number(status);
    if (sisteFeillinje.isEmpty()) return g;
    return g.isEmpty() ? sisteFeillinje : g + QStringLiteral(": ") + sisteFeillinje;
}

QStringList Utdatalinjer(const QByteArray& utdata) {
    QStringList linjer;
    for (QByteArray l : utdata.split('\n')) {
        // A line rewritten with CR shows its last state.
        l = l.mid(l.lastIndexOf('\r', l.size() - 2) + 1).trimmed();
        if (!l.isEmpty()) linjer << QString::fromLocal8Bit(l);
    }
    return linjer;
}

QString SisteFeillinje(const QStringList& linjer) {
    static const char* const tegn[] = {"error",   "failed", "no space", "denied",
                                       "invalid", "cannot", "could not"};
    for (qsizetype i = linjer.size() - 1; i >= 0; --i) {
        const QString& l = linjer[i];
        if (l == QLatin1String("Conversion failed!")) continue;
        for (const char* t : tegn)
            if (l.contains(QLatin1String(t), Qt::CaseInsensitive)) return l;
    }
    return linjer.isEmpty() ? QString() : linjer.last();
}

ProsessUtfall KjorProsess(Rapport& r, const Kommando& k, bool& killMe, qint64& sisteTid) {
    ProsessUtfall u;
    if (r.lukkes()) return u;
    killMe = false;
    sisteTid = MonotonMs();

    QProcess p;
    p.setProgram(k.program());
    p.setArguments(k.argumenter());
    if (!k.arbeidsmappe.isEmpty()) p.setWorkingDirectory(k.arbeidsmappe);
    if (!k.miljo.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (auto it = k.miljo.cbegin(); it != k.miljo.cend(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
    }
    p.setStandardInputFile(QProcess::nullDevice());
    // Diagnostics come on standard error (ffmpeg) or standard output
    // (mkvpropedit): both feed the tail, unless they go to a file.
    if (k.feilFil.isEmpty()) {
        p.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(k.feilFil);
    }
    // The child dies with this process, even when it is killed hard.
    DorMedForelder(p);
    if (k.program().isEmpty()) return u;
    p.start();
    if (!p.waitForStarted()) return u;
    u.startet = true;

    QByteArray hale;
    Merker merker{k.merk, u.merket, {}};
    const auto lesUtdata = [&] {
        const QByteArray mer = p.readAllStandardOutput();
        merker.les(mer);
        behold(hale, mer);
    };
    // A stop from outside (StoppProsess) ends the program from inside the wait.
    bool stoppetUtenfra = false;
    std::function<void()> ytre = std::exchange(r.stoppProsess, [&r, &p, &stoppetUtenfra] {
        if (stoppetUtenfra) return;
        stoppetUtenfra = true;
        stopp(r, p);
    });
    Stopper stopper;
    QElapsedTimer ur;
    ur.start();
    // The program's output and end arrive as events (QProcess watches its
    // pipes and its end in the event loop), so the wait sleeps there; the
    // timer of VentMensPumper serves the kill 2 s after the polite stop.
    VentMensPumper(
        r, [&p] { return p.state() == QProcess::NotRunning; },
        [&] {
            if (k.feilFil.isEmpty()) lesUtdata();
            if (killMe) stopper.runde(p, ur.elapsed());
        });
    r.stoppProsess = std::move(ytre);
    if (k.feilFil.isEmpty()) {
        lesUtdata();
    } else {
        QFile f(k.feilFil);
        if (!k.merk.isEmpty() && f.open(QIODevice::ReadOnly)) merker.les(f.readAll());
        hale = filHale(k.feilFil);
    }
    merker.slutt();
    u.stoppet = stopper.startet() || stoppetUtenfra;
    u.krasjet = p.exitStatus() == QProcess::CrashExit;
    u.status = u.krasjet ? -1 : p.exitCode();
    u.sisteLinjer = Utdatalinjer(hale);
    u.sisteFeillinje = SisteFeillinje(u.sisteLinjer);
    return u;
}

void StoppProsess(Rapport& r) {
    if (r.stoppProsess) r.stoppProsess();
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
