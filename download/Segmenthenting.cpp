/*
 * Fetches the segments of HLS playlists into a per-programme folder under the temp directory, then
 * writes local playlists that point at those files. start parses each playlist into a plan and
 * locks the first free folder for the programme. It clears that folder when its plan hash has
 * changed, queues every segment in playback order and hands the queue to a worker thread. The
 * worker fetches the AES keys first, then runs up to samtidige libcurl transfers on one multi
 * handle; each writes a ".del" file, decrypting and hashing it as it arrives, and gives it its
 * final name once complete. Each saved segment is recorded in the "bevis" file, so a later run can
 * reuse it after a HEAD request shows the server's resource is unchanged. The worker and the
 * caller share atomic flags and counters, plus klar, feil and ferdig, which are guarded by laas
 * and signalled through klarCv.
 */
#include "download/Segmenthenting.h"

#include "download/SegmenthentingIndre.h"
#include "platform/Egenfil.h"
#include "platform/Navnbytte.h"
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

// Base pause before a retry, doubled on each further failure (pauseMs << (forsok - 1)): at 1000
// ms, the first retry waits 1000 ms and the second 2000 ms.
std::atomic<int> pauseMs{1000};
// A transfer with no body data for this long is stopped by stoppSjekk. The same value (at least
// 1000 ms) is the whole-request timeout for each key fetch.
std::atomic<int> stoppMs{15000};
// Hard cap on any segment's size, 256 MiB; SegmentGrense never returns more than this.
std::atomic<qint64> takByte{qint64(256) * 1024 * 1024};

constexpr long TilkoblingMs = 15000;
// A key reply longer than this is cut off by nokkelMottatt, although only exactly 16 bytes are
// accepted.
constexpr qsizetype MaksNokkel = 1024;
// Only names with this prefix are treated as the program's segment folders, both by
// FjernGamleSegmentmapper and by the per-programme folder names.
const QString MappePrefiks = QStringLiteral("Temp-VmtStr-segmenter-");
// Folders of one programme in use at once, by as many runs of the program.
constexpr int MaksSegmentmapper = 8;
// The folder's record of its saved segments: one line per file.
const QString BevisNavn = QStringLiteral("bevis");

// Monotonic milliseconds, so stall and bandwidth arithmetic is not thrown off when the wall clock
// changes.
qint64 naMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The three setters write atomics that the worker thread reads the next time it uses them, so they
// may be called while a fetch runs.
void settSegmentPause(int ms) {
    pauseMs = ms;
}

void settSegmentStopp(int ms) {
    stoppMs = ms;
}

void settSegmentTak(qint64 byte) {
    takByte = byte;
}

// The bound is duration × bitrate / 8 × SegmentMargin, raised to at least SegmentGulv and capped
// at takByte. For 6 s at 5,000,000 bit/s, the base is 3,750,000 bytes before the margin. An
// unknown duration (zero, negative or NaN, because of the negated comparison) or an unknown
// bitrate gives the cap.
qint64 SegmentGrense(double sekunder, qint64 bitsPerSek) {
    const qint64 tak = takByte;
    if (!(sekunder > 0) || bitsPerSek <= 0) return tak;
    const double tillatt = sekunder * double(bitsPerSek) / 8.0 * SegmentMargin;
    if (tillatt >= double(tak)) return tak;
    return std::min(tak, std::max(SegmentGulv, qint64(tillatt)));
}

// Concurrent transfers are kept within 1..16: 0 or less becomes 1, and 40 becomes 16.
int GyldigSamtidige(int n) {
    return std::clamp(n, 1, 16);
}

// Example: 52,428,800 bytes in 2500 ms gives "50 MB på 2,5 s, 20 MB/s", with Norwegian decimal
// commas. ms is raised to at least 1 so the division cannot be by zero.
QString Fartslinje(qint64 byte, qint64 ms) {
    const QLocale no(QLocale::NorwegianBokmal);
    const double mb = double(byte) / (1024.0 * 1024.0);
    const double sek = std::max<qint64>(ms, 1) / 1000.0;
    return QStringLiteral("%1 MB på %2 s, %3 MB/s")
        .arg(no.toString(mb, 'f', 0), no.toString(sek, 'f', 1), no.toString(mb / sek, 'f', 0));
}

// The folder name comes from the SHA-256 of the addresses joined by newlines (first 16 hex
// digits). The same addresses in the same order map to the same folder, which is how a later run
// finds earlier segments. A different order gives a different folder.
QString Segmentmappe(const QString& tempDir, const QStringList& adresser) {
    const QByteArray hash =
        QCryptographicHash::hash(adresser.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
    return QDir(tempDir).filePath(MappePrefiks + QString::fromLatin1(hash.toHex().left(16)));
}

// Removes the program's segment folders whose newest time is more than dager days old. An empty
// tempDir does nothing.
void FjernGamleSegmentmapper(const QString& tempDir, int dager) {
    if (tempDir.isEmpty()) return;
    const QDateTime grense = QDateTime::currentDateTime().addDays(-dager);
    const QFileInfoList mapper =
        QDir(tempDir).entryInfoList({MappePrefiks + QLatin1Char('*')},
                                    QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& m : mapper) {
        // A link under the program's name was never the program's: it goes,
        // what it points to stays.
        if (m.isSymLink()) {
            FjernUtenLenker(m.absoluteFilePath());
            continue;
        }
        // Plain files carrying the prefix are left alone.
        if (!m.isDir()) continue;
        // The folder changes with every file added; its newest file counts too.
        QDateTime sist = m.lastModified();
        for (const QFileInfo& f : QDir(m.absoluteFilePath()).entryInfoList(QDir::Files | QDir::NoSymLinks))
            sist = std::max(sist, f.lastModified());
        if (sist < grense) FjernUtenLenker(m.absoluteFilePath());
    }
}

// ---------------------------------------------------------------------------

namespace {

// Deleters that let unique_ptr release libcurl and OpenSSL handles.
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
    // The easy handle; CURLOPT_PRIVATE points it back at this struct, which is why transfers are
    // heap-allocated and never moved while they are added to the multi handle.
    std::unique_ptr<CURL, CurlSlett> handtak;
    Oppgave oppgave;
    QString fil; // the ".del" name being written
    QFile ut;
    // Present only for a segment with a key; AES-128-CBC with the segment's key and IV.
    std::unique_ptr<EVP_CIPHER_CTX, EvpSlett> dekrypt;
    // Scratch space for decrypted output, sized per chunk.
    QByteArray buffer;
    char feiltekst[CURL_ERROR_SIZE] = {};
    // Time of the last body data, or of the start, or of a bandwidth wait; stoppSjekk compares it
    // with stoppMs.
    qint64 sisteData = 0;
    qint64 mottatt = 0;  // body bytes received
    qint64 skrevet = 0;  // bytes written to the file
    qint64 hoppOver = 0; // bytes of a whole answer before the range asked for
    qint64 igjen = -1;   // bytes of the range still to keep; -1: all
    bool forsteData = true;
    bool skrivefeil = false;
    bool stoppet = false; // no data for the stall limit
    bool forStor = false; // more than maks
    bool nok = false;     // the range asked for is in; the rest of a whole answer is not awaited
    bool hode = false;    // a HEAD request proving a kept file
    qint64 maks = -1;     // bytes the segment may hold
    QString apneFeil;     // why the file could not be opened
    // Hash of the bytes actually written, after decryption. It goes into the record and is checked
    // again before a kept file is reused.
    QCryptographicHash sha{QCryptographicHash::Sha256};
    segmenter::Bevis svar; // the answer's validators and the resource's length
    qint64 fra = 0;        // byte range asked for
    qint64 lengde = -1;
    // Points at Indre's cancel flag so stoppSjekk can abort the transfer.
    std::atomic<bool>* avbryt = nullptr;
};

} // namespace segmenter

using segmenter::Oppgave;
using segmenter::Overforing;

namespace {

// The headers of the answer (of the last one after redirects): its
// validators and the resource's whole length.
size_t hodeMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    // A status line marks a new answer, so the headers of a redirect's earlier answers are
    // discarded. Returning anything other than n would abort the transfer.
    auto& o = *static_cast<Overforing*>(bruker);
    const size_t n = storrelse * antall;
    const QByteArray linje = QByteArray(data, qsizetype(n)).trimmed();
    if (linje.startsWith("HTTP/")) {
        o.svar = segmenter::Bevis();
        return n;
    }
    const qsizetype kolon = linje.indexOf(':');
    if (kolon <= 0) return n;
    const QByteArray navn = linje.left(kolon).trimmed().toLower();
    const QByteArray verdi = linje.mid(kolon + 1).trimmed();
    if (navn == "etag") {
        o.svar.etag = verdi;
    } else if (navn == "last-modified") {
        o.svar.endret = verdi;
    } else if (navn == "content-range") {
        bool ok = false;
        const qint64 t = verdi.mid(verdi.lastIndexOf('/') + 1).toLongLong(&ok);
        if (ok) o.svar.totalt = t;
    } else if (navn == "content-length" && o.svar.totalt < 0) {
        bool ok = false;
        const qint64 t = verdi.toLongLong(&ok);
        long kode = 0;
        curl_easy_getinfo(o.handtak.get(), CURLINFO_RESPONSE_CODE, &kode);
        if (ok && kode != 206) o.svar.totalt = t;
    }
    return n;
}

// Writes, hashes and counts one piece. A short write returns false without hashing, so the hash
// always matches the file.
bool skriv(Overforing& o, const char* p, qint64 n) {
    if (o.ut.write(p, n) != n) return false;
    o.sha.addData(QByteArrayView(p, n));
    o.skrevet += n;
    return true;
}

// The order is: skip the bytes before the range, clip to the range, check the size bound, decrypt,
// write. Example with fra 1000 and lengde 500, answered by a 200 with the whole resource: in a
// first 4096-byte chunk, 1000 bytes are skipped and the remaining 3096 are clipped to 500, leaving
// igjen at 0. The next chunk then sets nok and aborts, which avslutt counts as success. mottatt
// counts every raw byte, skipped ones included.
size_t kroppMottatt(char* data, size_t storrelse, size_t antall, void* bruker) {
    auto& o = *static_cast<Overforing*>(bruker);
    size_t n = storrelse * antall;
    o.sisteData = naMs();
    o.mottatt += qint64(n);
    if (o.forsteData) {
        o.forsteData = false;
        // A length announced beyond the bound ends it before a byte is kept.
        curl_off_t varslet = -1;
        curl_easy_getinfo(o.handtak.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &varslet);
        // This check applies only without a range. With a range, the announced length of a
        // whole-resource answer would be the whole resource. An unknown length reads as -1 and
        // never trips it.
        if (o.maks >= 0 && o.lengde < 0 && varslet > o.maks) {
            o.forStor = true;
            return CURL_WRITEFUNC_ERROR;
        }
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
    if (n == 0) {
        // The rest of a whole answer to a range is not worth waiting for.
        if (o.igjen == 0) {
            o.nok = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return storrelse * antall;
    }
    // Counts bytes already written plus this chunk before writing, so a file never exceeds maks.
    if (o.maks >= 0 && o.skrevet + qint64(n) > o.maks) {
        o.forStor = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (o.dekrypt) {
        // The extra 16 bytes make room for the one extra cipher block that EVP_DecryptUpdate may
        // emit.
        o.buffer.resize(qsizetype(n) + 16);
        int ut = 0;
        if (EVP_DecryptUpdate(o.dekrypt.get(), reinterpret_cast<unsigned char*>(o.buffer.data()), &ut,
                              reinterpret_cast<const unsigned char*>(p), int(n)) != 1 ||
            (ut > 0 && !skriv(o, o.buffer.constData(), ut))) {
            o.skrivefeil = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } else if (!skriv(o, p, qint64(n))) {
        o.skrivefeil = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return storrelse * antall;
}

// libcurl calls this periodically even while no data arrives, which is what lets a silent server
// be detected. Returning 1 aborts the transfer.
int stoppSjekk(void* bruker, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& o = *static_cast<Overforing*>(bruker);
    if (o.avbryt && *o.avbryt) return 1;
    if (naMs() - o.sisteData > stoppMs) {
        o.stoppet = true;
        return 1;
    }
    return 0;
}

// The transfer's headers, stop check, error text and owner on its handle,
// alike for a segment's GET and a kept file's HEAD.
void koble(CURL* c, Overforing& o) {
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, hodeMottatt);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &o);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stoppSjekk);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &o);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, o.feiltekst);
    // CURLOPT_PRIVATE lets arbeid find the Overforing behind a finished easy handle.
    curl_easy_setopt(c, CURLOPT_PRIVATE, &o);
}

// The response code's reason: 4xx other than 408 and 429 will not change.
bool varigStatus(long kode) {
    // Example: 404 counts as permanent, while 408, 429 and 503 may be retried.
    return kode >= 400 && kode < 500 && kode != 408 && kode != 429;
}

} // namespace

// Options shared by every request: key fetches, segment GETs and HEAD checks. Only https is
// allowed unless httpTillatt, and redirects follow the same rule, so a redirect to http fails with
// CURLE_UNSUPPORTED_PROTOCOL, which avslutt reports. FAILONERROR turns 4xx and 5xx replies into
// CURLE_HTTP_RETURNED_ERROR. The minimum is TLS 1.2, with both peer and host verified.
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
    // A non-https address passes without a check. The check is cached as host:port, port 443 by
    // default, and only successes are cached, so a failing host is checked again at its next use.
    if (!adresse.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) return QString();
    const QUrl u(adresse);
    const QString vert = u.host().toLower() + QLatin1Char(':') + QString::number(u.port(443));
    if (godkjenteVerter.contains(vert)) return QString();
    QString grunn = SjekkSikkerVertNa(adresse);
    if (grunn.isEmpty()) godkjenteVerter.insert(vert);
    return grunn;
}

namespace {

// Collects a key reply into a QByteArray and aborts past MaksNokkel bytes.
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
    // Each key gets up to SegmentForsok tries. A completed reply of the wrong length, or a
    // permanent status, ends the tries at once. Keys are appended to nokler in the order of
    // nokkelAdresser, which after start's shift is the index space of Segmentdel::nokkel. On
    // cancel it returns empty, and arbeid then ends through its avbryt check.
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
            // The whole key request is timed, at least 1 s, as well as the connect phase.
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

// Prepares a fresh GET for the task. Any old ".del" file is removed, the file is opened and the
// decryptor is set up with the key and IV. Every per-transfer field is reset before the handle
// joins the multi handle. A false return makes arbeid end the whole run with a write error.
bool Segmenthenting::Indre::start(CURLM* multi, Overforing& o) {
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    o.handtak.reset(curl_easy_init());
    if (!o.handtak) return false;
    o.fil = QDir(mappe).filePath(d.fil + QStringLiteral(".del"));
    FjernUtenLenker(o.fil);
    o.apneFeil = ApneForSkriving(o.ut, o.fil);
    if (!o.apneFeil.isEmpty()) return false;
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
    o.skrivefeil = o.stoppet = o.forStor = o.nok = o.hode = false;
    o.sha.reset();
    o.svar = segmenter::Bevis();
    // Init segments have no duration of their own, so they get the plain cap.
    o.maks = d.init ? SegmentGrense(0, 0) : SegmentGrense(d.sekunder, valg.bitsPerSek);
    o.fra = d.fra;
    o.lengde = d.lengde;
    o.feiltekst[0] = 0;
    o.avbryt = &avbryt;
    CURL* c = o.handtak.get();
    settOpp(c, d.adresse);
    if (d.lengde >= 0) {
        // The range is inclusive: fra 1000 with lengde 500 asks for "1000-1499".
        const QByteArray omrade = QByteArray::number(d.fra) + '-' + QByteArray::number(d.fra + d.lengde - 1);
        curl_easy_setopt(c, CURLOPT_RANGE, omrade.constData());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, kroppMottatt);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &o);
    koble(c, o);
    return curl_multi_add_handle(multi, c) == CURLM_OK;
}

// A file of an earlier try, taken only when proven: a regular file of the
// length and hash noted when it was saved, and the server's resource asked
// with HEAD (its answer judged by hodeStemmer). True when the HEAD request
// is under way; false when the file is not taken (it is gone then).
bool Segmenthenting::Indre::bevist(CURLM* multi, Overforing& o) {
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    const QString fil = QDir(mappe).filePath(d.fil);
    const segmenter::Bevis b = bevis.value(d.fil);
    const Filinnhold inn = LesVanligFil(fil);
    // At least one validator is needed; without an ETag or Last-Modified there is nothing the HEAD
    // answer could be compared with.
    const bool hel = inn.vanlig && inn.storrelse == b.storrelse && inn.sha256 == b.sha256 &&
                     (!b.etag.isEmpty() || !b.endret.isEmpty());
    if (hel) {
        o.handtak.reset(curl_easy_init());
        if (o.handtak) {
            o.hode = true;
            o.svar = segmenter::Bevis();
            o.sisteData = naMs();
            o.stoppet = false;
            o.avbryt = &avbryt;
            o.feiltekst[0] = 0;
            CURL* c = o.handtak.get();
            settOpp(c, d.adresse);
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            koble(c, o);
            if (curl_multi_add_handle(multi, c) == CURLM_OK) return true;
        }
    }
    // A file that fails the local check counts as discarded and is removed, so the caller starts a
    // GET for it.
    ++forkastet;
    FjernUtenLenker(fil);
    return false;
}

// The server's resource is still the one the kept file came from: the same
// whole length and the validators noted then.
bool Segmenthenting::Indre::hodeStemmer(const Overforing& o, CURLcode kode) const {
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    const segmenter::Bevis b = bevis.value(d.fil);
    long status = 0;
    curl_easy_getinfo(o.handtak.get(), CURLINFO_RESPONSE_CODE, &status);
    // A noted total of -1, meaning the length was never known, skips the length comparison. Any
    // non-2xx status or transfer error counts as changed.
    return kode == CURLE_OK && status >= 200 && status < 300 && o.svar.etag == b.etag &&
           o.svar.endret == b.endret && (b.totalt < 0 || o.svar.totalt == b.totalt);
}

// Notes a saved segment in the folder's record.
void Segmenthenting::Indre::noter(const Overforing& o, const Segmentdel& d) {
    // Without an open record file nothing is noted, and the segment just cannot be reused by a
    // later run.
    if (!bevisFil.isOpen()) return;
    const auto felt = [](const QByteArray& v) { return v.toPercentEncoding(); };
    // Six tab-separated fields per line: name, bytes written, SHA-256 hex, ETag, Last-Modified,
    // whole length. Percent-encoding keeps tabs and newlines in the values from breaking a line.
    const QByteArray linje = felt(d.fil.toUtf8()) + '\t' + QByteArray::number(o.skrevet) + '\t' +
                             o.sha.result().toHex() + '\t' + felt(o.svar.etag) + '\t' + felt(o.svar.endret) +
                             '\t' + QByteArray::number(o.svar.totalt) + '\n';
    bevisFil.write(linje);
    // Flushed after each line, so segments saved before an abrupt end stay noted.
    bevisFil.flush();
}

// Loads the record into bevis and then reopens it for appending, which is where noter writes. A
// later line for the same name replaces an earlier one through insert.
void Segmenthenting::Indre::lesBevis() {
    bevis.clear();
    const QString navn = QDir(mappe).filePath(BevisNavn);
    const Filinnhold inn = LesVanligFil(navn);
    if (inn.vanlig) {
        QFile f(navn);
        if (f.open(QIODevice::ReadOnly)) {
            // Later lines are later saves; a line cut or zeroed is passed over.
            for (const QByteArray& l : f.readAll().split('\n')) {
                const QList<QByteArray> d = l.split('\t');
                if (d.size() != 6) continue;
                segmenter::Bevis b;
                bool ok1 = false, ok2 = false;
                b.storrelse = d[1].toLongLong(&ok1);
                b.sha256 = QByteArray::fromHex(d[2]);
                b.etag = QByteArray::fromPercentEncoding(d[3]);
                b.endret = QByteArray::fromPercentEncoding(d[4]);
                b.totalt = d[5].toLongLong(&ok2);
                // A line counts only if both numbers parse and the hash is exactly 32 bytes.
                if (ok1 && ok2 && b.sha256.size() == 32)
                    bevis.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(d[0])), b);
            }
        }
    } else {
        // Whatever else sits under the record's name (a link, a folder) is removed before the
        // record is made afresh.
        FjernUtenLenker(navn);
    }
    bevisFil.setFileName(navn);
    bevisFil.open(QIODevice::WriteOnly | QIODevice::Append);
}

// Finishes an ended transfer: empty when the segment's file is complete,
// else why not (provIgjen: another try may do better).
QString Segmenthenting::Indre::avslutt(Overforing& o, CURLcode kode, bool& provIgjen) {
    provIgjen = true;
    const Segmentdel& d = planer[o.oppgave.spor].deler[o.oppgave.del];
    long status = 0;
    curl_easy_getinfo(o.handtak.get(), CURLINFO_RESPONSE_CODE, &status);
    QString feil;
    // An abort that happened after the whole range arrived counts as success.
    if (kode == CURLE_WRITE_ERROR && o.nok) kode = CURLE_OK;
    if (kode != CURLE_OK) {
        if (o.forStor) {
            feil = QStringLiteral("segmentet er større enn grensen på %1 MB")
                       .arg(QLocale(QLocale::NorwegianBokmal)
                                .toString(double(o.maks) / (1024.0 * 1024.0), 'f', 1));
            provIgjen = false;
        } else if (o.stoppet)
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
        // Final decryption strips the padding. Bad padding makes it fail, which catches a wrong
        // key or a cut-off segment; 32 bytes holds the one block it can emit.
        o.buffer.resize(32);
        int ut = 0;
        if (EVP_DecryptFinal_ex(o.dekrypt.get(), reinterpret_cast<unsigned char*>(o.buffer.data()), &ut) != 1)
            feil = QStringLiteral("dekrypteringen feilet (feil nøkkel eller ufullstendig segment)");
        else if (ut > 0 && !skriv(o, o.buffer.constData(), ut))
            feil = QStringLiteral("kan ikke skrive %1: %2").arg(o.fil, o.ut.errorString());
    }
    // Flushing before close lets a disk error surface as this segment's failure.
    if (feil.isEmpty() && !o.ut.flush())
        feil = QStringLiteral("kan ikke skrive %1: %2").arg(o.fil, o.ut.errorString());
    o.ut.close();
    if (feil.isEmpty()) {
        // Whatever had the name (a link too) is replaced, never written through.
        const QString endelig = QDir(mappe).filePath(d.fil);
        // A failed rename is not retried, since another try would meet the same name.
        if (!ByttNavn(o.fil, endelig)) {
            feil = QStringLiteral("kan ikke gi %1 navnet %2").arg(o.fil, endelig);
            provIgjen = false;
        } else {
            noter(o, d);
        }
    }
    // Any failure removes the partial ".del" file.
    if (!feil.isEmpty()) QFile::remove(o.fil);
    // A write failure on disk ends the run instead of retrying.
    if (o.skrivefeil) provIgjen = false;
    return feil;
}

// The worker thread's loop: fill free places from the queue, keep to the bandwidth limit, drive
// libcurl, handle finished transfers, then wait up to 50 ms. slutt records the end time and, under
// laas, the error and ferdig, then wakes both klarCv waiters and VekkVenter.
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
        // A task still inside its retry pause is stepped over, so tasks behind it may start first.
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
            // A noted segment is first proven with HEAD. If bevist gives it up (the file is then
            // gone), the same Overforing starts a normal GET.
            const bool provesBare = i->bevis && bevist(multi.get(), *o);
            if (!provesBare && !start(multi.get(), *o)) {
                feilen = QStringLiteral("Kan ikke skrive ") + o->fil + QStringLiteral(": ") +
                         (o->apneFeil.isEmpty() ? o->ut.errorString() : o->apneFeil);
                break;
            }
            aktive.push_back(std::move(o));
            i = ko.erase(i);
        }
        if (!feilen.isEmpty()) break;
        // The run is done only when nothing is active and nothing is queued.
        if (aktive.empty() && ko.empty()) break;

        // Ahead of the limit, the transfers are not read this round; the
        // server waits on the connections meanwhile.
        if (valg.maksBytePerSek > 0) {
            qint64 mottatt = endteMottatt;
            for (const auto& o : aktive)
                mottatt += o->mottatt;
            // vent is how far the bytes received run ahead of schedule. Example: a limit of
            // 1,000,000 B/s with 3,000,000 bytes after 2000 ms is 1000 ms ahead. The sleep is
            // capped at 50 ms so a cancel is seen quickly.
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
            // byteNye counts everything received in this run, including the empty bodies of HEAD
            // checks.
            byteNye += o->mottatt;
            endteMottatt += o->mottatt;
            // On cancel, a GET's ".del" file is removed; a HEAD check has none, and its kept file
            // stays.
            if (avbryt) {
                o->ut.close();
                if (!o->hode) QFile::remove(o->fil);
            } else if (o->hode) {
                const Segmentdel& d = planer[o->oppgave.spor].deler[o->oppgave.del];
                if (hodeStemmer(*o, kode)) {
                    // A proven file counts toward the totals with its noted size, as if it had
                    // been fetched.
                    byteFerdige += bevis.value(d.fil).storrelse;
                    ++antallFerdige;
                    {
                        std::lock_guard<std::mutex> g(laas);
                        klar[size_t(o->oppgave.spor)][size_t(o->oppgave.del)] = 1;
                    }
                    klarCv.notify_all();
                } else {
                    // Changed on the server (or not answered): fetched afresh.
                    ++forkastet;
                    FjernUtenLenker(QDir(mappe).filePath(d.fil));
                    Oppgave ny = o->oppgave;
                    ny.bevis = false;
                    // Queued at the front with bevis cleared, so the next round starts a GET for
                    // it.
                    ko.push_front(ny);
                }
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
                    // ny.forsok counts failures, so a segment gets at most SegmentForsok tries.
                    // The log shows the coming try's number, and the pause doubles each time as in
                    // hentNokler.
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
            // Dropping the unique_ptr frees the easy handle, after it has already left the multi
            // handle.
            aktive.erase(std::find_if(aktive.begin(), aktive.end(),
                                      [o](const std::unique_ptr<Overforing>& a) { return a.get() == o; }));
        }
        if (!feilen.isEmpty()) break;
        // Sleeps until a socket has activity or 50 ms pass, which keeps the cancel and bandwidth
        // checks responsive.
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    // Stopped or failed: what is under way ends, its unfinished files go.
    for (auto& o : aktive) {
        // Each remaining handle leaves the multi handle before the multi handle itself is cleaned
        // up at scope end.
        curl_multi_remove_handle(multi.get(), o->handtak.get());
        o->ut.close();
        if (!o->hode) QFile::remove(o->fil);
    }
    aktive.clear();
    slutt(feilen);
}

// Writes one local VOD playlist per plan, sporN.m3u8 in the folder, listing the segment files by
// name. Init segments are not entries; they appear as EXT-X-MAP whenever the map changes. lokale
// follows plan order, which lokal relies on.
bool Segmenthenting::Indre::skrivLokaleLister() {
    lokale.clear();
    for (int s = 0; s < planer.size(); ++s) {
        const Segmentplan& p = planer[s];
        // TARGETDURATION is rounded up and at least 1: 5.2 s gives 6.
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
        // QSaveFile replaces the list only after a complete write, so a reader never sees half a
        // list.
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

// The local list for a playlist address; empty when the address is unknown or the lists are not
// yet written.
QString Segmenthenting::lokal(const QString& adresse) const {
    for (int i = 0; i < d->planer.size() && i < d->lokale.size(); ++i)
        if (d->planer[i].adresse == adresse) return d->lokale[i];
    return QString();
}

Segmentfremdrift Segmenthenting::fremdrift() const {
    return d->verdier();
}

// Bytes received in this run, read while the worker is still counting.
qint64 Segmenthenting::nyeByte() const {
    return d->byteNye;
}

// Segments thrown away because they were damaged or changed on the server.
int Segmenthenting::forkastede() const {
    return d->forkastet;
}

// Set by vent: the time from start to the worker's end.
qint64 Segmenthenting::millisekunder() const {
    return d->ms;
}

// Closes the record before removing the folder. A run that never got a folder counts as removed.
bool Segmenthenting::fjern() {
    d->bevisFil.close();
    return d->mappe.isEmpty() || FjernUtenLenker(d->mappe);
}

// Fetch in one call: start, then wait for the worker.
bool Segmenthenting::hent(const QVector<Spilleliste>& lister) {
    return start(lister) && vent();
}

bool Segmenthenting::start(const QVector<Spilleliste>& lister) {
    Indre& x = *d;
    // Each object fetches once; a second start returns false.
    if (x.startet) return false;
    x.ur.start();
    const auto feil = [&x](const QString& f) {
        x.rapport.LoggLinje(QStringLiteral("Feil! ") + f, true);
        return false;
    };
    QStringList adresser;
    x.planer.clear();
    for (const Spilleliste& l : lister) {
        // A repeated address is skipped. Each plan is numbered in order from 1.
        if (adresser.contains(l.adresse)) continue;
        Segmentplan p = LesSegmentplan(l.tekst, l.adresse, x.valg.httpTillatt, int(x.planer.size()) + 1);
        if (!p.feil.isEmpty())
            return feil(QStringLiteral("Spillelisten kan ikke hentes segment for segment, ") + p.feil +
                        QStringLiteral(": ") + l.adresse);
        adresser << l.adresse;
        x.planer << p;
    }
    // Another run of the program (an updater beside the window) fetching
    // the same programme keeps its folder and pipes: this one takes the next
    // free folder of the programme.
    const QString forste = Segmentmappe(x.valg.tempDir, adresser);
    // The folder is claimed through a named lock. Only Tatt means this run holds it; any other
    // outcome except Feilet tries the next name, "-2" up to "-8".
    for (int n = 1; n <= MaksSegmentmapper && !x.mappeLaas; ++n) {
        const QString mappe = n == 1 ? forste : forste + QStringLiteral("-%1").arg(n);
        NavneLaas::Utfall utfall;
        auto laas = NavneLaas::opprettFor(QStringLiteral("segmentmappe"), mappe, utfall);
        if (utfall == NavneLaas::Utfall::Feilet)
            return feil(QStringLiteral("Kan ikke låse mappen ") + mappe +
                        QStringLiteral(" for denne nedlastingen"));
        if (utfall != NavneLaas::Utfall::Tatt) continue;
        x.mappe = mappe;
        x.mappeLaas = std::move(laas);
    }
    if (!x.mappeLaas)
        return feil(QStringLiteral("Programmet lastes allerede ned av andre kjøringer av programmet (") +
                    forste + QStringLiteral(")"));
    // The folder is the program's own; a link or another's folder under its
    // name goes (never what a link points to), and it is made afresh.
    QString grunn = EgenMappe(x.mappe);
    // When the name is not usable as the program's folder, it is removed once and checked again.
    if (!grunn.isEmpty() && FjernUtenLenker(x.mappe)) grunn = EgenMappe(x.mappe);
    if (!grunn.isEmpty())
        return feil(QStringLiteral("Kan ikke bruke mappen ") + x.mappe + QStringLiteral(": ") + grunn);

    // What the folder holds belongs to these playlists as they stand now: a
    // list that changed under the same addresses starts afresh.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const Segmentplan& p : x.planer) {
        for (const QString& n : p.nokler)
            h.addData(n.toUtf8() + '\n');
        for (const Segmentdel& s : p.deler)
            h.addData(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                          .arg(s.fil, s.adresse)
                          .arg(s.fra)
                          .arg(s.lengde)
                          .arg(s.nokkel)
                          .arg(QString::fromLatin1(s.iv.toHex()))
                          .arg(s.sekunder, 0, 'f', 6)
                          .arg(s.diskontinuitet ? 1 : 0)
                          .toUtf8());
    }
    const QByteArray innhold = h.result().toHex();
    const QString planFil = QDir(x.mappe).filePath(QStringLiteral("plan"));
    {
        QFile f(planFil);
        // A plan file counts only if it is a regular file whose content equals this hash.
        const bool samme =
            LesVanligFil(planFil).vanlig && f.open(QIODevice::ReadOnly) && f.readAll() == innhold;
        f.close();
        if (!samme) {
            FjernUtenLenker(x.mappe);
            if (const QString g = EgenMappe(x.mappe); !g.isEmpty())
                return feil(QStringLiteral("Kan ikke bruke mappen ") + x.mappe + QStringLiteral(": ") + g);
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
    // klar holds one 0/1 flag per segment of each track; the worker sets them under laas.
    x.klar.assign(size_t(x.planer.size()), {});
    x.antallFerdige = 0;
    x.byteFerdige = 0;
    x.byteNye = 0;
    x.forkastet = 0;
    x.lesBevis();
    for (int s = 0; s < x.planer.size(); ++s) {
        double t = 0;
        x.klar[size_t(s)].assign(size_t(x.planer[s].deler.size()), 0);
        for (int i = 0; i < x.planer[s].deler.size(); ++i) {
            const Segmentdel& del = x.planer[s].deler[i];
            ++x.totalt;
            // A file noted in the record is proven by the worker before it
            // counts; anything else under the name goes.
            const QString fil = QDir(x.mappe).filePath(del.fil);
            const bool notert = x.bevis.contains(del.fil);
            // A file not in the record, or a link under the name, is removed before it can be
            // mistaken for a fetched segment.
            if (!notert && (QFileInfo::exists(fil) || QFileInfo(fil).isSymLink())) {
                ++x.forkastet;
                FjernUtenLenker(fil);
            }
            // Each task starts with no tries and no wait, and with the proof flag set when the
            // record knows the file.
            alle.push_back(Plass{t, Oppgave{s, i, 0, 0, notert}});
            t += del.sekunder;
        }
    }
    // Example: track 0 has 6 s segments starting at 0, 6 and 12, and track 1 has 4 s segments
    // starting at 0, 4, 8 and 12. The queue then runs (0,t0) (0,t1) (4,t1) (6,t0) (8,t1) (12,t0)
    // (12,t1).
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
        // Example: if the first plan has 2 keys, the second plan's key 0 becomes index 2 in
        // nokler.
        int forskyv = 0;
        for (Segmentplan& p : x.planer) {
            for (Segmentdel& del : p.deler)
                if (del.nokkel >= 0) del.nokkel += forskyv;
            forskyv += int(p.nokler.size());
        }
    }

    x.ferdig = false;
    x.msFerdig = -1;
    // A stop already requested lets the worker end right after its first checks.
    x.avbryt = x.avbryt || (x.valg.stopp && x.valg.stopp());
    x.meld();
    x.startet = true;
    // The queue moves into the worker; the worker reaches the shared state through x.
    x.arbeider = std::thread([&x, ko = std::move(ko)]() mutable { x.arbeid(std::move(ko)); });
    x.tidtaker = std::make_unique<QTimer>();
    // Every 50 ms the timer calls meld on the thread that called start.
    QObject::connect(x.tidtaker.get(), &QTimer::timeout, [&x] { x.meld(); });
    x.tidtaker->start(50);
    return true;
}

// False when not started, cancelled, failed, or when the local lists cannot be written. Otherwise
// true, with lokal usable afterwards.
bool Segmenthenting::vent() {
    Indre& x = *d;
    if (!x.startet) return false;
    VentMensPumper(
        x.rapport,
        [&x] {
            // A closing report or the stop callback turns into a cancel on each check, which the
            // worker then sees.
            if (!x.avbryt && (x.rapport.lukkes() || (x.valg.stopp && x.valg.stopp()))) x.avbryt = true;
            return x.ferdig.load();
        },
        [&x] { x.meld(); }, 50);
    if (x.arbeider.joinable()) x.arbeider.join();
    x.tidtaker.reset();
    x.meld();
    // The worker's own end time is used when it recorded one; otherwise the time up to now.
    x.ms = x.msFerdig >= 0 ? x.msFerdig.load() : x.ur.elapsed();
    if (x.avbryt) return false;
    QString f;
    {
        std::lock_guard<std::mutex> g(x.laas);
        f = x.feil;
    }
    // Discarded segments are reported even when the fetch then fails.
    if (x.forkastet > 0)
        x.rapport.LoggLinje(
            QStringLiteral(
                "Info: %1 segmenter fra et tidligere forsøk var skadet eller endret hos tjeneren og ble "
                "hentet på nytt")
                .arg(x.forkastet.load()));
    if (!f.isEmpty()) {
        x.rapport.LoggLinje(QStringLiteral("Feil! ") + f, true);
        return false;
    }
    return x.skrivLokaleLister();
}

} // namespace vmt
