#include "download/Segmenthenting.h"

#include "download/SegmenthentingIndre.h"
#include "web/Foresporsel.h"
#include "web/Vertsjekk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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

} // namespace

namespace segmenter {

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

} // namespace segmenter

using segmenter::Oppgave;
using segmenter::Overforing;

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
    // "Maks båndbredde": when the transfers began, and what the ended ones brought.
    const qint64 fartStart = naMs();
    qint64 endteMottatt = 0;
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

        // Ahead of the limit, the transfers are not read this round; the
        // server waits on the connections meanwhile.
        if (valg.maksBytePerSek > 0) {
            qint64 mottatt = endteMottatt;
            for (const auto& o : aktive)
                mottatt += o->mottatt;
            if (const qint64 vent = fartStart + mottatt * 1000 / valg.maksBytePerSek - naMs(); vent > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(vent, 50)));
                // The wait is ours, not the server's silence.
                for (auto& o : aktive)
                    o->sisteData = naMs();
                continue;
            }
        }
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
            endteMottatt += o->mottatt;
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

} // namespace vmt
