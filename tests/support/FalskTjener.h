#pragma once
// Starts the fake-services server (tests/fake/server.py) for one test or
// fixture and stops it again. The server answers on 127.0.0.1 for every host
// name; libcurl resolves *.localhost there by itself. See tests/fake/README.md.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vmt {

class FalskTjener {
  public:
    // Serves tests/fake/world plus the extra world folders (later ones win);
    // valg go to the server as they stand (say "--delay-ms", "200").
    explicit FalskTjener(const QStringList& ekstraVerdener = {}, const QStringList& valg = {});
    ~FalskTjener();
    FalskTjener(const FalskTjener&) = delete;
    FalskTjener& operator=(const FalskTjener&) = delete;

    bool kjorer() const { return m_port > 0; }
    int port() const { return m_port; }
    int httpsPort() const { return m_httpsPort; }
    // "http://host:port" (no trailing "/").
    QString adresse(const QString& host) const;
    // "https://host:httpsport".
    QString sikkerAdresse(const QString& host) const;
    // The test CA that signed the server's certificate (PEM).
    QString caFil() const;

    // Points every endpoint at the fake hosts (an override file named by
    // VMT_STRIMHENT_ENDEPUNKTER) and re-reads them. Undone by the destructor.
    void brukSomEndepunkter();
    // Sets SSL_CERT_FILE to the test CA, so HTTPS to the server is trusted.
    // Undone by the destructor.
    void stolPaSertifikat();

    // The requests logged so far, oldest first: {"method", "scheme", "host",
    // "path" (with query), "headers": [[name, value], ...] in the order sent,
    // "client_port", "on_connection" (the request's number on its connection)
    // and "time" (the server's clock in seconds at its arrival)}.
    QList<QJsonObject> foresporsler() const;
    // The same requests as "host path" (path with query).
    QStringList vertOgSti() const;
    static QString vertOgSti(const QJsonObject& foresporsel);
    void tomLogg();

    // Misbehaviour for ordinary paths from now on (replacing earlier rules):
    // {"path": exact or prefix with "*", "answer": "pause" (with "ms") |
    // "stall" | "status" (with "code") | "drop", optional "times"}. See
    // tests/fake/README.md.
    void settRegler(const QJsonArray& regler);

    // The value of a request header (first match, case-insensitive), or a null string.
    static QString hode(const QJsonObject& foresporsel, const QString& navn);

  private:
    void husk(const char* variabel);

    QTemporaryDir m_mappe;
    QProcess m_prosess;
    int m_port = 0;
    int m_httpsPort = 0;
    int m_reglerNr = 0;
    QList<QPair<QByteArray, QByteArray>> m_gamleVerdier; // environment to restore
    QList<QByteArray> m_uten;                            // variables that were not set
    bool m_endepunkter = false;
};

} // namespace vmt
