#include "web/Nettvakt.h"

#include "platform/Lokalkontakt.h"
#include "web/Vertsjekk.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vmt {

namespace {

// The longest request head the gate reads, and how long it waits for it.
constexpr int MaksHode = 16384;
constexpr int HodeFristMs = 30000;

const char Nektet[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char Legitimer[] = "HTTP/1.1 407 Proxy Authentication Required\r\n"
                         "Proxy-Authenticate: Basic realm=\"vmt-strimhent\"\r\n"
                         "Content-Length: 0\r\nConnection: close\r\n\r\n";
const QByteArray Bruker = "vmt";

// "host:port" of an address, lower case, the scheme's port when it gives none.
QByteArray vertPort(const QString& adresse) {
    const QUrl u(adresse);
    return (u.host().toLower() + QLatin1Char(':') + QString::number(u.port(443))).toLatin1();
}

} // namespace

// Shared by the gate and its threads: a thread that is still busy when the
// gate ends (a certificate check can take its time) keeps it alive, so the
// end never waits for one.
struct Nettvakt::Indre : std::enable_shared_from_this<Nettvakt::Indre> {
    Lokalkontakt kontakt; // the listener and the stop signal: every wait ends at it
    std::thread mottak;

    std::mutex laas;
    std::vector<std::thread> tilkoblinger;
    QStringList avvist;
    QHash<QByteArray, QString> vertsvar; // "host:port" -> empty (trusted) or the reason
    QSet<QByteArray> tillatt;            // "host:port" the job may tunnel to
    QByteArray hemmelighet;              // the password of the proxy address
    QByteArray legitimasjon;             // "Basic " + base64("vmt:" + hemmelighet)

    // The request head carries the job's secret.
    bool fraJobben(const QByteArray& hode) const {
        for (const QByteArray& l : hode.split('\n')) {
            const qsizetype kolon = l.indexOf(':');
            if (kolon > 0 && l.left(kolon).trimmed().toLower() == "proxy-authorization" &&
                l.mid(kolon + 1).trimmed() == legitimasjon)
                return true;
        }
        return false;
    }

    void avvis(const QString& hva) {
        std::lock_guard<std::mutex> l(laas);
        avvist << hva;
    }

    QString sjekkVert(const QByteArray& vertPort) {
        {
            std::lock_guard<std::mutex> l(laas);
            const auto it = vertsvar.constFind(vertPort);
            if (it != vertsvar.constEnd()) return *it;
        }
        QString grunn = SjekkSikkerVertNa(QStringLiteral("https://") + QString::fromLatin1(vertPort) + '/');
        std::lock_guard<std::mutex> l(laas);
        vertsvar.insert(vertPort, grunn);
        return grunn;
    }

    void tunnel(Kontakt klient, Kontakt vert) {
        char buf[65536];
        const Kontakt begge[2] = {klient, vert};
        for (;;) {
            int klar[2] = {0, 0};
            if (!kontakt.vent(begge, 2, -1, klar)) return;
            for (int i = 0; i < 2; ++i) {
                if (!(klar[i] & (Lokalkontakt::Data | Lokalkontakt::Slutt))) continue;
                const qint64 n = Motta(begge[i], buf, sizeof buf);
                if (n <= 0 || !SendAlt(begge[1 - i], buf, n)) return;
            }
        }
    }

    void betjen(Kontakt klient) {
        QByteArray hode;
        char buf[4096];
        while (!hode.contains("\r\n\r\n")) {
            int klar = 0;
            if (!kontakt.vent(&klient, 1, HodeFristMs, &klar) || !(klar & Lokalkontakt::Data))
                return Lukk(klient);
            const qint64 n = Motta(klient, buf, sizeof buf);
            if (n <= 0 || hode.size() + n > MaksHode) return Lukk(klient);
            hode.append(buf, n);
        }
        const qsizetype slutt = hode.indexOf("\r\n\r\n") + 4;
        const QList<QByteArray> linje = hode.left(hode.indexOf("\r\n")).split(' ');
        const QByteArray metode = linje.value(0);
        const QByteArray mal = linje.value(1);
        // Not the job's ffmpeg: asked for the secret, and of no concern to the job.
        if (!fraJobben(hode.left(slutt))) {
            SendAlt(klient, Legitimer, sizeof Legitimer - 1);
            return Lukk(klient);
        }
        if (metode != "CONNECT") {
            // Plain http: never for a programme that came over https.
            avvis(QString::fromLatin1(mal));
            SendAlt(klient, Nektet, sizeof Nektet - 1);
            return Lukk(klient);
        }
        const qsizetype kolon = mal.lastIndexOf(':');
        QByteArray vert = kolon > 0 ? mal.left(kolon) : QByteArray();
        const QByteArray port = kolon > 0 ? mal.mid(kolon + 1) : QByteArray();
        if (vert.startsWith('[') && vert.endsWith(']')) vert = vert.mid(1, vert.size() - 2);
        bool ok = false;
        const int portnr = port.toInt(&ok);
        QString grunn;
        const QByteArray navn = vert.toLower() + ':' + port;
        bool egen = false;
        {
            std::lock_guard<std::mutex> l(laas);
            egen = tillatt.contains(navn);
        }
        if (vert.isEmpty() || !ok || portnr <= 0 || portnr > 65535)
            grunn = QStringLiteral("ugyldig mål");
        else if (!egen)
            grunn = QStringLiteral("ikke en av vertene i programmets spillelister");
        else
            grunn = sjekkVert(mal);
        Kontakt ut = grunn.isEmpty() ? KobleTil(vert, port) : IngenKontakt;
        if (grunn.isEmpty() && ut < 0) grunn = QStringLiteral("fikk ikke kontakt");
        if (!grunn.isEmpty()) {
            avvis(QString::fromLatin1(mal) + QStringLiteral(": ") + grunn);
            SendAlt(klient, Nektet, sizeof Nektet - 1);
            return Lukk(klient);
        }
        static const char ok200[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (SendAlt(klient, ok200, sizeof ok200 - 1) &&
            (slutt >= hode.size() || SendAlt(ut, hode.constData() + slutt, hode.size() - slutt)))
            tunnel(klient, ut);
        Lukk(ut);
        Lukk(klient);
    }

    void ta() {
        for (;;) {
            const Kontakt lytter = kontakt.lytter();
            int klar = 0;
            if (!kontakt.vent(&lytter, 1, -1, &klar)) return;
            if (!(klar & Lokalkontakt::Data)) continue;
            const Kontakt klient = kontakt.ta();
            if (klient < 0) continue;
            std::lock_guard<std::mutex> l(laas);
            tilkoblinger.emplace_back([selv = shared_from_this(), klient] { selv->betjen(klient); });
        }
    }
};

Nettvakt::Nettvakt() : d(std::make_shared<Indre>()) {
    quint32 tall[4];
    QRandomGenerator::system()->fillRange(tall);
    d->hemmelighet = QByteArray(reinterpret_cast<const char*>(tall), sizeof tall).toHex();
    d->legitimasjon = "Basic " + (Bruker + ':' + d->hemmelighet).toBase64();
    if (d->kontakt.port() > 0) d->mottak = std::thread([selv = d] { selv->ta(); });
}

Nettvakt::~Nettvakt() {
    d->kontakt.stopp();
    if (d->mottak.joinable()) d->mottak.join();
    // The acceptor has ended: no thread is added any more. Each connection
    // ends at the stop signal; one inside a certificate check ends after it.
    d->kontakt.lukk();
    std::lock_guard<std::mutex> l(d->laas);
    for (std::thread& t : d->tilkoblinger)
        t.detach();
}

bool Nettvakt::startet() const {
    return d->kontakt.port() > 0;
}

QString Nettvakt::adresse() const {
    return QStringLiteral("http://") + QString::fromLatin1(Bruker) + QLatin1Char(':') +
           QString::fromLatin1(d->hemmelighet) + QStringLiteral("@127.0.0.1:") +
           QString::number(d->kontakt.port());
}

void Nettvakt::tillat(const QString& adresse) {
    std::lock_guard<std::mutex> l(d->laas);
    d->tillatt.insert(vertPort(adresse));
}

QStringList Nettvakt::avvist() const {
    std::lock_guard<std::mutex> l(d->laas);
    return d->avvist;
}

} // namespace vmt
