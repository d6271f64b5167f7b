#include "web/HentSide.h"

#include "shell/Vindu.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vmt {

namespace {

const char* const BrukerAgent = "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";
const char* const AcceptApi =
    "Accept: application/vnd.vmt.psapi+json; version=9; ludo-client=true; psapi=snapshot";
const char* const AcceptSide = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char* const SpillerKaker[] = {
    "VMT_PLAYER_SETTINGS_TV",
    "VMT_PLAYER_SETTINGS_RADIO",
};
const char* const SpillerValg =
    "devicetype=desktop&preferred-player-odm=hlslink&preferred-player-live=hlslink&max-data-rate=3500";

constexpr long TilkoblingMs = 15000;
constexpr auto LeseFrist = std::chrono::seconds(15);
constexpr long MaksOmdirigeringer = 10;

std::once_flag curlStartet;

// One transfer: the worker thread fills it, the caller reads it after the join.
struct Overforing {
    QSaveFile* fil = nullptr; // body goes here in BareFil mode
    bool iMinnet = true;      // body kept in kropp

    QByteArray statusLinje; // of the response being received
    QByteArray hoder;       // its header lines, each with CR LF
    QByteArray kropp;
    long status = 0;
    bool skrivefeil = false;
    bool tidsavbrudd = false;
    std::atomic<bool> avbrutt{false}; // asked to stop from the window's thread
    // Files are finished on the worker thread (see HentSide).
    QString lagreSom; // Tekst mode: the body is also written here
    bool filLagret = false;
    bool filTom = false;
    QString lagreFeil;
    std::chrono::steady_clock::time_point sisteData = std::chrono::steady_clock::now();
    char feiltekst[CURL_ERROR_SIZE] = {};
    CURLcode kode = CURLE_OK;

    std::mutex laas;
    std::condition_variable ferdigSignal;
    bool ferdig = false;
};

size_t hodeMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    const size_t n = storrelse * antall;
    o.sisteData = std::chrono::steady_clock::now();
    QByteArray linje(data, qsizetype(n));
    while (linje.endsWith('\n') || linje.endsWith('\r'))
        linje.chop(1);
    if (linje.startsWith("HTTP/")) {
        // A new response (after a redirect or an interim 1xx): only the last one counts.
        o.statusLinje = linje;
        o.hoder.clear();
        o.kropp.clear();
        const QList<QByteArray> deler = linje.split(' ');
        o.status = deler.size() > 1 ? deler[1].toLong() : 0;
        if (o.fil) {
            o.fil->seek(0);
            o.fil->resize(0);
        }
    } else if (!linje.isEmpty()) {
        o.hoder += linje + "\r\n";
    }
    return n;
}

size_t kroppMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    const size_t n = storrelse * antall;
    o.sisteData = std::chrono::steady_clock::now();
    if (o.status >= 400) return n; // an error page is not the document
    if (o.fil && o.fil->write(data, qint64(n)) != qint64(n)) {
        o.skrivefeil = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (o.iMinnet) o.kropp.append(data, qsizetype(n));
    return n;
}

// The read time-out: a connection that delivers nothing for 15 s is given up.
int fremdrift(void* bruker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& o = *static_cast<Overforing*>(bruker);
    if (o.avbrutt) return 1;
    if (std::chrono::steady_clock::now() - o.sisteData > LeseFrist) {
        o.tidsavbrudd = true;
        return 1;
    }
    return 0;
}

// Control characters would let an address add lines to the request.
QByteArray rensForHode(const QString& tekst) {
    QByteArray b = tekst.toUtf8();
    QByteArray ut;
    ut.reserve(b.size());
    for (char c : b)
        if (uchar(c) >= 0x20 && c != 0x7f) ut += c;
    return ut;
}

// Characters a request line cannot carry are percent-encoded; the rest of
// the address goes out as given (signed addresses must stay intact).
QByteArray adresseBytes(const QString& url) {
    QByteArray ut;
    for (char c : url.toUtf8()) {
        const uchar u = uchar(c);
        if (u <= 0x20 || u >= 0x7f)
            ut += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            ut += c;
    }
    return ut;
}

// Everything before the third "/" of the referring address, or empty.
QByteArray opphav(const QByteArray& referer) {
    int skraastreker = 0;
    for (qsizetype i = 0; i < referer.size(); ++i)
        if (referer[i] == '/' && ++skraastreker == 3) return referer.left(i);
    return QByteArray();
}

// The transfer each window is waiting for, so that AvbrytHenting can reach it.
QHash<Vindu*, Overforing*>& aktive() {
    static QHash<Vindu*, Overforing*> h;
    return h;
}

struct CurlSlett {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListeSlett {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

QByteArray HentSide(Vindu& v, const QString& url, const QString& referer, bool medHoder,
                    const QString& lagreSom, Mottak mottak, const QByteArray& accept) {
    QByteArray resultat;
    if (v.lukkes()) return resultat;
    v.settOpptatt(true);
    v.pump();

    const auto slutt = [&v](const QString& feil) {
        if (!feil.isEmpty()) v.LoggLinje(QStringLiteral("Feil: ") + feil, false);
        v.settOpptatt(false);
        v.pump();
    };

    std::call_once(curlStartet, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlSlett> handtak(curl_easy_init());
    CURL* c = handtak.get();
    if (!c) {
        slutt(QStringLiteral("Kan ikke starte HTTP-klienten"));
        return resultat;
    }

    auto o = std::make_unique<Overforing>();
    const bool tilFil = !lagreSom.isEmpty();
    const bool bareFil = tilFil && mottak == Mottak::BareFil;
    o->iMinnet = !bareFil;
    // Both ways, the file is finished on the worker thread: its flush to disk
    // can take long while the disk is busy, and must not hold the window.
    if (tilFil && !bareFil) o->lagreSom = lagreSom;
    std::unique_ptr<QSaveFile> fil;
    if (bareFil) {
        // The body streams into a temporary file beside the target, renamed on success.
        fil = std::make_unique<QSaveFile>(lagreSom);
        fil->setDirectWriteFallback(false);
        if (!fil->open(QIODevice::WriteOnly)) {
            slutt(QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, fil->errorString()));
            return resultat;
        }
        o->fil = fil.get();
    }

    const QByteArray adresse = adresseBytes(url);
    const QByteArray ref = rensForHode(referer);
    const QByteArray vert = QUrl::fromEncoded(adresse).host(QUrl::FullyEncoded).toLatin1();

    curl_easy_setopt(c, CURLOPT_URL, adresse.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaksOmdirigeringer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, TilkoblingMs);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, fremdrift);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, o.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, hodeMottatt);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, o.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, kroppMottatt);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, o.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, o->feiltekst);

    // TLS: 1.2 or newer, peer and host name checked against the system's
    // trusted roots, or the bundle SSL_CERT_FILE names.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFil = qgetenv("SSL_CERT_FILE");
    if (!caFil.isEmpty() && QFileInfo(QString::fromLocal8Bit(caFil)).isFile())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFil.constData());

    // A cookie store that lives for this call only: cookies set by a server
    // go along on its redirects and are forgotten afterwards.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    if ((url.contains(QLatin1String("vmt")) || referer.contains(QLatin1String("vmt"))) && !vert.isEmpty()) {
        for (const char* navn : SpillerKaker) {
            const QByteArray kake = vert + "\tFALSE\t/\tFALSE\t0\t" + navn + "\t" + SpillerValg;
            curl_easy_setopt(c, CURLOPT_COOKIELIST, kake.constData());
        }
    }

    curl_easy_setopt(c, CURLOPT_USERAGENT, BrukerAgent);
    const QByteArray acceptHode = accept.isEmpty() ? QByteArray() : "Accept: " + accept;
    curl_slist* liste = curl_slist_append(nullptr, !accept.isEmpty() ? acceptHode.constData()
                                                   : url.contains(QLatin1String("psapi-")) ? AcceptApi
                                                                                           : AcceptSide);
    QByteArray origin;
    if (!ref.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_REFERER, ref.constData());
        const QByteArray o3 = opphav(ref);
        if (!o3.isEmpty()) {
            origin = "Origin: " + o3;
            liste = curl_slist_append(liste, origin.constData());
        }
    }
    std::unique_ptr<curl_slist, ListeSlett> hodeListe(liste);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, liste);

    // The transfer runs beside the window's thread; the window keeps handling
    // its events until the request has ended.
    Overforing* op = o.get();
    std::thread arbeider([c, op] {
        const CURLcode kode = curl_easy_perform(c);
        if (op->fil) {
            if (kode == CURLE_OK && op->status < 400) {
                op->filTom = op->fil->size() == 0;
                op->filLagret = op->fil->commit();
                if (!op->filLagret) op->lagreFeil = op->fil->errorString();
            } else {
                op->fil->cancelWriting();
            }
        } else if (!op->lagreSom.isEmpty() && kode == CURLE_OK && op->status < 400) {
            QSaveFile ut(op->lagreSom);
            ut.setDirectWriteFallback(false);
            op->filLagret =
                ut.open(QIODevice::WriteOnly) && ut.write(op->kropp) == op->kropp.size() && ut.commit();
            if (!op->filLagret) op->lagreFeil = ut.errorString();
        }
        std::lock_guard<std::mutex> l(op->laas);
        op->kode = kode;
        op->ferdig = true;
        op->ferdigSignal.notify_all();
    });
    Overforing* const ytre = aktive().value(&v); // a fetch this one runs inside
    aktive().insert(&v, op);
    for (;;) {
        {
            std::unique_lock<std::mutex> l(o->laas);
            if (o->ferdigSignal.wait_for(l, std::chrono::milliseconds(10), [op] { return op->ferdig; }))
                break;
        }
        v.pump();
    }
    if (ytre)
        aktive().insert(&v, ytre);
    else
        aktive().remove(&v);
    arbeider.join();

    QString feil;
    if (o->kode != CURLE_OK) {
        if (o->avbrutt)
            feil = QStringLiteral("Avbrutt");
        else if (o->tidsavbrudd)
            feil = QStringLiteral("Tidsavbrudd: ingen data fra tjeneren på 15 sekunder");
        else if (o->skrivefeil)
            feil =
                QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, fil ? fil->errorString() : QString());
        else if (o->feiltekst[0])
            feil = QString::fromLocal8Bit(o->feiltekst);
        else
            feil = QString::fromLatin1(curl_easy_strerror(o->kode));
    } else if (o->status >= 400) {
        feil = QString::fromLatin1(o->statusLinje);
    }
    if (!feil.isEmpty()) {
        slutt(feil);
        return resultat;
    }

    // A successful answer is saved even when its body is empty; an empty body
    // still gives an empty result, which callers read as "not found".
    const QByteArray hodeBlokk = o->hoder + "\r\n";
    if (bareFil) {
        if (!o->filLagret) {
            slutt(QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, o->lagreFeil));
            return resultat;
        }
        if (!o->filTom) resultat = hodeBlokk;
        slutt(QString());
        return resultat;
    }
    if (tilFil && !o->filLagret) {
        slutt(QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, o->lagreFeil));
        return resultat;
    }
    if (!o->kropp.isEmpty()) resultat = medHoder ? hodeBlokk + o->kropp : o->kropp;
    slutt(QString());
    return resultat;
}

void AvbrytHenting(Vindu& v) {
    if (Overforing* o = aktive().value(&v)) o->avbrutt = true;
}

} // namespace vmt
