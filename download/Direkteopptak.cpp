/*
 * Records a live HLS channel: Opptaker fetches the media playlist again and again, takes each new
 * segment in sequence order, decrypts AES-128 segments with keys fetched once per address, and
 * appends them to one temporary transport-stream file. The state carried between looks at the
 * playlist (next sequence number, end time of the last segment, seconds taken) is what lets taImot
 * skip segments already written and notice ones that slid out unseen. kjor drives the loop, then
 * lagFil has ffmpeg remux the stream, checks the result's length and gives it its final name.
 * Direktekant reads the same playlist once to report its live edge.
 */
#include "download/Direkteopptak.h"

#include "download/Direkteliste.h"
#include "download/Kontroll.h"
#include "download/Sluttnavn.h"
#include "platform/Navnbytte.h"
#include "platform/Prosess.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace vmt {

namespace {

// Tries of a playlist or a segment before the recording fails.
constexpr int Forsok = 3;

// Deleter for the unique_ptr in Dekrypter, so the cipher context is freed on every return path,
// the early ones included.
struct EvpSlett {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// AES-128-CBC with PKCS#7 padding; empty when it does not decrypt.
QByteArray Dekrypter(const QByteArray& data, const QByteArray& nokkel, const QByteArray& iv) {
    // Rejects what CBC cannot decrypt before any OpenSSL call: key and IV must be one 16-byte AES
    // block each, and the ciphertext a non-empty whole number of blocks.
    if (nokkel.size() != 16 || iv.size() != 16 || data.isEmpty() || data.size() % 16 != 0) return {};
    const std::unique_ptr<EVP_CIPHER_CTX, EvpSlett> c(EVP_CIPHER_CTX_new());
    const auto* n = reinterpret_cast<const unsigned char*>(nokkel.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_128_cbc(), nullptr, n, v) != 1) return {};
    // OpenSSL asks for room for the input plus one block across Update and Final; the real length
    // is only known after Final.
    QByteArray ut(data.size() + 16, '\0');
    auto* u = reinterpret_cast<unsigned char*>(ut.data());
    int lengde = 0;
    int slutt = 0;
    // Final checks and strips the PKCS#7 padding; a wrong key or IV usually shows up here as bad
    // padding, which becomes the empty result callers treat as an undecryptable segment.
    if (EVP_DecryptUpdate(c.get(), u, &lengde, reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) != 1 ||
        EVP_DecryptFinal_ex(c.get(), u + lengde, &slutt) != 1)
        return {};
    // Keeps only the plaintext: for 48 bytes of ciphertext whose last block ends in 4 padding
    // bytes, lengde plus slutt is 44.
    ut.truncate(lengde + slutt);
    return ut;
}

// Waits ms while the sink's events run, or until stopp says so.
void Vent(Rapport& r, int ms, const std::function<bool()>& stopp) {
    QElapsedTimer t;
    t.start();
    // The predicate ends the wait once ms have passed, when the report is closing, or when stopp,
    // which may be empty, returns true; callers therefore check stopp() again after it returns.
    VentMensPumper(
        r, [&] { return t.elapsed() >= ms || r.lukkes() || (stopp && stopp()); }, {}, 50);
}

// The state of one recording, built per TaOpp call and used once through kjor. It holds references
// to the report and the Opptak, so both must outlive it.
class Opptaker {
  public:
    Opptaker(Rapport& r, const Opptak& o) : m_r(r), m_o(o) {}
    Opptaksutfall kjor();

  private:
    // True when the report is closing or the caller's stopp callback asks to end; an empty
    // callback counts as no.
    bool stopp() const { return m_r.lukkes() || (m_o.stopp && m_o.stopp()); }
    Direkteliste hentListe();
    QByteArray hentSegment(const Direktesegment& s);
    bool taImot(const Direkteliste& l, bool forste, bool& ferdig);
    bool lagFil(Opptaksutfall& u);
    void meld(double tatt);

    Rapport& m_r;
    const Opptak& m_o;
    // The playlist address followed: the given one, then a master's variant.
    QString m_liste;
    QFile m_ts;
    // Key bytes by key address, so each key is fetched once however many segments use it.
    QHash<QString, QByteArray> m_nokler;
    // Sequence number of the next segment to write; -1 until the first playlist sets it in taImot.
    qint64 m_neste = -1;
    QDateTime m_nesteTid; // the end of the last segment taken
    QDateTime m_start;    // the start of the first segment taken
    // Seconds written, the sum of the taken segments' durations; compared with Opptak::sekunder
    // and with the finished file's length.
    double m_tatt = 0;
    // The longest segment taken, used by lagFil as the tolerance between m_tatt and the file's
    // measured length.
    double m_lengst = 0;
    // m_tatt at the last progress log line, so meld logs only every ten recorded seconds.
    double m_sistMeldt = 0;
    // Set when stopp ends the recording; the file name then carries the interruption marker.
    bool m_avbrutt = false;
    bool m_godtaMaster = true; // only the first list may name the streams
};

// Fetches and parses the playlist at m_liste, trying up to Forsok times with 500 ms between failed
// fetches and no wait after the last. Only an empty fetch is retried; a text that parses with an
// error returns at once with that feil. After the first list a master playlist counts as an error,
// so a variant that is itself a master does not send the recording further. When stopped, feil
// stays empty so the caller treats the result as an interruption rather than a failure.
Direkteliste Opptaker::hentListe() {
    Direkteliste l;
    for (int i = 1; i <= Forsok && !stopp(); ++i) {
        const QByteArray tekst = HentSide(m_r, m_liste, m_o.referer, false);
        if (tekst.isEmpty()) {
            if (i < Forsok) Vent(m_r, 500, m_o.stopp);
            continue;
        }
        l = LesDirekteliste(tekst, m_liste, m_o.httpTillatt);
        if (l.feil.isEmpty() && l.master && !m_godtaMaster)
            l.feil = QStringLiteral("Feil! Spillelisten er en masterliste: ") + m_liste;
        return l;
    }
    l.feil = stopp() ? QString()
                     : QStringLiteral("Feil! Greide ikke å hente direktesendingens spilleliste: ") + m_liste;
    return l;
}

// Same retry rule as hentListe; empty means every try failed or the recording was stopped, and the
// caller tells the two apart with stopp().
QByteArray Opptaker::hentSegment(const Direktesegment& s) {
    for (int i = 1; i <= Forsok && !stopp(); ++i) {
        QByteArray data = HentSide(m_r, s.adresse, m_o.referer, false);
        if (!data.isEmpty()) return data;
        if (i < Forsok) Vent(m_r, 500, m_o.stopp);
    }
    return {};
}

void Opptaker::meld(double tatt) {
    double av = m_o.sekunder;
    // av is what the recording is measured against: Opptak::sekunder, or, when til is set and a
    // segment has been taken, the span from the first segment's start to til; 0 means not known.
    if (m_o.til.isValid() && m_start.isValid()) av = double(m_start.msecsTo(m_o.til)) / 1000.0;
    if (m_o.fremdrift) m_o.fremdrift(tatt, av);
    // The callback sees every segment, the log only each 10 recorded seconds: with 6-second
    // segments, lines come at 12, 24 and 36 seconds.
    if (tatt - m_sistMeldt < 10) return;
    m_sistMeldt = tatt;
    m_r.LoggLinje(av > 0 ? QStringLiteral("Tatt opp %1 av %2").arg(Klokketid(tatt), Klokketid(av))
                         : QStringLiteral("Tatt opp %1").arg(Klokketid(tatt)));
}

// Takes the segments of one look at the playlist that follow those taken.
// False after a "Feil!" line.
bool Opptaker::taImot(const Direkteliste& l, bool forste, bool& ferdig) {
    const QVector<Direktesegment>& s = l.segmenter;
    if (s.isEmpty()) return true;
    // The times of a playlist without them, counted back from this
    // computer's clock at its live edge.
    QVector<QDateTime> tider(s.size());
    QDateTime kant = QDateTime::currentDateTimeUtc();
    // Walks from the newest segment back, subtracting each duration from the clock, so tider[i] is
    // the estimated start of segment i: three 6-second segments get now-18, now-12 and now-6 s. A
    // segment's own program date-time replaces its estimate but does not shift the others.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        kant = kant.addMSecs(-qint64(s[i].sekunder * 1000));
        tider[i] = s[i].tid.isValid() ? s[i].tid : kant;
    }
    if (forste) {
        // Without fra the recording begins at the newest segment in the window.
        m_neste = s.last().nummer;
        if (m_o.fra.isValid()) {
            m_neste = s.first().nummer;
            // Picks the first segment that ends after fra, the one holding it: segments 100 to 102
            // of 6 s from 10:00:00 with fra 10:00:08 give 100 ending at 10:00:06, passed over, and
            // 101 ending at 10:00:12, so m_neste is 101.
            for (qsizetype i = 0; i < s.size(); ++i)
                if (tider[i].addMSecs(qint64(s[i].sekunder * 1000)) > m_o.fra) {
                    m_neste = s[i].nummer;
                    break;
                }
            // When the oldest segment in the window begins after fra, the wanted start has already
            // left the buffer and the loop above has chosen that oldest segment.
            if (tider.first() > m_o.fra)
                m_r.LoggLinje(
                    QStringLiteral("Info: Kanalens buffer rekker bare tilbake til %1; opptaket begynner der")
                        .arg(tider.first().toLocalTime().toString(QStringLiteral("HH:mm:ss"))));
        }
    } else if (s.first().nummer > m_neste) {
        // A later window starting beyond m_neste means segments slid out between two looks: with
        // m_neste 105 and a list starting at 108, segments 105 to 107 are lost and the recording
        // fails rather than write a file with a hole.
        m_r.LoggLinje(
            QStringLiteral("Feil! Hull i direktesendingen: segment %1 til %2 (fra %3) ble aldri sett i "
                           "spillelisten, som gikk videre til segment %4")
                .arg(m_neste)
                .arg(s.first().nummer - 1)
                .arg(m_nesteTid.isValid() ? m_nesteTid.toLocalTime().toString(QStringLiteral("HH:mm:ss"))
                                          : QStringLiteral("?"))
                .arg(s.first().nummer),
            true);
        return false;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const Direktesegment& seg = s[i];
        // Segments written in an earlier look are still in the window; they are skipped by number,
        // so each is taken once.
        if (seg.nummer < m_neste) continue;
        // A segment without its own time follows on from the end of the last one taken, keeping
        // times continuous instead of re-estimating them from the clock on each look.
        const QDateTime tid = m_nesteTid.isValid() && !seg.tid.isValid() ? m_nesteTid : tider[i];
        // Checked before fetching, so a segment that begins at or after til, or one past the
        // requested length, is never downloaded.
        if ((m_o.til.isValid() && tid >= m_o.til) || (m_o.sekunder > 0 && m_tatt >= m_o.sekunder)) {
            ferdig = true;
            return true;
        }
        if (stopp()) return true;
        QByteArray data = hentSegment(seg);
        if (data.isEmpty()) {
            // An empty result while stopping is an interruption, not a failure.
            if (stopp()) return true;
            m_r.LoggLinje(
                QStringLiteral("Feil! Greide ikke å hente segment %1: %2").arg(seg.nummer).arg(seg.adresse),
                true);
            return false;
        }
        if (seg.nokkel >= 0) {
            // Keys are cached by address, so the same key named in later lists is not fetched
            // again.
            const QString nokkelAdresse = l.nokler.value(seg.nokkel);
            if (!m_nokler.contains(nokkelAdresse)) {
                const QByteArray nokkel = HentSide(m_r, nokkelAdresse, m_o.referer, false);
                // An AES-128 key is exactly 16 bytes; any other size, an empty failed fetch
                // included, ends the recording.
                if (nokkel.size() != 16) {
                    m_r.LoggLinje(QStringLiteral("Feil! Greide ikke å hente nøkkelen %1").arg(nokkelAdresse),
                                  true);
                    return false;
                }
                m_nokler.insert(nokkelAdresse, nokkel);
            }
            data = Dekrypter(data, m_nokler.value(nokkelAdresse), seg.iv);
            if (data.isEmpty()) {
                m_r.LoggLinje(QStringLiteral("Feil! Segment %1 kunne ikke dekrypteres").arg(seg.nummer),
                              true);
                return false;
            }
        }
        // A short write counts as failure, since the stream would continue from a cut segment.
        if (m_ts.write(data) != data.size()) {
            m_r.LoggLinje(QStringLiteral("Feil! Greide ikke å skrive ") + m_ts.fileName() +
                              QStringLiteral(": ") + m_ts.errorString(),
                          true);
            return false;
        }
        // The first segment written fixes m_start, used for the file's name and for av in meld.
        if (!m_start.isValid()) m_start = tid;
        m_neste = seg.nummer + 1;
        m_nesteTid = tid.addMSecs(qint64(seg.sekunder * 1000));
        m_tatt += seg.sekunder;
        m_lengst = std::max(m_lengst, seg.sekunder);
        meld(m_tatt);
        // Checked again after writing, so the recording ends as soon as the taken segments reach
        // til or the length, without waiting for the next look at the playlist.
        if ((m_o.til.isValid() && m_nesteTid >= m_o.til) || (m_o.sekunder > 0 && m_tatt >= m_o.sekunder)) {
            ferdig = true;
            return true;
        }
    }
    return true;
}

bool Opptaker::lagFil(Opptaksutfall& u) {
    // Falls back to m_start, the start of the first segment actually written.
    const QDateTime navnetid = m_o.navnetid.isValid() ? m_o.navnetid : m_start;
    const QString tittel = m_o.tittel.isEmpty() ? QStringLiteral("Opptak") : m_o.tittel;
    const QString endelse = m_o.radio ? QStringLiteral(".m4a") : QStringLiteral(".mkv");
    const QString navn = Opptaksnavn(m_o.kanalnavn, tittel, navnetid, m_avbrutt);
    const QString onsket = Sluttnavn(m_o.utDir, navn, endelse, m_o.radio);
    // Inserts .uferdig before the extension: "X.mkv" becomes "X.uferdig.mkv"; the remux is written
    // there and renamed only once checked.
    const QString uferdig =
        onsket.left(onsket.size() - endelse.size()) + QStringLiteral(".uferdig") + endelse;

    Kommando k(m_o.ffmpeg);
    k.valg(QStringLiteral("-hide_banner -nostats -i")).sitert(m_ts.fileName());
    // Streams are copied, not re-encoded; for radio only audio streams are mapped, into the ipod
    // muxer that matches the .m4a name.
    k.valg(m_o.radio ? QStringLiteral("-map 0:a -c copy") : QStringLiteral("-map 0 -c copy"));
    k.valg(QStringLiteral("-metadata")).sitert(QStringLiteral("title="), tittel);
    k.valg(QStringLiteral("-metadata"))
        .sitert(QStringLiteral("date="), navnetid.toLocalTime().date().toString(Qt::ISODate));
    k.valg(QStringLiteral("-metadata")).sitert(QStringLiteral("comment="), m_o.kanalnavn);
    k.valg(m_o.radio ? QStringLiteral("-f ipod -y") : QStringLiteral("-f matroska -y")).sitert(uferdig);
    m_r.LoggLinje(QStringLiteral("Debug: Kjører ") + k.tekst());
    bool killMe = false;
    qint64 sisteTid = 0;
    const ProsessUtfall p = KjorProsess(m_r, k, killMe, sisteTid);
    // A process that reports success but left no file also counts as failure; either way any
    // partial output is removed.
    if (!p.lyktes() || !QFileInfo::exists(uferdig)) {
        QFile::remove(uferdig);
        m_r.LoggLinje(QStringLiteral("Feil! ffmpeg greide ikke å lage filen av opptaket: ") + p.grunn(),
                      true);
        return false;
    }

    // Whole: the file is as long as the segments taken, within one segment.
    const Medieinnhold inn = LesMedieinnhold(m_r, FfprobeSti(m_o.ffmpeg), uferdig);
    // The remux must last as long as the segments taken, within one segment length but at least
    // one second: with m_tatt 3600 and 6-second segments, 3594 to 3606 seconds pass.
    if (!inn.lest || std::abs(inn.sekunder - m_tatt) > std::max(m_lengst, 1.0)) {
        m_r.LoggLinje(
            QStringLiteral("Feil! Filen er ufullstendig: %1 av %2 tatt opp")
                .arg(inn.lest ? Klokketid(inn.sekunder) : QStringLiteral("uleselig"), Klokketid(m_tatt)),
            true);
        QFile::remove(uferdig);
        return false;
    }
    // A name counts as taken when a file or a symlink is there; QFileInfo::exists alone misses a
    // symlink whose target is gone.
    const QString sluttfil = LedigSluttnavn(
        onsket, [](const QString& f) { return QFileInfo::exists(f) || QFileInfo(f).isSymLink(); });
    if (sluttfil.isEmpty() || ByttNavnUtenErstatning(uferdig, sluttfil) != Navnbytte::Gjort) {
        m_r.LoggLinje(QStringLiteral("Feil! Greide ikke å gi %1 navnet %2").arg(uferdig, onsket), true);
        return false;
    }
    u.fil = sluttfil;
    u.sekunder = inn.sekunder;
    return true;
}

// Resolves the playlist, opens the temporary stream, runs the follow loop and saves; the outcome
// has lagret false after any failure, and avbrutt tells whether stopping ended it.
Opptaksutfall Opptaker::kjor() {
    Opptaksutfall u;
    m_liste = m_o.spilleliste;
    Direkteliste l = hentListe();
    // From here on a master playlist is an error, so a master is resolved at most once.
    m_godtaMaster = false;
    if (l.feil.isEmpty() && l.master) {
        m_liste = l.variant;
        l = hentListe();
    }
    if (!l.feil.isEmpty()) {
        m_r.LoggLinje(l.feil, true);
        return u;
    }
    m_ts.setFileName(TempFilnavn(m_o.tempDir, m_o.kanalnavn, QStringLiteral("direkte.ts")));
    if (!m_ts.open(QIODevice::WriteOnly)) {
        m_r.LoggLinje(QStringLiteral("Feil! Greide ikke å lage ") + m_ts.fileName(), true);
        return u;
    }
    m_r.LoggLinje(QStringLiteral("Tar opp %1 fra %2").arg(m_o.kanalnavn, m_liste));
    bool ok = true;
    bool ferdig = false;
    // Each pass takes what the current list offers and then fetches the next; forste is true only
    // on the first pass, which chooses where the recording starts.
    for (bool forste = true; ok && !ferdig; forste = false) {
        ok = taImot(l, forste, ferdig);
        if (!ok || ferdig) break;
        // With ENDLIST no later list will add segments.
        if (l.slutt) break; // the sending has ended
        if (stopp()) {
            m_avbrutt = true;
            break;
        }
        // A new segment comes about once a target duration; the list is
        // looked at twice as often.
        Vent(m_r, std::clamp(int(l.maalvarighet * 500), 200, 5000), m_o.stopp);
        if (stopp()) {
            m_avbrutt = true;
            break;
        }
        l = hentListe();
        if (!l.feil.isEmpty()) {
            if (stopp()) {
                m_avbrutt = true;
                break;
            }
            m_r.LoggLinje(l.feil, true);
            ok = false;
        }
    }
    // A failure that came while stopping is turned into an interruption, so what was taken is
    // still saved.
    if (!ok && stopp()) {
        ok = true;
        m_avbrutt = true;
    }
    m_ts.close();
    // Only a recording with at least one segment is remuxed; a failed one keeps its Feil line and
    // nothing is saved.
    if (ok && m_tatt > 0) {
        m_r.LoggLinje(m_avbrutt ? QStringLiteral("Opptaket ble avbrutt etter %1; lagrer det som ble tatt opp")
                                      .arg(Klokketid(m_tatt))
                                : QStringLiteral("Opptaket er ferdig: %1").arg(Klokketid(m_tatt)));
        u.lagret = lagFil(u);
        if (u.lagret) m_r.LoggLinje(QStringLiteral("Lagret ") + u.fil);
    } else if (ok) {
        m_r.LoggLinje(QStringLiteral("Feil! Ingenting ble tatt opp"), true);
    }
    // The transport stream is removed whether or not lagFil succeeded.
    QFile::remove(m_ts.fileName());
    u.avbrutt = m_avbrutt;
    return u;
}

} // namespace

// At most two rounds: the given playlist and, if it is a master, its variant; a second master ends
// in a Feil line.
QDateTime Direktekant(Rapport& r, const QString& spilleliste, const QString& referer, bool httpTillatt) {
    QString adresse = spilleliste;
    for (int runde = 0; runde < 2; ++runde) {
        const QByteArray tekst = HentSide(r, adresse, referer, false);
        if (tekst.isEmpty()) {
            r.LoggLinje(QStringLiteral("Feil! Greide ikke å hente direktesendingens spilleliste: ") + adresse,
                        true);
            return {};
        }
        const Direkteliste l = LesDirekteliste(tekst, adresse, httpTillatt);
        if (!l.feil.isEmpty()) {
            r.LoggLinje(l.feil, true);
            return {};
        }
        if (l.master && !l.variant.isEmpty()) {
            adresse = l.variant;
            continue;
        }
        // Without a time on the newest segment, the live edge is this computer's clock now.
        if (l.segmenter.isEmpty() || !l.segmenter.last().tid.isValid())
            return QDateTime::currentDateTimeUtc();
        const Direktesegment& s = l.segmenter.last();
        // The edge is the end of the newest segment: a 6-second segment starting 12:00:00 gives
        // 12:00:06.
        return s.tid.addMSecs(qint64(s.sekunder * 1000));
    }
    r.LoggLinje(QStringLiteral("Feil! Masterlisten peker til en ny masterliste: ") + adresse, true);
    return {};
}

QString Opptaksnavn(const QString& kanal, const QString& tittel, const QDateTime& tid, bool avbrutt) {
    QString navn = kanal + QStringLiteral(" - ") + tittel + QLatin1Char(' ') +
                   tid.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    if (avbrutt) navn += QStringLiteral(" (avbrutt)");
    return navn;
}

// One Opptaker per call, so no state carries over between recordings.
Opptaksutfall TaOpp(Rapport& r, const Opptak& o) {
    Opptaker opptaker(r, o);
    return opptaker.kjor();
}

} // namespace vmt
