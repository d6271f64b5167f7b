/*
 * Checks whether a host's TLS certificate is trusted by having libcurl connect and handshake
 * without sending a request. nySjekk fills a shared Sjekk with the address and root bundle, kjor
 * runs the connection and sets ferdig last, and grunn turns the result code into a Norwegian
 * reason. SjekkSikkerVert runs kjor on a worker thread while the sink's events are pumped until
 * ferdig is true.
 */
#include "web/Vertsjekk.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vmt {

QString Sertifikatfil() {
    QString env = QString::fromLocal8Bit(qgetenv("SSL_CERT_FILE"));
    if (!env.isEmpty() && QFileInfo(env).isFile()) return env;
    // Tried in order; the first existing file wins.
    for (const char* sti : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                            "/etc/ssl/cert.pem", "/etc/ssl/ca-bundle.pem"})
        if (QFileInfo(QString::fromLatin1(sti)).isFile()) return QString::fromLatin1(sti);
    return QString();
}

namespace {

struct Sjekk {
    QByteArray adresse;
    QByteArray caFil;
    // Atomic because the worker sets it while the waiting thread polls it; kode and feiltekst are
    // read only once it is true.
    std::atomic<bool> ferdig{false};
    CURLcode kode = CURLE_OK;
    char feiltekst[CURL_ERROR_SIZE] = {};
};

void kjor(Sjekk& s, bool vekk) {
    CURL* c = curl_easy_init();
    if (!c) {
        s.kode = CURLE_FAILED_INIT;
    } else {
        curl_easy_setopt(c, CURLOPT_URL, s.adresse.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        // curl_easy_perform returns once the connection and TLS handshake are done.
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFil.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.caFil.constData());
        // grunn prefers this text over the generic curl_easy_strerror message.
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.feiltekst);
        s.kode = curl_easy_perform(c);
        curl_easy_cleanup(c);
    }
    s.ferdig = true;
    // Called only after ferdig is set, so a woken waiter finds it true.
    if (vekk) VekkVenter();
}

QString grunn(const Sjekk& s) {
    if (s.kode == CURLE_OK) return QString();
    const QString grunn = s.feiltekst[0] ? QString::fromLocal8Bit(s.feiltekst)
                                         : QString::fromLatin1(curl_easy_strerror(s.kode));
    // Only these three codes count as distrust; every other failure, timeouts included, reads as
    // no contact.
    switch (s.kode) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("sertifikatet er ikke til å stole på (") + grunn + QLatin1Char(')');
    default:
        return QStringLiteral("fikk ikke kontakt (") + grunn + QLatin1Char(')');
    }
}

std::shared_ptr<Sjekk> nySjekk(const QString& adresse) {
    auto s = std::make_shared<Sjekk>();
    s->adresse = adresse.toUtf8();
    s->caFil = QFile::encodeName(Sertifikatfil());
    return s;
}

} // namespace

QString SjekkSikkerVertNa(const QString& adresse) {
    const auto s = nySjekk(adresse);
    kjor(*s, false);
    return grunn(*s);
}

QString SjekkSikkerVert(Rapport& r, const QString& adresse) {
    const auto s = nySjekk(adresse);
    // The shared_ptr captured by value keeps the Sjekk alive for the worker.
    std::thread t([s] { kjor(*s, true); });
    VentMensPumper(r, [&] { return s->ferdig.load(); });
    t.join();
    return grunn(*s);
}

} // namespace vmt
