#include "download/Segmenthenting.h"

#include "download/Medieliste.h"
#include "web/Attributter.h"
#include "web/Foresporsel.h"
#include "web/Vertsjekk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vmt {

namespace {

std::atomic<int> pauseMs{1000};
std::atomic<int> stoppMs{15000};

constexpr long TilkoblingMs = 15000;
constexpr qsizetype MaksNokkel = 1024;
const QString MappePrefiks = QStringLiteral("Temp-VmtStr-segmenter-");

qint64 naMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The IV of a segment without its own: the media sequence number, big-endian.
QByteArray sekvensIv(qint64 nr) {
    QByteArray iv(16, '\0');
    for (int i = 15; i >= 8; --i) {
        iv[i] = char(nr & 0xff);
        nr >>= 8;
    }
    return iv;
}

// "0x" + up to 32 hex digits, right-aligned in 16 bytes; empty when not such.
QByteArray lesIv(const QString& tekst) {
    if (!tekst.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return {};
    QString hex = tekst.mid(2);
    if (hex.isEmpty() || hex.size() > 32) return {};
    for (const QChar c : hex)
        if (!std::isxdigit(c.toLatin1()) || c.unicode() > 0x7f) return {};
    hex = QString(32 - hex.size(), QLatin1Char('0')) + hex;
    return QByteArray::fromHex(hex.toLatin1());
}

// The extension a local segment file gets: one ffmpeg's playlist reader
// takes for the kind of media in it.
QString endelseFor(const QString& adresse, bool harMap) {
    static const QStringList kjente{QStringLiteral("ts"),   QStringLiteral("aac"), QStringLiteral("ac3"),
                                    QStringLiteral("eac3"), QStringLiteral("mp3"), QStringLiteral("m4s"),
                                    QStringLiteral("mp4"),  QStringLiteral("m4a"), QStringLiteral("m4v")};
    const QString sti = QUrl(adresse).path();
    QString e = sti.mid(sti.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (e == QLatin1String("ec3")) return QStringLiteral("eac3");
    if (kjente.contains(e) && sti.contains(QLatin1Char('.'))) return e;
    return harMap ? QStringLiteral("m4s") : QStringLiteral("ts");
}

bool lesOmrade(const QString& tekst, qint64& lengde, qint64& fra, bool& harFra) {
    const int at = tekst.indexOf(QLatin1Char('@'));
    bool ok = false;
    lengde = tekst.left(at < 0 ? tekst.size() : at).trimmed().toLongLong(&ok);
    if (!ok || lengde <= 0) return false;
    harFra = at >= 0;
    if (!harFra) return true;
    fra = tekst.mid(at + 1).trimmed().toLongLong(&ok);
    return ok && fra >= 0 && fra <= std::numeric_limits<qint64>::max() - lengde;
}

} // namespace

void settSegmentPause(int ms) {
    pauseMs = ms;
}

void settSegmentStopp(int ms) {
    stoppMs = ms;
}

int GyldigSamtidige(int n) {
    return std::clamp(n, 1, 16);
}

QString Fartslinje(qint64 byte, qint64 ms) {
    const QLocale no(QLocale::NorwegianBokmal);
    const double mb = double(byte) / (1024.0 * 1024.0);
    const double sek = std::max<qint64>(ms, 1) / 1000.0;
    return QStringLiteral("%1 MB på %2 s, %3 MB/s")
        .arg(no.toString(mb, 'f', 0), no.toString(sek, 'f', 1), no.toString(mb / sek, 'f', 0));
}

Segmentplan LesSegmentplan(const QByteArray& tekst, const QString& adresse, bool httpTillatt, int sporNr) {
    Segmentplan p;
    p.adresse = adresse;
    const QUrl base(adresse);
    const auto losOpp = [&](const QString& uri) {
        const QUrl u = base.resolved(QUrl(uri));
        return u.isValid() && !u.isRelative() ? u.toString(QUrl::FullyEncoded) : uri;
    };
    const auto feil = [&](const QString& f) {
        p.feil = f;
        p.deler.clear();
        return p;
    };
    const QList<QByteArray> linjer = tekst.split('\n');
    bool forste = true;
    qint64 sekvens = 0;
    int nokkel = -1;
    QByteArray iv;         // the key's own IV; empty: the sequence number
    int gjeldendeMap = -1; // index in deler
    QString mapAdresse;
    qint64 mapFra = 0, mapLengde = -1;
    bool mapVenter = false; // a new #EXT-X-MAP waits for its first segment
    double varighet = 0;
    bool diskontinuitet = false;
    qint64 omradeLengde = -1, omradeFra = 0;
    bool harOmrade = false;
    QString forrigeAdresse;
    qint64 forrigeSlutt = 0;
    int initNr = 0;
    const auto sjekk = [&](const QString& a) { return AdresseFeil(a, httpTillatt); };

    for (QByteArray r : linjer) {
        r = r.trimmed();
        if (r.isEmpty()) continue;
        const QString l = QString::fromUtf8(r);
        if (forste) {
            forste = false;
            if (!l.startsWith(QLatin1String("#EXTM3U"))) return feil(QStringLiteral("ikke en spilleliste"));
            continue;
        }
        const QString attr = l.mid(l.indexOf(QLatin1Char(':')) + 1);
        if (l.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            return feil(QStringLiteral("en hovedspilleliste, ikke en medieliste"));
        } else if (l.startsWith(QLatin1String("#EXT-X-TARGETDURATION:"))) {
            p.maalvarighet = attr.trimmed().toDouble();
        } else if (l.startsWith(QLatin1String("#EXT-X-MEDIA-SEQUENCE:"))) {
            bool ok = false;
            const qint64 s = attr.trimmed().toLongLong(&ok);
            if (ok && s >= 0 && s < (qint64(1) << 62)) sekvens = s;
        } else if (l.startsWith(QLatin1String("#EXT-X-KEY:"))) {
            const QString metode = Attributt(attr, QStringLiteral("METHOD")).toUpper();
            const QString format = Attributt(attr, QStringLiteral("KEYFORMAT"));
            if (metode == QLatin1String("NONE")) {
                nokkel = -1;
                continue;
            }
            if (metode != QLatin1String("AES-128") ||
                (!format.isEmpty() && format != QLatin1String("identity")))
                return feil(
                    QStringLiteral("strømmen er kryptert med %1%2 (DRM), som programmet ikke kan åpne")
                        .arg(metode.isEmpty() ? QStringLiteral("ukjent metode") : metode,
                             format.isEmpty() ? QString() : QStringLiteral(", ") + format));
            const QString uri = Attributt(attr, QStringLiteral("URI"));
            if (uri.isEmpty()) return feil(QStringLiteral("en AES-128-nøkkel uten adresse"));
            const QString a = losOpp(uri);
            const QString f = sjekk(a);
            if (!f.isEmpty()) return feil(QStringLiteral("nøkkeladressen kan ikke brukes, ") + f + ": " + a);
            const QString ivTekst = Attributt(attr, QStringLiteral("IV"));
            iv = ivTekst.isEmpty() ? QByteArray() : lesIv(ivTekst);
            if (!ivTekst.isEmpty() && iv.isEmpty()) return feil(QStringLiteral("ugyldig IV: ") + ivTekst);
            nokkel = int(p.nokler.indexOf(a));
            if (nokkel < 0) {
                nokkel = int(p.nokler.size());
                p.nokler << a;
            }
        } else if (l.startsWith(QLatin1String("#EXT-X-MAP:"))) {
            const QString uri = Attributt(attr, QStringLiteral("URI"));
            if (uri.isEmpty()) return feil(QStringLiteral("#EXT-X-MAP uten adresse"));
            mapAdresse = losOpp(uri);
            const QString f = sjekk(mapAdresse);
            if (!f.isEmpty())
                return feil(QStringLiteral("adressen kan ikke brukes, ") + f + QStringLiteral(": ") +
                            mapAdresse);
            mapFra = 0;
            mapLengde = -1;
            const QString omrade = Attributt(attr, QStringLiteral("BYTERANGE"));
            bool harFra = false;
            if (!omrade.isEmpty() && !lesOmrade(omrade, mapLengde, mapFra, harFra))
                return feil(QStringLiteral("ugyldig BYTERANGE: ") + omrade);
            mapVenter = true;
        } else if (l.startsWith(QLatin1String("#EXTINF:"))) {
            bool ok = false;
            const double d = l.mid(8, l.indexOf(QLatin1Char(',')) - 8).trimmed().toDouble(&ok);
            varighet = ok && std::isfinite(d) && d > 0 ? d : 0;
        } else if (l.startsWith(QLatin1String("#EXT-X-BYTERANGE:"))) {
            bool harFra = false;
            if (!lesOmrade(attr, omradeLengde, omradeFra, harFra))
                return feil(QStringLiteral("ugyldig #EXT-X-BYTERANGE: ") + attr);
            if (!harFra) omradeFra = -1; // follows the previous range of the same resource
            harOmrade = true;
        } else if (l.startsWith(QLatin1String("#EXT-X-DISCONTINUITY"))) {
            diskontinuitet = true;
        } else if (!l.startsWith(QLatin1Char('#'))) {
            const QString a = losOpp(l);
            const QString f = sjekk(a);
            if (!f.isEmpty())
                return feil(QStringLiteral("adressen kan ikke brukes, ") + f + QStringLiteral(": ") + a);
            const QByteArray segmentIv = nokkel < 0 ? QByteArray() : iv.isEmpty() ? sekvensIv(sekvens) : iv;
            if (mapVenter) {
                Segmentdel m;
                m.adresse = mapAdresse;
                m.fra = mapFra;
                m.lengde = mapLengde;
                m.init = true;
                m.nokkel = nokkel;
                m.iv = segmentIv;
                m.fil = QStringLiteral("s%1-init%2.mp4").arg(sporNr).arg(++initNr);
                gjeldendeMap = int(p.deler.size());
                p.deler << m;
                mapVenter = false;
            }
            Segmentdel s;
            s.adresse = a;
            s.sekunder = varighet;
            s.diskontinuitet = diskontinuitet;
            s.nokkel = nokkel;
            s.iv = segmentIv;
            s.map = gjeldendeMap;
            if (harOmrade) {
                if (omradeFra < 0) {
                    if (forrigeAdresse != a)
                        return feil(QStringLiteral("#EXT-X-BYTERANGE uten start for ") + a);
                    omradeFra = forrigeSlutt;
                    if (omradeFra > std::numeric_limits<qint64>::max() - omradeLengde)
                        return feil(QStringLiteral("ugyldig #EXT-X-BYTERANGE for ") + a);
                }
                s.fra = omradeFra;
                s.lengde = omradeLengde;
                forrigeSlutt = omradeFra + omradeLengde;
            }
            forrigeAdresse = a;
            s.fil = QStringLiteral("s%1-%2.%3")
                        .arg(sporNr)
                        .arg(p.segmenter + 1, 5, 10, QLatin1Char('0'))
                        .arg(endelseFor(a, gjeldendeMap >= 0));
            p.deler << s;
            ++p.segmenter;
            ++sekvens;
            varighet = 0;
            diskontinuitet = false;
            harOmrade = false;
        }
    }
    if (forste) return feil(QStringLiteral("ikke en spilleliste"));
    if (p.segmenter == 0) return feil(QStringLiteral("spillelisten har ingen segmenter"));
    return p;
}

QString Segmentmappe(const QString& tempDir, const QStringList& adresser) {
    const QByteArray hash =
        QCryptographicHash::hash(adresser.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
    return QDir(tempDir).filePath(MappePrefiks + QString::fromLatin1(hash.toHex().left(16)));
}

void FjernGamleSegmentmapper(const QString& tempDir, int dager) {
    if (tempDir.isEmpty()) return;
    const QDateTime grense = QDateTime::currentDateTime().addDays(-dager);
    const QFileInfoList mapper =
        QDir(tempDir).entryInfoList({MappePrefiks + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& m : mapper) {
        // The folder changes with every file added; its newest file counts too.
        QDateTime sist = m.lastModified();
        for (const QFileInfo& f : QDir(m.absoluteFilePath()).entryInfoList(QDir::Files))
            sist = std::max(sist, f.lastModified());
        if (sist < grense) QDir(m.absoluteFilePath()).removeRecursively();
    }
}

// ---------------------------------------------------------------------------

namespace {

struct CurlSlett {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiSlett {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct EvpSlett {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One piece to fetch, as the worker sees it.
struct Oppgave {
    int spor = 0;
    int del = 0;
    int forsok = 0;
    qint64 ikkeFor = 0; // the retry's pause ends here (ms)
};

// One transfer under way.
struct Overforing {
    std::unique_ptr<CURL, CurlSlett> handtak;
    Oppgave oppgave;
    QString fil; // the ".del" name being written
    QFile ut;
    std::unique_ptr<EVP_CIPHER_CTX, EvpSlett> dekrypt;
    QByteArray buffer;
    char feiltekst[CURL_ERROR_SIZE] = {};
    qint64 sisteData = 0;
    qint64 mottatt = 0;  // body bytes received
    qint64 skrevet = 0;  // bytes written to the file
    qint64 hoppOver = 0; // bytes of a whole answer before the range asked for
    qint64 igjen = -1;   // bytes of the range still to keep; -1: all
    bool forsteData = true;
    bool skrivefeil = false;
    bool stoppet = false; // no data for the stall limit
    qint64 fra = 0;       // byte range asked for
    qint64 lengde = -1;
    std::atomic<bool>* avbryt = nullptr;
};

} // namespace

struct Segmenthenting::Indre {
    Rapport& rapport;
    Segmentvalg valg;
    QString mappe;
    QVector<Segmentplan> planer;
    QVector<QString> lokale; // local playlist per plan
    QVector<QByteArray> nokler;
    QStringList nokkelAdresser;

    std::atomic<bool> avbryt{false};
    std::atomic<bool> ferdig{false};
    std::atomic<int> antallFerdige{0};
    std::atomic<qint64> byteFerdige{0}; // in complete files, of this and earlier runs
    std::atomic<qint64> byteNye{0};     // received by this run
    int totalt = 0;
    QString feil; // set by the worker before ferdig
    std::mutex laas;
    QStringList logg; // lines from the worker, logged by the calling thread
    QElapsedTimer ur;
    qint64 ms = 0;
    std::atomic<qint64> msFerdig{-1}; // when the worker ended
    QSet<QString> godkjenteVerter;

    std::thread arbeider;
    std::unique_ptr<QTimer> tidtaker; // progress and log lines while the caller does other work
    bool startet = false;
    bool imeld = false;
    int sistMeldt = -1;
    qint64 sistByte = -1;

    // The pieces on disk, per plan and piece (under laas); klarCv wakes the
    // feeders when one comes or the fetch ends.
    std::vector<std::vector<char>> klar;
    std::condition_variable klarCv;
    QStringList ror; // the named pipe per plan
    std::vector<std::thread> matere;
    std::atomic<bool> materStopp{false};

    Indre(Rapport& r, Segmentvalg v) : rapport(r), valg(std::move(v)) {}
    ~Indre() {
        avbryt = true;
        stoppMating();
        if (arbeider.joinable()) arbeider.join();
    }

    void meld() {
        if (imeld) return; // a log line that lets the events run comes back here
        imeld = true;
        if (!avbryt && (rapport.lukkes() || (valg.stopp && valg.stopp()))) avbryt = true;
        tomLogg();
        const Segmentfremdrift f = verdier();
        if (valg.fremdrift && (f.ferdige != sistMeldt || f.byte != sistByte)) {
            sistMeldt = f.ferdige;
            sistByte = f.byte;
            valg.fremdrift(f);
        }
        imeld = false;
    }
    void mat(int spor);
    void stoppMating() {
        {
            std::lock_guard<std::mutex> g(laas);
            materStopp = true;
        }
        klarCv.notify_all();
        for (std::thread& t : matere)
            if (t.joinable()) t.join();
        matere.clear();
    }

    void loggSenere(const QString& l) {
        std::lock_guard<std::mutex> g(laas);
        logg << l;
    }
    void tomLogg() {
        QStringList l;
        {
            std::lock_guard<std::mutex> g(laas);
            l.swap(logg);
        }
        for (const QString& linje : l)
            rapport.LoggLinje(linje, linje.startsWith(QLatin1String("Feil!")));
    }

    Segmentfremdrift verdier() const {
        Segmentfremdrift f;
        f.ferdige = antallFerdige;
        f.totalt = totalt;
        f.byte = byteFerdige;
        const qint64 t = ur.isValid() ? ur.elapsed() : 0;
        f.bytePerSek = t > 0 ? double(byteNye) * 1000.0 / double(t) : 0;
        return f;
    }

    void settOpp(CURL* c, const QString& adresse) const;
    QString sikkerVert(const QString& adresse);
    QString hentNokler();
    void arbeid(std::deque<Oppgave> ko);
    bool start(CURLM* multi, Overforing& o);
    QString avslutt(Overforing& o, CURLcode kode, bool& provIgjen);
    bool skrivLokaleLister();
};

namespace {

size_t kroppMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    size_t n = storrelse * antall;
    o.sisteData = naMs();
    o.mottatt += qint64(n);
    if (o.forsteData) {
        o.forsteData = false;
        // A server that answers a range with the whole resource: the part
        // before the range is passed over, the part after it dropped.
        long kode = 0;
        curl_easy_getinfo(o.handtak.get(), CURLINFO_RESPONSE_CODE, &kode);
        if (o.lengde >= 0 && kode == 200) {
            o.hoppOver = o.fra;
            o.igjen = o.lengde;
        }
    }
    const char* p = data;
    if (o.hoppOver > 0) {
        const qint64 h = std::min<qint64>(o.hoppOver, qint64(n));
        o.hoppOver -= h;
        p += h;
        n -= size_t(h);
    }
    if (o.igjen >= 0) n = size_t(std::min<qint64>(o.igjen, qint64(n)));
    if (o.igjen >= 0) o.igjen -= qint64(n);
    if (n == 0) return storrelse * antall;
    if (o.dekrypt) {
        o.buffer.resize(qsizetype(n) + 16);
        int ut = 0;
        if (EVP_DecryptUpdate(o.dekrypt.get(), reinterpret_cast<unsigned char*>(o.buffer.data()), &ut,
                              reinterpret_cast<const unsigned char*>(p), int(n)) != 1) {
            o.skrivefeil = true;
            return CURL_WRITEFUNC_ERROR;
        }
        if (ut > 0 && o.ut.write(o.buffer.constData(), ut) != ut) {
            o.skrivefeil = true;
            return CURL_WRITEFUNC_ERROR;
        }
        o.skrevet += ut;
    } else {
        if (o.ut.write(p, qint64(n)) != qint64(n)) {
            o.skrivefeil = true;
            return CURL_WRITEFUNC_ERROR;
        }
        o.skrevet += qint64(n);
    }
    return storrelse * antall;
}

int stoppSjekk(void* bruker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& o = *static_cast<Overforing*>(bruker);
    if (o.avbryt && *o.avbryt) return 1;
    if (naMs() - o.sisteData > stoppMs) {
        o.stoppet = true;
        return 1;
    }
    return 0;
}

// The response code's reason: 4xx other than 408 and 429 will not change.
bool varigStatus(long kode) {
    return kode >= 400 && kode < 500 && kode != 408 && kode != 429;
}

} // namespace

void Segmenthenting::Indre::settOpp(CURL* c, const QString& adresse) const {
    const Foresporsel f = LagForesporsel(adresse, valg.referer, QByteArray());
    curl_easy_setopt(c, CURLOPT_URL, f.adresse.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    const char* protokoller = valg.httpTillatt ? "http,https" : "https";
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protokoller);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protokoller);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, TilkoblingMs);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QString ca = Sertifikatfil();
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(ca).constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, f.brukerAgent.constData());
    if (!f.referer.isEmpty()) curl_easy_setopt(c, CURLOPT_REFERER, f.referer.constData());
}

// An https host is used only when its certificate is trusted, checked once
// per host and port as for the playlists' hosts.
QString Segmenthenting::Indre::sikkerVert(const QString& adresse) {
    if (!adresse.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) return QString();
    const QUrl u(adresse);
    const QString vert = u.host().toLower() + QLatin1Char(':') + QString::number(u.port(443));
    if (godkjenteVerter.contains(vert)) return QString();
    QString grunn = SjekkSikkerVertNa(adresse);
    if (grunn.isEmpty()) godkjenteVerter.insert(vert);
    return grunn;
}

namespace {

size_t nokkelMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& b = *static_cast<QByteArray*>(bruker);
    const size_t n = storrelse * antall;
    if (b.size() + qsizetype(n) > MaksNokkel) return CURL_WRITEFUNC_ERROR;
    b.append(data, qsizetype(n));
    return n;
}

} // namespace

// The keys, 16 bytes each, fetched before the segments (few and small).
QString Segmenthenting::Indre::hentNokler() {
    for (const QString& a : nokkelAdresser) {
        QByteArray nokkel;
        QString siste;
        for (int forsok = 1; forsok <= SegmentForsok && !avbryt; ++forsok) {
            const QString vert = sikkerVert(a);
            if (!vert.isEmpty()) return QStringLiteral("Kan ikke hente fra ") + QUrl(a).host() + ", " + vert;
            std::unique_ptr<CURL, CurlSlett> c(curl_easy_init());
            if (!c) return QStringLiteral("Kan ikke starte HTTP-klienten");
            nokkel.clear();
            settOpp(c.get(), a);
            curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, nokkelMottatt);
            curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &nokkel);
            curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, long(std::max<int>(stoppMs, 1000)));
            const CURLcode k = curl_easy_perform(c.get());
            long status = 0;
            curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
            if (k == CURLE_OK && nokkel.size() == 16) break;
            siste = k == CURLE_OK ? QStringLiteral("nøkkelen er %1 byte, ikke 16").arg(nokkel.size())
                                  : QString::fromLatin1(curl_easy_strerror(k));
            nokkel.clear();
            if (k == CURLE_OK || varigStatus(status)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs << (forsok - 1)));
        }
        if (avbryt) return QString();
        if (nokkel.size() != 16) return QStringLiteral("Greide ikke å hente nøkkelen ") + a + ": " + siste;
        nokler << nokkel;
    }
    return QString();
}

bool Segmenthenting::Indre::start(CURLM* multi, Overforing& o) {
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    o.handtak.reset(curl_easy_init());
    if (!o.handtak) return false;
    o.fil = QDir(mappe).filePath(d.fil + QStringLiteral(".del"));
    o.ut.setFileName(o.fil);
    if (!o.ut.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    o.dekrypt.reset();
    if (d.nokkel >= 0) {
        o.dekrypt.reset(EVP_CIPHER_CTX_new());
        if (!o.dekrypt ||
            EVP_DecryptInit_ex(o.dekrypt.get(), EVP_aes_128_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(nokler[d.nokkel].constData()),
                               reinterpret_cast<const unsigned char*>(d.iv.constData())) != 1)
            return false;
    }
    o.sisteData = naMs();
    o.mottatt = o.skrevet = o.hoppOver = 0;
    o.igjen = -1;
    o.forsteData = true;
    o.skrivefeil = o.stoppet = false;
    o.fra = d.fra;
    o.lengde = d.lengde;
    o.feiltekst[0] = 0;
    o.avbryt = &avbryt;
    CURL* c = o.handtak.get();
    settOpp(c, d.adresse);
    if (d.lengde >= 0) {
        const QByteArray omrade = QByteArray::number(d.fra) + '-' + QByteArray::number(d.fra + d.lengde - 1);
        curl_easy_setopt(c, CURLOPT_RANGE, omrade.constData());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, kroppMottatt);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &o);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stoppSjekk);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &o);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, o.feiltekst);
    curl_easy_setopt(c, CURLOPT_PRIVATE, &o);
    return curl_multi_add_handle(multi, c) == CURLM_OK;
}

// Finishes an ended transfer: empty when the segment's file is complete,
// else why not (provIgjen: another try may do better).
QString Segmenthenting::Indre::avslutt(Overforing& o, CURLcode kode, bool& provIgjen) {
    provIgjen = true;
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    long status = 0;
    curl_easy_getinfo(o.handtak.get(), CURLINFO_RESPONSE_CODE, &status);
    QString feil;
    if (kode != CURLE_OK) {
        if (o.stoppet)
            feil = QStringLiteral("ingen data på %1 sekunder")
                       .arg(QLocale(QLocale::NorwegianBokmal).toString(stoppMs / 1000.0, 'g', 3));
        else if (o.skrivefeil)
            feil = QStringLiteral("kan ikke skrive %1: %2").arg(o.fil, o.ut.errorString());
        else if (kode == CURLE_HTTP_RETURNED_ERROR) {
            feil = QStringLiteral("tjeneren svarte %1").arg(status);
            provIgjen = !varigStatus(status);
        } else {
            feil = o.feiltekst[0] ? QString::fromLocal8Bit(o.feiltekst)
                                  : QString::fromLatin1(curl_easy_strerror(kode));
            if (kode == CURLE_PEER_FAILED_VERIFICATION || kode == CURLE_UNSUPPORTED_PROTOCOL)
                provIgjen = false;
            // A redirect to plain http in a programme that came over https
            // fails here, followed as far as the address it was refused.
            char* videre = nullptr;
            if (kode == CURLE_UNSUPPORTED_PROTOCOL &&
                curl_easy_getinfo(o.handtak.get(), CURLINFO_EFFECTIVE_URL, &videre) == CURLE_OK && videre &&
                QByteArray(videre).startsWith("http:"))
                feil = QStringLiteral("avviste omdirigering fra sikker https til usikker http: ") +
                       QString::fromUtf8(videre);
        }
    } else if (d.lengde >= 0 && !(o.igjen == 0 || (o.igjen < 0 && o.mottatt == d.lengde))) {
        feil = QStringLiteral("fikk %1 av %2 byte")
                   .arg(o.igjen < 0 ? o.mottatt : d.lengde - o.igjen)
                   .arg(d.lengde);
    } else if (o.mottatt == 0) {
        feil = QStringLiteral("tomt svar");
    } else if (o.dekrypt) {
        o.buffer.resize(32);
        int ut = 0;
        if (EVP_DecryptFinal_ex(o.dekrypt.get(), reinterpret_cast<unsigned char*>(o.buffer.data()), &ut) != 1)
            feil = QStringLiteral("dekrypteringen feilet (feil nøkkel eller ufullstendig segment)");
        else if (ut > 0 && o.ut.write(o.buffer.constData(), ut) != ut)
            feil = QStringLiteral("kan ikke skrive %1: %2").arg(o.fil, o.ut.errorString());
        else
            o.skrevet += ut;
    }
    if (feil.isEmpty() && !o.ut.flush())
        feil = QStringLiteral("kan ikke skrive %1: %2").arg(o.fil, o.ut.errorString());
    o.ut.close();
    if (feil.isEmpty()) {
        const QString endelig = QDir(mappe).filePath(d.fil);
        QFile::remove(endelig);
        if (!QFile::rename(o.fil, endelig)) {
            feil = QStringLiteral("kan ikke gi %1 navnet %2").arg(o.fil, endelig);
            provIgjen = false;
        }
    }
    if (!feil.isEmpty()) QFile::remove(o.fil);
    if (o.skrivefeil) provIgjen = false;
    return feil;
}

void Segmenthenting::Indre::arbeid(std::deque<Oppgave> ko) {
    const auto slutt = [this](const QString& f) {
        msFerdig = ur.elapsed();
        {
            std::lock_guard<std::mutex> g(laas);
            feil = f;
            ferdig = true;
        }
        klarCv.notify_all();
        VekkVenter();
    };
    const QString nokkelFeil = hentNokler();
    if (!nokkelFeil.isEmpty() || avbryt) return slutt(nokkelFeil);

    std::unique_ptr<CURLM, MultiSlett> multi(curl_multi_init());
    if (!multi) return slutt(QStringLiteral("Kan ikke starte HTTP-klienten"));
    const int samtidige = GyldigSamtidige(valg.samtidige);
    // Kept-open connections: at most as many as transfers, reused segment after segment.
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, long(samtidige));
    curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, long(samtidige));
    std::vector<std::unique_ptr<Overforing>> aktive;
    QString feilen;
    while (!avbryt && feilen.isEmpty()) {
        // New transfers in playback order; one waiting for its pause holds
        // no place.
        const qint64 na = naMs();
        for (auto i = ko.begin(); i != ko.end() && int(aktive.size()) < samtidige;) {
            if (i->ikkeFor > na) {
                ++i;
                continue;
            }
            auto o = std::make_unique<Overforing>();
            o->oppgave = *i;
            const Segmentdel& d = planer[i->spor].deler[i->del];
            const QString vert = sikkerVert(d.adresse);
            if (!vert.isEmpty()) {
                feilen = QStringLiteral("Kan ikke hente fra ") + QUrl(d.adresse).host() + ", " + vert;
                break;
            }
            if (!start(multi.get(), *o)) {
                feilen =
                    QStringLiteral("Kan ikke skrive ") + o->fil + QStringLiteral(": ") + o->ut.errorString();
                break;
            }
            aktive.push_back(std::move(o));
            i = ko.erase(i);
        }
        if (!feilen.isEmpty()) break;
        if (aktive.empty() && ko.empty()) break;

        int igang = 0;
        curl_multi_perform(multi.get(), &igang);
        int igjen = 0;
        while (CURLMsg* m = curl_multi_info_read(multi.get(), &igjen)) {
            if (m->msg != CURLMSG_DONE) continue;
            Overforing* o = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &o);
            const CURLcode kode = m->data.result;
            curl_multi_remove_handle(multi.get(), m->easy_handle);
            byteNye += o->mottatt;
            if (avbryt) {
                o->ut.close();
                QFile::remove(o->fil);
            } else {
                bool provIgjen = true;
                const QString f = avslutt(*o, kode, provIgjen);
                const Segmentdel& d = planer[o->oppgave.spor].deler[o->oppgave.del];
                if (f.isEmpty()) {
                    byteFerdige += o->skrevet;
                    ++antallFerdige;
                    {
                        std::lock_guard<std::mutex> g(laas);
                        klar[size_t(o->oppgave.spor)][size_t(o->oppgave.del)] = 1;
                    }
                    klarCv.notify_all();
                } else {
                    Oppgave ny = o->oppgave;
                    ++ny.forsok;
                    const QString hva = QStringLiteral("segment %1 (%2)").arg(d.fil, d.adresse);
                    if (!provIgjen || ny.forsok >= SegmentForsok) {
                        feilen = QStringLiteral("Greide ikke å hente ") + hva + QStringLiteral(": ") + f;
                    } else {
                        const int p = pauseMs << (ny.forsok - 1);
                        loggSenere(QStringLiteral("Prøver igjen (%1 av %2) å hente %3 etter feil: %4")
                                       .arg(ny.forsok + 1)
                                       .arg(SegmentForsok)
                                       .arg(hva, f));
                        ny.ikkeFor = naMs() + p;
                        // First in line once its pause is over: it is the
                        // earliest piece still missing, or nearly.
                        ko.push_front(ny);
                    }
                }
            }
            aktive.erase(std::find_if(aktive.begin(), aktive.end(),
                                      [o](const std::unique_ptr<Overforing>& a) { return a.get() == o; }));
        }
        if (!feilen.isEmpty()) break;
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    // Stopped or failed: what is under way ends, its unfinished files go.
    for (auto& o : aktive) {
        curl_multi_remove_handle(multi.get(), o->handtak.get());
        o->ut.close();
        QFile::remove(o->fil);
    }
    aktive.clear();
    slutt(feilen);
}

bool Segmenthenting::Indre::skrivLokaleLister() {
    lokale.clear();
    for (int s = 0; s < planer.size(); ++s) {
        const Segmentplan& p = planer[s];
        QByteArray t = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:" +
                       QByteArray::number(std::max(1, int(std::ceil(p.maalvarighet)))) +
                       "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
        int map = -1;
        for (const Segmentdel& d : p.deler) {
            if (d.init) continue;
            if (d.diskontinuitet) t += "#EXT-X-DISCONTINUITY\n";
            if (d.map != map && d.map >= 0) t += "#EXT-X-MAP:URI=\"" + p.deler[d.map].fil.toUtf8() + "\"\n";
            map = d.map;
            t += "#EXTINF:" + QByteArray::number(d.sekunder, 'f', 6) + ",\n" + d.fil.toUtf8() + '\n';
        }
        t += "#EXT-X-ENDLIST\n";
        const QString navn = QDir(mappe).filePath(QStringLiteral("spor%1.m3u8").arg(s + 1));
        QSaveFile f(navn);
        if (!f.open(QIODevice::WriteOnly) || f.write(t) != t.size() || !f.commit()) {
            rapport.LoggLinje(QStringLiteral("Feil! Kan ikke skrive ") + navn + QStringLiteral(": ") +
                                  f.errorString(),
                              true);
            return false;
        }
        lokale << navn;
    }
    return true;
}

Segmenthenting::Segmenthenting(Rapport& r, Segmentvalg valg)
    : d(std::make_unique<Indre>(r, std::move(valg))) {}

Segmenthenting::~Segmenthenting() = default;

void Segmenthenting::avbryt() {
    d->avbryt = true;
}

bool Segmenthenting::avbrutt() const {
    return d->avbryt;
}

QString Segmenthenting::mappe() const {
    return d->mappe;
}

QString Segmenthenting::lokal(const QString& adresse) const {
    for (int i = 0; i < d->planer.size() && i < d->lokale.size(); ++i)
        if (d->planer[i].adresse == adresse) return d->lokale[i];
    return QString();
}

Segmentfremdrift Segmenthenting::fremdrift() const {
    return d->verdier();
}

qint64 Segmenthenting::nyeByte() const {
    return d->byteNye;
}

qint64 Segmenthenting::millisekunder() const {
    return d->ms;
}

bool Segmenthenting::fjern() {
    return d->mappe.isEmpty() || QDir(d->mappe).removeRecursively();
}

bool Segmenthenting::hent(const QVector<Spilleliste>& lister) {
    return start(lister) && vent();
}

bool Segmenthenting::start(const QVector<Spilleliste>& lister) {
    Indre& x = *d;
    if (x.startet) return false;
    x.ur.start();
    const auto feil = [&x](const QString& f) {
        x.rapport.LoggLinje(QStringLiteral("Feil! ") + f, true);
        return false;
    };
    QStringList adresser;
    x.planer.clear();
    for (const Spilleliste& l : lister) {
        if (adresser.contains(l.adresse)) continue;
        Segmentplan p = LesSegmentplan(l.tekst, l.adresse, x.valg.httpTillatt, int(x.planer.size()) + 1);
        if (!p.feil.isEmpty())
            return feil(QStringLiteral("Spillelisten kan ikke hentes segment for segment, ") + p.feil +
                        QStringLiteral(": ") + l.adresse);
        adresser << l.adresse;
        x.planer << p;
    }
    x.mappe = Segmentmappe(x.valg.tempDir, adresser);
    if (!QDir().mkpath(x.mappe)) return feil(QStringLiteral("Kan ikke lage mappen ") + x.mappe);

    // What the folder holds belongs to these playlists as they stand now: a
    // list that changed under the same addresses starts afresh.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const Segmentplan& p : x.planer) {
        for (const QString& n : p.nokler)
            h.addData(n.toUtf8() + '\n');
        for (const Segmentdel& s : p.deler)
            h.addData(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                          .arg(s.fil, s.adresse)
                          .arg(s.fra)
                          .arg(s.lengde)
                          .arg(s.nokkel)
                          .arg(QString::fromLatin1(s.iv.toHex()))
                          .toUtf8());
    }
    const QByteArray innhold = h.result().toHex();
    const QString planFil = QDir(x.mappe).filePath(QStringLiteral("plan"));
    {
        QFile f(planFil);
        const bool samme = f.open(QIODevice::ReadOnly) && f.readAll() == innhold;
        f.close();
        if (!samme) {
            QDir(x.mappe).removeRecursively();
            QDir().mkpath(x.mappe);
            QSaveFile ny(planFil);
            if (!ny.open(QIODevice::WriteOnly) || ny.write(innhold) != innhold.size() || !ny.commit())
                return feil(QStringLiteral("Kan ikke skrive ") + planFil + QStringLiteral(": ") +
                            ny.errorString());
        }
    }

    // Playback order across the tracks: by start time, then track.
    struct Plass {
        double start;
        Oppgave o;
    };
    std::vector<Plass> alle;
    x.totalt = 0;
    x.klar.assign(size_t(x.planer.size()), {});
    x.antallFerdige = 0;
    x.byteFerdige = 0;
    x.byteNye = 0;
    for (int s = 0; s < x.planer.size(); ++s) {
        double t = 0;
        x.klar[size_t(s)].assign(size_t(x.planer[s].deler.size()), 0);
        for (int i = 0; i < x.planer[s].deler.size(); ++i) {
            const Segmentdel& del = x.planer[s].deler[i];
            ++x.totalt;
            const QFileInfo fil(QDir(x.mappe).filePath(del.fil));
            if (fil.isFile()) {
                x.klar[size_t(s)][size_t(i)] = 1;
                ++x.antallFerdige;
                x.byteFerdige += fil.size();
            } else {
                alle.push_back(Plass{t, Oppgave{s, i, 0, 0}});
            }
            t += del.sekunder;
        }
    }
    std::stable_sort(alle.begin(), alle.end(), [](const Plass& a, const Plass& b) {
        return a.start < b.start || (a.start == b.start && a.o.spor < b.o.spor);
    });
    std::deque<Oppgave> ko;
    for (const Plass& p : alle)
        ko.push_back(p.o);
    for (const Segmentplan& p : x.planer)
        x.nokkelAdresser << p.nokler;
    // Keys are per playlist; one list of addresses, each plan's indices shifted.
    {
        int forskyv = 0;
        for (Segmentplan& p : x.planer) {
            for (Segmentdel& del : p.deler)
                if (del.nokkel >= 0) del.nokkel += forskyv;
            forskyv += int(p.nokler.size());
        }
    }

    x.ferdig = false;
    x.msFerdig = -1;
    x.avbryt = x.avbryt || (x.valg.stopp && x.valg.stopp());
    x.meld();
    x.startet = true;
    x.arbeider = std::thread([&x, ko = std::move(ko)]() mutable { x.arbeid(std::move(ko)); });
    x.tidtaker = std::make_unique<QTimer>();
    QObject::connect(x.tidtaker.get(), &QTimer::timeout, [&x] { x.meld(); });
    x.tidtaker->start(50);
    return true;
}

bool Segmenthenting::vent() {
    Indre& x = *d;
    if (!x.startet) return false;
    VentMensPumper(
        x.rapport,
        [&x] {
            if (!x.avbryt && (x.rapport.lukkes() || (x.valg.stopp && x.valg.stopp()))) x.avbryt = true;
            return x.ferdig.load();
        },
        [&x] { x.meld(); }, 50);
    if (x.arbeider.joinable()) x.arbeider.join();
    x.tidtaker.reset();
    x.meld();
    x.ms = x.msFerdig >= 0 ? x.msFerdig.load() : x.ur.elapsed();
    if (x.avbryt) return false;
    QString f;
    {
        std::lock_guard<std::mutex> g(x.laas);
        f = x.feil;
    }
    if (!f.isEmpty()) {
        x.rapport.LoggLinje(QStringLiteral("Feil! ") + f, true);
        return false;
    }
    return x.skrivLokaleLister();
}

bool Segmenthenting::kanSkjotes() const {
    for (const Segmentplan& p : d->planer) {
        // An init segment only before the first media segment: one that
        // comes later belongs to a new stream.
        for (int i = 0; i < p.deler.size(); ++i)
            if (p.deler[i].diskontinuitet || (p.deler[i].init && i > 0)) return false;
    }
    return !d->planer.isEmpty();
}

bool Segmenthenting::startStrom() {
    Indre& x = *d;
    if (!x.startet || !x.ror.isEmpty() || !kanSkjotes()) return false;
    for (int s = 0; s < x.planer.size(); ++s) {
        const QString navn = QDir(x.mappe).filePath(QStringLiteral("spor%1.strom").arg(s + 1));
        const QByteArray sti = QFile::encodeName(navn);
        unlink(sti.constData());
        if (mkfifo(sti.constData(), 0600) != 0) {
            x.rapport.LoggLinje(QStringLiteral("Feil! Kan ikke lage ") + navn + QStringLiteral(": ") +
                                    QString::fromLocal8Bit(std::strerror(errno)),
                                true);
            x.ror.clear();
            return false;
        }
        x.ror << navn;
    }
    x.materStopp = false;
    for (int s = 0; s < x.planer.size(); ++s)
        x.matere.emplace_back([&x, s] { x.mat(s); });
    return true;
}

bool Segmenthenting::strommer() const {
    return !d->ror.isEmpty();
}

QString Segmenthenting::strom(const QString& adresse) const {
    for (int i = 0; i < d->planer.size() && i < d->ror.size(); ++i)
        if (d->planer[i].adresse == adresse) return d->ror[i];
    return QString();
}

void Segmenthenting::stoppStrom() {
    d->stoppMating();
    for (const QString& r : d->ror)
        QFile::remove(r);
    d->ror.clear();
}

void Segmenthenting::Indre::mat(int spor) {
    // A reader that went away makes write() fail with EPIPE; the signal that
    // comes with it stays blocked on this thread and is taken before it ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const QByteArray sti = QFile::encodeName(ror[spor]);
    // Opened for writing once the reader has opened it, until told to stop.
    int ut = -1;
    while (!materStopp) {
        ut = ::open(sti.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (ut >= 0 || errno != ENXIO) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ut < 0) return;
    fcntl(ut, F_SETFL, fcntl(ut, F_GETFL) & ~O_NONBLOCK);
    // A larger pipe than the 64 kB the system gives: the reader and this
    // thread wake each other far less often. Left as it is where refused.
    fcntl(ut, F_SETPIPE_SZ, 1 << 20);
    std::vector<char> buffer(size_t(256) * 1024);
    const Segmentplan& p = planer[spor];
    bool ok = true;
    for (int i = 0; ok && i < p.deler.size(); ++i) {
        {
            std::unique_lock<std::mutex> g(laas);
            klarCv.wait(g, [&] { return klar[size_t(spor)][size_t(i)] || ferdig || materStopp; });
            if (!klar[size_t(spor)][size_t(i)] || materStopp) break;
        }
        const QByteArray fil = QFile::encodeName(QDir(mappe).filePath(p.deler[i].fil));
        const int inn = ::open(fil.constData(), O_RDONLY | O_CLOEXEC);
        if (inn < 0) break;
        // The file's pages go into the pipe without a copy through this
        // process; where the system cannot do that, read and write.
        bool kopier = false;
        for (;;) {
            const ssize_t n =
                ::splice(inn, nullptr, ut, nullptr, buffer.size(), SPLICE_F_MOVE | SPLICE_F_MORE);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                kopier = true;
                break;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
        }
        for (; kopier;) {
            const ssize_t n = ::read(inn, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            for (ssize_t gitt = 0; gitt < n;) {
                const ssize_t w = ::write(ut, buffer.data() + gitt, size_t(n - gitt));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    ok = false;
                    break;
                }
                gitt += w;
            }
            if (!ok) break;
        }
        ::close(inn);
    }
    ::close(ut);
    const timespec ingen{0, 0};
    while (sigtimedwait(&pipe, nullptr, &ingen) > 0) {
    }
}

} // namespace vmt
