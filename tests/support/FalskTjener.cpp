/*
 * Runs the fake server as a child Python process and wraps it for tests. Everything the server
 * reads or writes lives in one temporary folder owned by the object: the port file, the request
 * log, the certificates, the rules file and the endpoints override. The constructor waits for the
 * port file, so kjorer() is true only once both listeners answered. The methods that set
 * environment variables record the earlier values first. The destructor stops the server and then
 * puts those variables back before it re-reads the endpoints.
 */
#include "FalskTjener.h"

#include "web/Endepunkter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace vmt {

// On any failure the ports stay 0, so kjorer() turns false and the suite's ASSERT stops it;
// ADD_FAILURE only records the failure and lets construction finish.
FalskTjener::FalskTjener(const QStringList& ekstraVerdener, const QStringList& valg) {
    const QString mappe = m_mappe.path();
    const QString portFil = mappe + QStringLiteral("/porter");
    QStringList args{QStringLiteral(FALSK_TJENER),
                     QStringLiteral("--world"),
                     QStringLiteral(KILDEMAPPE "/tests/fake/world"),
                     QStringLiteral("--port-file"),
                     portFil,
                     QStringLiteral("--log"),
                     mappe + QStringLiteral("/logg.jsonl"),
                     QStringLiteral("--cert-dir"),
                     mappe + QStringLiteral("/sert"),
                     QStringLiteral("--rules"),
                     mappe + QStringLiteral("/regler.json")};
    for (const QString& v : ekstraVerdener)
        args << QStringLiteral("--world") << v;
    args << valg;
    // The server's stderr shows up in the test output, while its stdout is thrown away, so no pipe
    // is left to fill up unread.
    m_prosess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_prosess.setStandardOutputFile(QProcess::nullDevice());
    // Debian's interpreter directly: a version-manager shim in PATH costs half a second per start.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    m_prosess.start(python, args);
    // A process that never started leaves the ports at 0.
    if (!m_prosess.waitForStarted(10000)) {
        ADD_FAILURE() << "Falsk tjener startet ikke: " << m_prosess.errorString().toStdString();
        return;
    }
    // The server writes the port file (by rename) once both listeners are up.
    QDeadlineTimer frist(20000);
    // Polls every 20 ms for up to 20 s.
    while (!frist.hasExpired()) {
        QFile f(portFil);
        if (f.open(QIODevice::ReadOnly)) {
            // The file holds "httpport httpsport". For example "41234 41235\n" is simplified and
            // split into two parts, giving m_port 41234 and m_httpsPort 41235. Any other number of
            // parts means the file is not ready yet, so polling goes on.
            const QList<QByteArray> deler = f.readAll().simplified().split(' ');
            if (deler.size() == 2) {
                m_port = deler[0].toInt();
                m_httpsPort = deler[1].toInt();
                return;
            }
        }
        // A server that has exited will never write the file, so polling stops at once instead of
        // running out the 20 s.
        if (m_prosess.state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    // Reached on timeout or early exit, with both ports still 0.
    ADD_FAILURE() << "Falsk tjener ble ikke klar";
}

void FalskTjener::settRegler(const QJsonArray& regler) {
    // Written aside and renamed in, so the server never reads half a file;
    // the server reads it again by its change time, which a rename changes.
    const QString sti = m_mappe.path() + QStringLiteral("/regler.json");
    QFile f(sti + QStringLiteral(".ny"));
    // On failure the earlier rules stay in force.
    if (!f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "Kunne ikke skrive reglene";
        return;
    }
    // Numbered, so that the same rules set again start afresh (their counts and windows).
    f.write(
        QJsonDocument(QJsonObject{{QStringLiteral("nr"), ++m_reglerNr}, {QStringLiteral("rules"), regler}})
            .toJson(QJsonDocument::Compact));
    f.close();
    // QFile::rename does not replace an existing file, so the old rules file must be removed first
    // or the rename fails.
    QFile::remove(sti);
    QFile::rename(sti + QStringLiteral(".ny"), sti);
}

// Sends terminate first, then kill if the server has not ended within 3 s.
FalskTjener::~FalskTjener() {
    if (m_prosess.state() != QProcess::NotRunning) {
        m_prosess.terminate();
        if (!m_prosess.waitForFinished(3000)) {
            m_prosess.kill();
            m_prosess.waitForFinished(3000);
        }
    }
    // The environment is restored before the endpoints are re-read, so the re-read sees the
    // caller's own VMT_STRIMHENT_ENDEPUNKTER again, or none at all.
    for (const auto& [navn, verdi] : m_gamleVerdier)
        qputenv(navn.constData(), verdi);
    for (const QByteArray& navn : m_uten)
        qunsetenv(navn.constData());
    if (m_endepunkter) lesEndepunkterPaNytt();
}

QString FalskTjener::adresse(const QString& host) const {
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

QString FalskTjener::sikkerAdresse(const QString& host) const {
    return QStringLiteral("https://%1:%2").arg(host).arg(m_httpsPort);
}

QString FalskTjener::caFil() const {
    return m_mappe.path() + QStringLiteral("/sert/ca.pem");
}

// Saves only the first value seen for each variable, whether set or unset. A second call after
// this object has changed the variable therefore keeps the original value rather than its own.
void FalskTjener::husk(const char* variabel) {
    for (const auto& p : m_gamleVerdier)
        if (p.first == variabel) return;
    if (m_uten.contains(variabel)) return;
    if (qEnvironmentVariableIsSet(variabel))
        m_gamleVerdier.append({QByteArray(variabel), qgetenv(variabel)});
    else
        m_uten.append(QByteArray(variabel));
}

// Truncate makes a repeated call replace the file. Every endpoint points at a .localhost host on
// the plain HTTP port, some with a scheme and some as host:port only.
void FalskTjener::brukSomEndepunkter() {
    const QString p = QString::number(m_port);
    const QString ini = m_mappe.path() + QStringLiteral("/endepunkter.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "Kan ikke skrive " << ini.toStdString();
        return;
    }
    const QString tekst = QStringLiteral("[Endepunkter]\n"
                                         "ProgramApi=http://psapi.vmt.localhost:%1\n"
                                         "ProgramApiAlt1=http://psapi-ne.vmt.localhost:%1\n"
                                         "ProgramApiAlt2=http://psapi-we.vmt.localhost:%1\n"
                                         "TvWeb=http://tv.vmt.localhost:%1\n"
                                         "Domene=vmt.localhost:%1\n"
                                         "BarneDomene=vmtsuper.localhost:%1\n"
                                         "SvtPlay=www.svtplay.localhost:%1\n"
                                         "SvtFlow=www.svtflow.localhost:%1\n"
                                         "OppetArkiv=www.oppetarkiv.localhost:%1\n"
                                         "Aftenposten=aftenposten.localhost:%1\n"
                                         "Vgtv=www.vgtv.localhost:%1\n"
                                         "VideoApi=svp.vg.localhost:%1\n"
                                         "SvtVideoApi=http://api.svt.localhost:%1\n"
                                         "VgtvTv=tv.vg.localhost:%1\n"
                                         "VmtSok=http://sok.vmt.localhost:%1\n")
                              .arg(p);
    f.write(tekst.toUtf8());
    f.close();
    // husk must come before qputenv, or the value saved for restoring would be this object's own.
    husk("VMT_STRIMHENT_ENDEPUNKTER");
    qputenv("VMT_STRIMHENT_ENDEPUNKTER", QFile::encodeName(ini));
    // Tells the destructor to re-read the endpoints once the variable is restored.
    m_endepunkter = true;
    lesEndepunkterPaNytt();
}

void FalskTjener::stolPaSertifikat() {
    // Same order as in brukSomEndepunkter: remember first, then overwrite.
    husk("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QFile::encodeName(caFil()));
}

QList<QJsonObject> FalskTjener::foresporsler() const {
    QList<QJsonObject> ut;
    QFile f(m_mappe.path() + QStringLiteral("/logg.jsonl"));
    // A log that does not exist yet gives an empty list.
    if (!f.open(QIODevice::ReadOnly)) return ut;
    for (const QByteArray& linje : f.readAll().split('\n')) {
        if (linje.trimmed().isEmpty()) continue;
        // The log holds one JSON object per line; a line that does not parse as an object is
        // skipped without failing.
        const QJsonDocument d = QJsonDocument::fromJson(linje);
        if (d.isObject()) ut.append(d.object());
    }
    return ut;
}

void FalskTjener::tomLogg() {
    QFile f(m_mappe.path() + QStringLiteral("/logg.jsonl"));
    // Empties the file in place rather than deleting it; with no file there is nothing to do.
    if (f.exists()) f.resize(0);
}

QStringList FalskTjener::vertOgSti() const {
    QStringList ut;
    for (const QJsonObject& f : foresporsler())
        ut << vertOgSti(f);
    return ut;
}

QString FalskTjener::vertOgSti(const QJsonObject& f) {
    // {"host":"a","path":"/b?c=1"} gives "a /b?c=1"; a missing field contributes an empty string.
    return f.value(QStringLiteral("host")).toString() + QLatin1Char(' ') +
           f.value(QStringLiteral("path")).toString();
}

QString FalskTjener::hode(const QJsonObject& foresporsel, const QString& navn) {
    // Each header is a [name, value] pair. A request without "headers" gives an empty array, so
    // the result is a null QString.
    for (const QJsonValue& h : foresporsel.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray par = h.toArray();
        if (par.at(0).toString().compare(navn, Qt::CaseInsensitive) == 0) return par.at(1).toString();
    }
    return QString();
}

} // namespace vmt
