#include "web/HentSide.h"

#include "platform/Prosess.h"
#include "web/Foresporsel.h"
#include "web/Tilkoblinger.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vmt {

namespace {

constexpr long TilkoblingMs = 15000;
constexpr qint64 LeseFristMs = 15000;
// A transfer that brings less than this in a window of that length is ended
// too: a server that sends a byte now and then is as stuck as a silent one.
constexpr qint64 MinsteBytePerVindu = 1024;
constexpr qint64 FartsvinduMs = 15000;
constexpr long MaksOmdirigeringer = 10;
// A document fetched ahead is held in memory until a call takes it; one
// larger than this is given up, and the call that asks for it fetches anew.
constexpr qsizetype MaksForhandMinne = qsizetype(16) << 20;

// One transfer: the worker thread fills it, the caller reads it after the join.
struct Overforing {
    QSaveFile* fil = nullptr; // body goes here in BareFil mode
    bool iMinnet = true;      // body kept in kropp

    QByteArray statusLinje; // of the response being received
    QByteArray hoder;       // its header lines, each with CR LF
    // The body, with the final response's header block in front of it when
    // the caller asked for the headers (medHoder): put there as the body
    // starts, so a large page is never copied to join the two.
    QByteArray kropp;
    bool medHoder = false;
    bool kroppStartet = false;
    qsizetype hodeLengde = 0;
    qint64 lengde = -1; // Content-Length of the response, -1 when not given
    long status = 0;
    bool skrivefeil = false;
    bool tidsavbrudd = false;
    bool forLiteData = false;         // less than MinsteBytePerVindu in a window
    std::atomic<bool> avbrutt{false}; // asked to stop from the window's thread
    // Files are finished on the worker thread (see HentSide).
    QString lagreSom; // Tekst mode: the body is also written here
    bool filLagret = false;
    bool filTom = false;
    QString lagreFeil;
    std::atomic<qint64> sisteData{MonotonMs()};
    // The body's pace (settFilfart): bytes per second, 0 = free; what the
    // body brought since it began, and when that was.
    qint64 fart = 0;
    qint64 fartStart = -1;
    qint64 fartMottatt = 0;
    // Bytes received (headers and bodies, of every response), and where the
    // current speed window began. Touched by the worker only.
    qint64 mottatt = 0;
    qint64 vinduStart = sisteData;
    qint64 vinduMottatt = 0;
    // The address of the request under way, followed through redirects, and
    // the target of a redirect refused for leaving https for plain http.
    QUrl gjeldende;
    QString avvistOmdirigering;
    char feiltekst[CURL_ERROR_SIZE] = {};
    CURLcode kode = CURLE_OK;

    // Fetched ahead (see Forhandshenting): held in memory up to
    // MaksForhandMinne, and its file is written only once a call has taken it.
    bool forhand = false;
    bool forStor = false;

    std::mutex laas;
    std::condition_variable vekk; // wakes a worker whose transfer waits to be taken
    bool tatt = true;             // a call owns the result (false while fetched ahead)
    bool forkastet = false;       // fetched ahead and dropped: nothing is written
    bool ferdig = false;          // the worker wakes the waiting thread once it is set
};

// A redirect may not take a request that began on https to plain http, where
// anyone on the way could read or change the answer.
bool sikkerOmdirigering(Overforing& o, const QByteArray& verdi) {
    const QUrl mal = o.gjeldende.resolved(QUrl(QString::fromLatin1(verdi.trimmed())));
    if (o.gjeldende.scheme() == QLatin1String("https") && mal.scheme() == QLatin1String("http")) {
        o.avvistOmdirigering = mal.toString();
        return false;
    }
    o.gjeldende = mal;
    return true;
}

size_t hodeMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    const size_t n = storrelse * antall;
    o.sisteData = MonotonMs();
    o.mottatt += qint64(n);
    QByteArray linje(data, qsizetype(n));
    while (linje.endsWith('\n') || linje.endsWith('\r'))
        linje.chop(1);
    if (linje.startsWith("HTTP/")) {
        // A new response (after a redirect or an interim 1xx): only the last one counts.
        o.statusLinje = linje;
        o.hoder.clear();
        o.kropp.clear();
        o.kroppStartet = false;
        o.hodeLengde = 0;
        o.lengde = -1;
        const QList<QByteArray> deler = linje.split(' ');
        o.status = deler.size() > 1 ? deler[1].toLong() : 0;
        if (o.fil) {
            o.fil->seek(0);
            o.fil->resize(0);
        }
    } else if (!linje.isEmpty()) {
        if (o.status >= 300 && o.status < 400 && linje.size() > 9 &&
            linje.first(9).compare("location:", Qt::CaseInsensitive) == 0 &&
            !sikkerOmdirigering(o, linje.mid(9)))
            return 0; // ends the transfer before the redirect is followed
        if (linje.size() > 15 && linje.first(15).compare("content-length:", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 l = linje.mid(15).trimmed().toLongLong(&ok);
            o.lengde = ok && l >= 0 ? l : -1;
        }
        o.hoder += linje + "\r\n";
    }
    return n;
}

// Keeps a body to its pace: the worker waits (in short steps, so a stop is
// seen) until the bytes so far fit the time since the body began; the server
// meanwhile waits on the connection. Runs on the transfer's own thread.
void holdFart(Overforing& o, size_t n) {
    const qint64 na = MonotonMs();
    if (o.fartStart < 0) o.fartStart = na;
    o.fartMottatt += qint64(n);
    for (qint64 t = na; !o.avbrutt;) {
        const qint64 klar = o.fartStart + o.fartMottatt * 1000 / o.fart;
        if (klar <= t) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(klar - t, 100)));
        t = MonotonMs();
    }
    // Waiting is not silence of the server.
    o.sisteData = MonotonMs();
}

size_t kroppMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    const size_t n = storrelse * antall;
    o.sisteData = MonotonMs();
    o.mottatt += qint64(n);
    if (o.status >= 400) return n; // an error page is not the document
    if (o.fil && o.fil->write(data, qint64(n)) != qint64(n)) {
        o.skrivefeil = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (o.fart > 0) holdFart(o, n);
    if (!o.iMinnet) return n;
    if (o.forhand && o.kropp.size() + qsizetype(n) > MaksForhandMinne) {
        o.forStor = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!o.kroppStartet) {
        o.kroppStartet = true;
        // Room for the whole answer at once where its length is known (a
        // length past 256 MB is left to grow as it comes).
        constexpr qint64 MaksForhand = qint64(256) << 20;
        if (o.lengde > 0 && o.lengde <= MaksForhand)
            o.kropp.reserve(qsizetype(o.lengde) + o.hoder.size() + 2);
        if (o.medHoder) o.kropp.append(o.hoder).append("\r\n");
        o.hodeLengde = o.kropp.size();
    }
    o.kropp.append(data, qsizetype(n));
    return n;
}

// The read time-out: a connection that delivers nothing for 15 s is given
// up, and so is one that delivers less than 1 KB in a window of 15 s.
int fremdrift(void* bruker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& o = *static_cast<Overforing*>(bruker);
    if (o.avbrutt) return 1;
    const qint64 na = MonotonMs();
    if (na - o.sisteData > LeseFristMs) {
        o.tidsavbrudd = true;
        return 1;
    }
    if (na - o.vinduStart >= FartsvinduMs) {
        if (o.mottatt - o.vinduMottatt < MinsteBytePerVindu) {
            o.forLiteData = true;
            return 1;
        }
        o.vinduStart = na;
        o.vinduMottatt = o.mottatt;
    }
    return 0;
}

struct CurlSlett {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListeSlett {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The request's rules and the transfer's callbacks on the handle. The header
// list returned must live until the transfer has ended.
// The limit of settFilfart, for the thread that starts the transfers.
thread_local qint64 filfart = 0;

curl_slist* settOpp(CURL* c, const Foresporsel& f, Overforing* o) {
    curl_easy_setopt(c, CURLOPT_URL, f.adresse.constData());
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
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, o);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, hodeMottatt);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, o);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, kroppMottatt);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, o);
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
    for (const QByteArray& kake : f.kaker)
        curl_easy_setopt(c, CURLOPT_COOKIELIST, kake.constData());

    curl_easy_setopt(c, CURLOPT_USERAGENT, f.brukerAgent.constData());
    if (!f.referer.isEmpty()) curl_easy_setopt(c, CURLOPT_REFERER, f.referer.constData());
    curl_slist* liste = nullptr;
    for (const QByteArray& hode : f.hoder)
        liste = curl_slist_append(liste, hode.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, liste);
    return liste;
}

// Finishes the file of a transfer that has ended.
void fullforFil(Overforing& o, bool lyktes) {
    if (o.fil) {
        if (lyktes) {
            o.filTom = o.fil->size() == 0;
            o.filLagret = o.fil->commit();
            if (!o.filLagret) o.lagreFeil = o.fil->errorString();
        } else {
            o.fil->cancelWriting();
        }
    } else if (!o.lagreSom.isEmpty() && lyktes) {
        QSaveFile ut(o.lagreSom);
        ut.setDirectWriteFallback(false);
        const qint64 storrelse = o.kropp.size() - o.hodeLengde;
        o.filLagret = ut.open(QIODevice::WriteOnly) &&
                      ut.write(o.kropp.constData() + o.hodeLengde, storrelse) == storrelse && ut.commit();
        if (!o.filLagret) o.lagreFeil = ut.errorString();
    }
}

// One transfer with all it holds: the handle and its header list, the file
// it streams to, its thread, and what it was asked for.
struct Henting {
    std::unique_ptr<CURL, CurlSlett> handtak;
    std::unique_ptr<curl_slist, ListeSlett> hodeListe;
    std::unique_ptr<QSaveFile> fil;
    Overforing o;
    std::thread arbeider;
    QString startFeil; // why it could not begin; nothing runs then

    // What a later call must ask for to take a transfer started ahead.
    QString url;
    QString referer;
    bool medHoder = false;
    QByteArray accept;

    bool gjelder(const QString& u, const QString& r, bool h, const QByteArray& a) const {
        return url == u && referer == r && medHoder == h && accept == a;
    }
    ~Henting();
};

// Lets a worker whose transfer was started ahead go on: with tatt it writes
// the file the taking call names, with forkastet nothing.
void slippFri(Overforing& o, bool tatt, const QString& lagreSom = QString()) {
    {
        std::lock_guard<std::mutex> l(o.laas);
        if (tatt) {
            o.lagreSom = lagreSom;
            o.tatt = true;
        } else {
            o.forkastet = true;
            o.avbrutt = true;
        }
    }
    o.vekk.notify_all();
}

// Only a transfer started ahead that no call took is still running here (a
// call joins the one it waits for): it is dropped.
Henting::~Henting() {
    if (!arbeider.joinable()) return;
    slippFri(o, false);
    arbeider.join();
}

// Runs the transfer; a transfer fetched ahead then waits until a call takes
// it (or it is dropped) before it writes any file, so files appear in the
// order the calls ask for them. Files are finished here, on the worker: a
// flush to disk can take long while the disk is busy, and must not hold the
// window.
void arbeid(CURL* c, Overforing* op) {
    const CURLcode kode = curl_easy_perform(c);
    {
        std::unique_lock<std::mutex> l(op->laas);
        op->kode = kode;
        op->vekk.wait(l, [op] { return op->tatt || op->forkastet; });
    }
    fullforFil(*op, kode == CURLE_OK && op->status < 400 && !op->forkastet);
    {
        std::lock_guard<std::mutex> l(op->laas);
        op->ferdig = true;
    }
    VekkVenter();
}

// Sets up one transfer and starts it on its own thread. A body to a file
// (lagreSom with Mottak::BareFil) streams into a temporary file beside the
// target, renamed on success.
std::unique_ptr<Henting> start(const QString& url, const QString& referer, bool medHoder,
                               const QString& lagreSom, Mottak mottak, const QByteArray& accept,
                               bool forhand) {
    auto h = std::make_unique<Henting>();
    h->url = url;
    h->referer = referer;
    h->medHoder = medHoder;
    h->accept = accept;
    h->handtak.reset(curl_easy_init());
    if (!h->handtak) {
        h->startFeil = QStringLiteral("Kan ikke starte HTTP-klienten");
        return h;
    }
    Overforing& o = h->o;
    const bool tilFil = !lagreSom.isEmpty();
    const bool bareFil = tilFil && mottak == Mottak::BareFil;
    o.iMinnet = !bareFil;
    o.medHoder = medHoder;
    o.forhand = forhand;
    o.tatt = !forhand;
    if (tilFil && !bareFil) o.lagreSom = lagreSom;
    if (bareFil) {
        h->fil = std::make_unique<QSaveFile>(lagreSom);
        h->fil->setDirectWriteFallback(false);
        if (!h->fil->open(QIODevice::WriteOnly)) {
            h->startFeil = QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, h->fil->errorString());
            return h;
        }
        o.fil = h->fil.get();
    }

    const Foresporsel f = LagForesporsel(url, referer, accept);
    o.gjeldende = QUrl(QString::fromLatin1(f.adresse));
    h->hodeListe.reset(settOpp(h->handtak.get(), f, &o));
    if (bareFil) o.fart = filfart;
    // A fresh handle per call (headers, cookies and settings start anew), on
    // the connections the earlier calls left open.
    if (CURLSH* const deling = DelteTilkoblinger()) curl_easy_setopt(h->handtak.get(), CURLOPT_SHARE, deling);
    h->arbeider = std::thread(arbeid, h->handtak.get(), &o);
    return h;
}

// Waits for the transfer while the window keeps handling its events, with the
// transfer where AvbrytHenting finds it.
void vent(Rapport& r, Henting& h) {
    Overforing* const op = &h.o;
    // A fetch this one runs inside gets the stop back afterwards.
    std::function<void()> ytre = std::exchange(r.stoppHenting, [op] { op->avbrutt = true; });
    VentMensPumper(r, [op] {
        std::lock_guard<std::mutex> l(op->laas);
        return op->ferdig;
    });
    r.stoppHenting = std::move(ytre);
    h.arbeider.join();
}

// The transfers started ahead that no call has taken yet, with the sink and
// the Forhandshenting they belong to. Touched by the window's thread only.
struct Forhand {
    Rapport* rapport;
    const Forhandshenting* eier;
    std::unique_ptr<Henting> henting;
};

std::vector<Forhand>& forhandsliste() {
    // Never destroyed: a run the program leaves through exit() must not wait
    // at exit for a transfer no one will take.
    static auto* const liste = new std::vector<Forhand>;
    return *liste;
}

// The transfer started ahead on this sink for exactly this request.
std::vector<Forhand>::iterator finnForhand(Rapport& r, const QString& url, const QString& referer,
                                           bool medHoder, const QByteArray& accept) {
    auto& liste = forhandsliste();
    return std::find_if(liste.begin(), liste.end(), [&](const Forhand& f) {
        return f.rapport == &r && f.henting->gjelder(url, referer, medHoder, accept);
    });
}

// Takes the transfer started ahead for exactly this request, if there is one.
std::unique_ptr<Henting> taForhand(Rapport& r, const QString& url, const QString& referer, bool medHoder,
                                   const QByteArray& accept) {
    auto& liste = forhandsliste();
    const auto f = finnForhand(r, url, referer, medHoder, accept);
    if (f == liste.end()) return nullptr;
    std::unique_ptr<Henting> h = std::move(f->henting);
    liste.erase(f);
    return h;
}

// The common failures in the user's words; curl's own text follows them.
QString CurlFeilPaNorsk(CURLcode kode) {
    switch (kode) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Kan ikke koble til tjeneren");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Fant ikke tjeneren, ukjent vertsnavn");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Fant ikke mellomtjeneren (proxy)");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("Sertifikatproblem, tjenerens identitet kan ikke bekreftes");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("For mange omdirigeringer");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Tidsavbrudd");
    default:
        return QString();
    }
}

// The reason an ended transfer failed, as the log gives it after "Feil: ";
// empty when it succeeded.
QString Feiltekst(const Overforing& o, const QString& lagreSom) {
    if (o.kode != CURLE_OK) {
        if (o.avbrutt) return QStringLiteral("Avbrutt");
        if (!o.avvistOmdirigering.isEmpty())
            return QStringLiteral("Avviste omdirigering fra sikker https til usikker http: ") +
                   o.avvistOmdirigering;
        if (o.tidsavbrudd) return QStringLiteral("Tidsavbrudd: ingen data fra tjeneren på 15 sekunder");
        if (o.forLiteData)
            return QStringLiteral("Tidsavbrudd – mottok for lite data på %1 sekunder")
                .arg(FartsvinduMs / 1000);
        if (o.skrivefeil)
            return QStringLiteral("Kan ikke skrive %1: %2")
                .arg(lagreSom, o.fil ? o.fil->errorString() : QString());
        const QString curl = o.feiltekst[0] ? QString::fromLocal8Bit(o.feiltekst)
                                            : QString::fromLatin1(curl_easy_strerror(o.kode));
        const QString norsk = CurlFeilPaNorsk(o.kode);
        return norsk.isEmpty() ? curl : norsk + QStringLiteral(" (") + curl + QLatin1Char(')');
    }
    if (o.status >= 400) return QString::fromLatin1(o.statusLinje);
    if ((o.fil || !o.lagreSom.isEmpty()) && !o.filLagret)
        return QStringLiteral("Kan ikke skrive %1: %2").arg(lagreSom, o.lagreFeil);
    return QString();
}

} // namespace

QByteArray HentSide(Rapport& r, const QString& url, const QString& referer, bool medHoder,
                    const QString& lagreSom, Mottak mottak, const QByteArray& accept) {
    if (r.lukkes()) return QByteArray();
    r.settOpptatt(true);
    r.pump();
    const auto slutt = [&r](const QString& feil, QByteArray resultat = QByteArray()) {
        if (!feil.isEmpty()) r.LoggLinje(QStringLiteral("Feil: ") + feil, false);
        r.settOpptatt(false);
        r.pump();
        return resultat;
    };

    // A transfer started ahead for this request is taken over: the call
    // waits for it and answers as if it had fetched the document itself.
    std::unique_ptr<Henting> h = taForhand(r, url, referer, medHoder, accept);
    if (h) {
        slippFri(h->o, true, lagreSom);
        vent(r, *h);
        if (h->o.forStor) h.reset(); // given up as too large to hold: fetched anew below
    }
    if (!h) {
        h = start(url, referer, medHoder, lagreSom, mottak, accept, false);
        if (!h->startFeil.isEmpty()) return slutt(h->startFeil);
        vent(r, *h);
    }
    Overforing& o = h->o;

    const QString feil = Feiltekst(o, lagreSom);
    if (!feil.isEmpty()) return slutt(feil);
    // A successful answer is saved even when its body is empty; an empty body
    // still gives an empty result, which callers read as "not found".
    const QByteArray hodeBlokk = o.hoder + "\r\n";
    if (!lagreSom.isEmpty() && mottak == Mottak::BareFil)
        return slutt(QString(), o.filTom ? QByteArray() : hodeBlokk);
    if (o.kropp.size() == o.hodeLengde) return slutt(QString());
    return slutt(QString(), std::move(o.kropp));
}

void AvbrytHenting(Rapport& r) {
    if (r.stoppHenting) r.stoppHenting();
    for (Forhand& f : forhandsliste())
        if (f.rapport == &r) f.henting->o.avbrutt = true;
}

Forhandshenting::Forhandshenting(Rapport& r) : m_rapport(r) {}

Forhandshenting::~Forhandshenting() {
    // Each worker is told to stop and write nothing; the window keeps running
    // while they end (a transfer under way notices within about a second).
    std::vector<std::unique_ptr<Henting>> egne;
    auto& liste = forhandsliste();
    for (auto f = liste.begin(); f != liste.end();) {
        if (f->eier == this) {
            egne.push_back(std::move(f->henting));
            f = liste.erase(f);
        } else {
            ++f;
        }
    }
    if (egne.empty()) return;
    for (const auto& h : egne)
        slippFri(h->o, false);
    const auto alleFerdige = [&egne] {
        for (const auto& h : egne) {
            std::lock_guard<std::mutex> l(h->o.laas);
            if (!h->o.ferdig) return false;
        }
        return true;
    };
    if (!alleFerdige()) VentMensPumper(m_rapport, alleFerdige);
}

namespace {
bool& forhandPa() {
    static bool pa = true;
    return pa;
}
} // namespace

void settForhandshenting(bool pa) {
    forhandPa() = pa;
}

void Forhandshenting::hent(const QString& url, const QString& referer, bool medHoder,
                           const QByteArray& accept) {
    if (!forhandPa() || m_rapport.lukkes()) return;
    auto& liste = forhandsliste();
    if (finnForhand(m_rapport, url, referer, medHoder, accept) != liste.end()) return;
    std::unique_ptr<Henting> h = start(url, referer, medHoder, QString(), Mottak::Tekst, accept, true);
    if (!h->startFeil.isEmpty()) return; // the call that asks for it fetches and reports
    liste.push_back(Forhand{&m_rapport, this, std::move(h)});
}

void settFilfart(qint64 bytePerSek) {
    filfart = std::max<qint64>(0, bytePerSek);
}

} // namespace vmt
