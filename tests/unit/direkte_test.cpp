// Live channels: the documents that give a channel's programmes and
// playlist, its sliding playlist read, and the recording from the command
// line against a live world on the fake server whose clock runs faster than
// the real one (2 s segments): from the start of the programme on air to its
// end, a set number of minutes stopped by SIGTERM, AES-128 segments, a
// channel without boundaries, and a playlist that skips segments.

#include "analysis/Direkte.h"
#include "download/Direkteliste.h"
#include "support/FalskTjener.h"
#include "support/Programkjoring.h"
#include "support/TestVisning.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace vmt;

namespace {

// ---- The readers ----

TEST(Direkteliste, SegmenterMedNummerTidOgNokkel) {
    // The playlist opens at sequence 41 and carries one timestamp, on s41. Each later segment's
    // expected time is that timestamp plus the EXTINF lengths before it, and its number rises by
    // one from 41.
    const QByteArray tekst = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:41\n"
                             "#EXT-X-KEY:URI=\"k.key\",METHOD=AES-128\n"
                             "#EXT-X-PROGRAM-DATE-TIME:2026-12-17T10:00:00.000Z\n#EXTINF:2.000,\ns41.ts\n"
                             "#EXTINF:2.000,\ns42.ts\n"
                             "#EXT-X-KEY:IV=0x000102030405060708090a0b0c0d0e0f,METHOD=AES-128,URI=\"k.key\"\n"
                             "#EXTINF:1.500,\nhttp://annen.localhost/s43.ts\n"
                             "#EXT-X-KEY:METHOD=NONE\n#EXTINF:2,\ns44.ts\n";
    const Direkteliste l = LesDirekteliste(tekst, QStringLiteral("http://m.localhost/p1/index.m3u8"), true);
    ASSERT_TRUE(l.feil.isEmpty()) << l.feil.toStdString();
    ASSERT_EQ(l.segmenter.size(), 4);
    // Both AES-128 key lines name the same k.key, so the key list holds it once and segments 41 to
    // 43 all point at index 0.
    EXPECT_EQ(l.nokler, QStringList{QStringLiteral("http://m.localhost/p1/k.key")});
    const QDateTime ti = QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
    struct Forventet {
        qint64 nummer;
        const char* adresse;
        qint64 msEtter;
        int nokkel;
        QByteArray iv;
    };
    // Without an IV attribute the IV is the sequence number written into 16 bytes: for 42, fifteen
    // zero bytes and then the byte 42.
    const QByteArray iv42 = QByteArray(15, '\0') + char(42);
    // s43 follows the second key line, whose explicit IV replaces the derived one. s44 follows
    // METHOD=NONE, so it has key index -1 and no IV. Its time is 2000 + 2000 + 1500 = 5500 ms
    // after s41, since s43 lasts 1.5 s.
    const Forventet f[] = {
        {41, "http://m.localhost/p1/s41.ts", 0, 0, QByteArray(15, '\0') + char(41)},
        {42, "http://m.localhost/p1/s42.ts", 2000, 0, iv42},
        {43, "http://annen.localhost/s43.ts", 4000, 0,
         QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")},
        {44, "http://m.localhost/p1/s44.ts", 5500, -1, QByteArray()},
    };
    // SCOPED_TRACE tags each failure with the segment's index in the table.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.segmenter[i].nummer, f[i].nummer);
        EXPECT_EQ(l.segmenter[i].adresse, QLatin1String(f[i].adresse));
        EXPECT_EQ(l.segmenter[i].tid, ti.addMSecs(f[i].msEtter));
        EXPECT_EQ(l.segmenter[i].nokkel, f[i].nokkel);
        EXPECT_EQ(l.segmenter[i].iv, f[i].iv);
    }
}

TEST(Direkteliste, MasterOgAvvisteLister) {
    // Variants are chosen by BANDWIDTH, not by order: 900 beats 500 and 200. So hoy.m3u8, listed
    // second, wins and is resolved against the master's https address.
    const Direkteliste m = LesDirekteliste(
        "#EXTM3U\n#EXT-X-STREAM-INF:CODECS=\"a,b\",BANDWIDTH=200\nlav.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=900\n"
        "hoy.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=500\nmid.m3u8\n",
        QStringLiteral("https://m.localhost/p1/master.m3u8"), false);
    EXPECT_TRUE(m.master);
    EXPECT_EQ(m.variant, QStringLiteral("https://m.localhost/p1/hoy.m3u8"));

    struct Sak {
        const char* tekst;
        const char* feil;
    };
    // Each case must be refused with the given piece in the error. The cases are: no #EXTM3U
    // header, SAMPLE-AES encryption, an http segment under an https playlist, a file: address, a
    // one-byte IV where 16 bytes are needed, a MEDIA-SEQUENCE after a segment, and a start number
    // at the qint64 maximum.
    const Sak saker[] = {
        {"<html>", "ingen HLS-spilleliste"},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n#EXTINF:2,\ns.ts\n", "SAMPLE-AES"},
        {"#EXTM3U\n#EXTINF:2,\nhttp://m.localhost/s.ts\n", "adresse som ikke kan brukes"},
        {"#EXTM3U\n#EXTINF:2,\nfile:///etc/passwd\n", "adresse som ikke kan brukes"},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",IV=0x12\n#EXTINF:2,\ns.ts\n", "Ugyldig IV"},
        // The numbers must rise by one: no second count after a segment, none near overflow.
        {"#EXTM3U\n#EXTINF:2,\na.ts\n#EXT-X-MEDIA-SEQUENCE:7\n#EXTINF:2,\nb.ts\n", "MEDIA-SEQUENCE"},
        {"#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:9223372036854775807\n#EXTINF:2,\na.ts\n", "MEDIA-SEQUENCE"},
    };
    for (const Sak& s : saker) {
        const Direkteliste l =
            LesDirekteliste(s.tekst, QStringLiteral("https://m.localhost/p1/i.m3u8"), false);
        // Only a piece of each message is matched, so the wording around it may change without
        // breaking the check.
        EXPECT_TRUE(l.feil.contains(QLatin1String(s.feil))) << s.tekst << " -> " << l.feil.toStdString();
    }
}

TEST(Direktedokumenter, TiderProgrammerOgManifest) {
    // The reference instant, 09:30 UTC, that every time format below must produce.
    const QDateTime t = QDateTime(QDate(2026, 12, 17), QTime(9, 30), Qt::UTC);
    // /Date(ms+0000)/ holds milliseconds since the Unix epoch. 10:30 at +01:00 and 09:30 with Z
    // name the same instant, while a time with no zone gives an invalid QDateTime.
    EXPECT_EQ(LesDirekteTid(QStringLiteral("/Date(%1+0000)/").arg(t.toMSecsSinceEpoch())), t);
    EXPECT_EQ(LesDirekteTid(QStringLiteral("2026-12-17T10:30:00+01:00")), t);
    EXPECT_EQ(LesDirekteTid(QStringLiteral("2026-12-17T09:30:00Z")), t);
    EXPECT_FALSE(LesDirekteTid(QStringLiteral("2026-12-17T09:30:00")).isValid()); // no zone
    EXPECT_FALSE(LesDirekteTid(QStringLiteral("/Date(abc)/")).isValid());

    QString navn;
    QString feil;
    // Five entries give two programmes. A ends where B starts, and B's end comes from its PT15M
    // duration, t plus 900 s. C has no times, D's duration PT1.M cannot be read and E's is
    // negative, so all three are dropped while the error stays empty.
    const QVector<Direkteprogram> radio = LesLivebuffer(
        R"({"channel":{"title":"VMT P1","liveBufferDuration":"PT2H","entries":[
            {"programId":"A","title":"Før","actualStart":"2026-12-17T09:00:00Z","actualEnd":"2026-12-17T09:30:00Z"},
            {"programId":"B","title":" Nå ","actualStart":"2026-12-17T09:30:00Z","duration":"PT15M"},
            {"programId":"C","title":"Uten tid"},
            {"programId":"D","title":"Uleselig lengde","actualStart":"2026-12-17T09:45:00Z","duration":"PT1.M"},
            {"programId":"E","title":"Negativ lengde","actualStart":"2026-12-17T09:45:00Z","duration":-5}]}})",
        navn, feil);
    EXPECT_TRUE(feil.isEmpty());
    EXPECT_EQ(navn, QStringLiteral("VMT P1"));
    ASSERT_EQ(radio.size(), 2);
    // ProgramPaLufta returns the index of the programme on air, counting a start as inside and an
    // end as outside. At t that is B (index 1) rather than A, one second earlier it is A (index
    // 0), and at B's end nothing is on air, so -1.
    EXPECT_EQ(ProgramPaLufta(radio, t), 1);
    // The title is trimmed of its surrounding spaces.
    EXPECT_EQ(radio[1].tittel, QStringLiteral("Nå"));
    EXPECT_EQ(radio[1].slutt, t.addSecs(qint64(15) * 60));
    EXPECT_EQ(ProgramPaLufta(radio, t.addSecs(-1)), 0);
    EXPECT_EQ(ProgramPaLufta(radio, t.addSecs(qint64(15) * 60)), -1);

    // Two channels share one EPG array, and the reader must pick vmt1 by id. Its entry has a
    // plannedStart near the epoch and an actualStart at t. The checks below expect actualStart to
    // win, with PT10M giving an end 600 s later.
    const QByteArray epg = QStringLiteral(R"([{"channel":{"id":"vmt2","title":"VMT2"},"entries":[]},
        {"channel":{"id":"vmt1","title":"VMT1"},"entries":[{"programId":"X","title":"Dagsnytt",
         "plannedStart":"/Date(1+0000)/","actualStart":"/Date(%1+0000)/","duration":"PT10M"}]}])")
                               .arg(t.toMSecsSinceEpoch())
                               .toUtf8();
    const QVector<Direkteprogram> tv = LesEpg(epg, QStringLiteral("vmt1"), navn, feil);
    EXPECT_EQ(navn, QStringLiteral("VMT1"));
    ASSERT_EQ(tv.size(), 1);
    EXPECT_EQ(tv[0].start, t);
    EXPECT_EQ(tv[0].slutt, t.addSecs(600));
    // An id that no channel has puts that id into the error.
    LesEpg(epg, QStringLiteral("vmt3"), navn, feil);
    EXPECT_TRUE(feil.contains(QLatin1String("vmt3")));

    struct Sak {
        const char* json;
        const char* url;  // expected; empty when refused
        const char* feil; // a piece of the refusal
    };
    // The first case is a live channel with a DASH asset ahead of a statickey-encrypted HLS one:
    // the HLS address is taken and the buffer start comes back through the out parameter. The
    // other cases are refused for an onDemand stream, a playable without assets, and widevine
    // encryption.
    const Sak saker[] = {
        {R"({"streamingMode":"live","playable":{"liveBuffer":{"bufferStartTime":"2026-12-17T09:30:00Z"},
            "assets":[{"url":"https://x/dash.mpd","format":"DASH"},
                      {"url":"https://x/m.m3u8","format":"HLS","encrypted":true,"encryptionScheme":"statickey"}]}})",
         "https://x/m.m3u8", ""},
        {R"({"streamingMode":"onDemand","playable":{"assets":[{"url":"u","format":"HLS"}]}})", "",
         "streamingMode"},
        {R"({"streamingMode":"live","playable":{}})", "", "playable.assets"},
        {R"({"streamingMode":"live","playable":{"assets":[{"url":"u","format":"HLS","encrypted":true,
            "encryptionScheme":"widevine"}]}})",
         "", "widevine"},
    };
    for (const Sak& s : saker) {
        QDateTime buffer;
        // feil is cleared each round so an earlier case's message cannot satisfy a later check.
        // For the accepted case the piece is empty, which any string contains, so only the url
        // decides it.
        feil.clear();
        EXPECT_EQ(LesKanalmanifest(s.json, buffer, feil), QLatin1String(s.url)) << s.json;
        EXPECT_TRUE(feil.contains(QLatin1String(s.feil))) << feil.toStdString();
        // The buffer time is checked only where a url is expected, since refused cases need not
        // set it.
        if (*s.url) EXPECT_EQ(buffer, t);
    }
}

// ---- The recording, end to end ----

bool Skriv(const QString& fil, const QByteArray& innhold) {
    // Creates the parent folders first. Returns true only when the file opens and every byte is
    // written, so a short write counts as failure.
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QFile f(fil);
    return f.open(QIODevice::WriteOnly) && f.write(innhold) == innhold.size();
}

QString Iso(double unix) {
    // To the nearest ms, as the server writes the segments' times: a boundary on
    // a segment's edge stays on it.
    return QDateTime::fromMSecsSinceEpoch(qRound64(unix * 1000), Qt::UTC).toString(Qt::ISODateWithMs);
}

// 2 s TS segments made once per run: radio (AAC) and TV (H.264 and AAC,
// encrypted with AES-128, the sequence number as IV).
struct Direktemedier {
    // Lives as long as the single static instance, so the segments stay on disk for the whole test
    // run.
    QTemporaryDir mappe;
    QString radio, tv;
    QByteArray nokkel = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // True only when the key, the key info file and both ffmpeg runs all succeeded; each Direkte
    // test's SetUp asserts it.
    bool klar = false;

    // A function-local static built on first call, so ffmpeg runs once per process however many
    // tests use the media.
    static const Direktemedier& hent() {
        static Direktemedier m;
        return m;
    }

    // The four steps are joined with &&, so a failed step skips the rest and leaves klar false.
    // The radio run cuts 120 s of tone into 2 s segments. The TV run cuts 60 s of picture and
    // tone, forcing a keyframe every 50 frames, which at 25 frames a second is every 2 s, so each
    // segment can start on one. hls_list_size 0 keeps every segment listed.
    Direktemedier() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        radio = mappe.path() + QStringLiteral("/radio");
        tv = mappe.path() + QStringLiteral("/tv");
        QDir().mkpath(radio);
        QDir().mkpath(tv);
        const QString nokkelfil = mappe.path() + QStringLiteral("/nokkel.bin");
        // The key info file's first line is the URI ffmpeg writes into the playlist; the second is
        // the local file it reads the key from.
        const QString info = mappe.path() + QStringLiteral("/nokkel.info");
        klar = Skriv(nokkelfil, nokkel) &&
               Skriv(info, QStringLiteral("nokkel.key\n%1\n").arg(nokkelfil).toUtf8()) &&
               KjorVerktoy(ffmpeg, {"-hide_banner",
                                    "-v",
                                    "error",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=frequency=440:duration=120",
                                    "-c:a",
                                    "aac",
                                    "-b:a",
                                    "48k",
                                    "-ar",
                                    "48000",
                                    "-f",
                                    "hls",
                                    "-hls_time",
                                    "2",
                                    "-hls_list_size",
                                    "0",
                                    "-hls_segment_filename",
                                    radio + "/s%05d.ts",
                                    radio + "/alle.m3u8"}) &&
               KjorVerktoy(ffmpeg, {"-hide_banner",
                                    "-v",
                                    "error",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=160x90:rate=25:duration=60",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=frequency=660:duration=60",
                                    "-c:v",
                                    "libx264",
                                    "-preset",
                                    "ultrafast",
                                    "-g",
                                    "50",
                                    "-keyint_min",
                                    "50",
                                    "-sc_threshold",
                                    "0",
                                    "-c:a",
                                    "aac",
                                    "-b:a",
                                    "48k",
                                    "-f",
                                    "hls",
                                    "-hls_time",
                                    "2",
                                    "-hls_list_size",
                                    "0",
                                    "-hls_key_info_file",
                                    info,
                                    "-hls_segment_filename",
                                    tv + "/s%05d.ts",
                                    tv + "/alle.m3u8"});
    }
};

// A live world of the test's own: the programme API's documents for one
// channel and its playlist, which the server makes anew at each request
// from the channel clock that runs Fart times as fast as the real one.
class Direkte : public testing::Test {
  protected:
    // At 3, the channel clock covers 12 s while the real clock covers 4 s.
    static constexpr double Fart = 3;
    TestVisning forApp; // the application object before anything else
    QTemporaryDir verden, data;
    std::unique_ptr<FalskTjener> tjener;
    double na = 0; // the channel clock's time when the world was made, Unix seconds
    // The output folder, given as Ut in the configuration SetUp writes; filer() lists it.
    QString ut;

    // The configuration goes under data/config, which miljo() hands to the program as
    // XDG_CONFIG_HOME. It points the program's output, temporary folder and ffmpeg into this
    // test's own folders. The channel clock's start na is read last, after the server is up.
    void SetUp() override {
        ASSERT_TRUE(Direktemedier::hent().klar);
        ut = data.path() + QStringLiteral("/Ut");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ASSERT_TRUE(Skriv(data.path() + QStringLiteral("/config/VMT-strimhent.ini"),
                          QStringLiteral("[Sti]\nUt=%1\nTemp=%2\nffmpeg.exe=%3\n")
                              .arg(ut, data.path() + QStringLiteral("/temp"), ffmpeg)
                              .toUtf8()));
        // The server serves what lies under verden, laid out by fil() as a host folder followed by
        // the path.
        tjener = std::make_unique<FalskTjener>(QStringList{verden.path()});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
        na = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    }

    // For example, fil("psapi.vmt.localhost", "/epg/vmt1") gives verden's path plus
    // /psapi.vmt.localhost/epg/vmt1.
    QString fil(const QString& vert, const QString& sti) const {
        return verden.path() + QLatin1Char('/') + vert + sti;
    }

    // The channel's playlist and segments under media.direkte.vmt.localhost/ID/,
    // 40 s of them already in the buffer; ekstra adds to the playlist's settings.
    void lagKanal(const QString& id, bool tv, double fart, const QJsonObject& ekstra = {}) {
        // Every ts segment is copied so the served channel has all of them; a TV channel also gets
        // its key beside them.
        const Direktemedier& m = Direktemedier::hent();
        const QString mappe = fil(QStringLiteral("media.direkte.vmt.localhost"), QLatin1Char('/') + id);
        QDir().mkpath(mappe);
        const QDir kilde(tv ? m.tv : m.radio);
        for (const QString& s : kilde.entryList({QStringLiteral("s*.ts")}))
            ASSERT_TRUE(QFile::copy(kilde.filePath(s), mappe + QLatin1Char('/') + s));
        if (tv) ASSERT_TRUE(Skriv(mappe + QStringLiteral("/nokkel.key"), m.nokkel));
        // The master lists a 20000-bandwidth variant that has no file and a 90000 one, index.m3u8.
        // Choosing by bandwidth picks index.m3u8, so the missing file is never needed.
        ASSERT_TRUE(Skriv(mappe + QStringLiteral("/master.m3u8"),
                          "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=20000\nfinnesikke.m3u8\n"
                          "#EXT-X-STREAM-INF:CODECS=\"mp4a.40.2\",BANDWIDTH=90000\nindex.m3u8\n"));
        // These are the settings the server generates index.m3u8 from. The clock starts at na and
        // runs fart times as fast, with 2 s segments. The first segment's time lies 40 s before
        // now, so 20 segments are already behind the live edge.
        QJsonObject o{{"start", na},
                      {"klokke", na},
                      {"fart", fart},
                      {"segment", 2},
                      {"vindu", 30},
                      {"forste", na - 40},
                      {"antall", int(kilde.entryList({QStringLiteral("s*.ts")}).size())}};
        if (tv) o.insert(QStringLiteral("nokkel"), QStringLiteral("nokkel.key"));
        // insert replaces existing keys, so ekstra can both override a setting and add one such as
        // hopp.
        for (auto i = ekstra.begin(); i != ekstra.end(); ++i)
            o.insert(i.key(), i.value());
        ASSERT_TRUE(Skriv(mappe + QStringLiteral("/index.m3u8.direkte"), QJsonDocument(o).toJson()));
        QJsonObject ressurs{
            {"url", QStringLiteral("http://media.direkte.vmt.localhost:{{PORT}}/%1/master.m3u8").arg(id)},
            {"format", "HLS"},
            {"encrypted", tv},
            {"encryptionScheme", tv ? "statickey" : "none"}};
        // bufferStartTime is the first segment's time, na - 40, passed through Iso so it matches
        // the server's millisecond rounding.
        QJsonObject manifest{
            {"streamingMode", "live"},
            {"playable", QJsonObject{{"liveBuffer", QJsonObject{{"bufferStartTime", Iso(na - 40)},
                                                                {"bufferDuration", "PT1M"},
                                                                {"bufferType", "sliding"}}},
                                     {"assets", QJsonArray{ressurs}}}}};
        // Stored under /playback/manifest/channel/ID on the programme API host, beside the
        // channel's other documents.
        ASSERT_TRUE(Skriv(
            fil(QStringLiteral("psapi.vmt.localhost"), QStringLiteral("/playback/manifest/channel/") + id),
            QJsonDocument(manifest).toJson()));
    }

    // The radio channel's buffer document with the programme from fra to til
    // seconds from now (channel clock) between two others.
    void lagRadioprogram(const QString& id, double fra, double til) {
        // Three back-to-back programmes around now. With fra -12 and til 12, Morgenprat runs from
        // 12 s ago to 12 s ahead and its duration reads PT24S, while Forrige and Etter reach 600 s
        // beyond either end.
        const QJsonArray programmer{QJsonObject{{"programId", "F"},
                                                {"title", "Forrige"},
                                                {"actualStart", Iso(na - 600)},
                                                {"actualEnd", Iso(na + fra)}},
                                    QJsonObject{{"programId", "N"},
                                                {"title", "Morgenprat"},
                                                {"actualStart", Iso(na + fra)},
                                                {"actualEnd", Iso(na + til)},
                                                {"duration", QStringLiteral("PT%1S").arg(til - fra)}},
                                    QJsonObject{{"programId", "E"},
                                                {"title", "Etter"},
                                                {"actualStart", Iso(na + til)},
                                                {"actualEnd", Iso(na + 600)}}};
        const QJsonObject dok{
            {"channel",
             QJsonObject{{"title", "VMT P1"}, {"liveBufferDuration", "PT1M"}, {"entries", programmer}}}};
        ASSERT_TRUE(Skriv(
            fil(QStringLiteral("psapi.vmt.localhost"), QStringLiteral("/radio/channels/livebuffer/") + id),
            QJsonDocument(dok).toJson()));
    }

    // For example, "radio" and p1 give the server's address for radio.vmt.localhost followed by
    // /direkte/p1.
    QString kanaladresse(const char* tjeneste, const QString& id) const {
        return tjener->adresse(QLatin1String(tjeneste) + QStringLiteral(".vmt.localhost")) +
               QStringLiteral("/direkte/") + id;
    }

    // Starts empty rather than from the system environment, so only these two variables are set
    // here; the SIGTERM test merges them into the full environment itself.
    QProcessEnvironment miljo() const {
        QProcessEnvironment m;
        m.insert(QStringLiteral("XDG_CONFIG_HOME"), data.path() + QStringLiteral("/config"));
        m.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        return m;
    }

    QStringList filer() const { return QDir(ut).entryList(QDir::Files); }

    // The segments the server was asked for, in order.
    QStringList segmenter() const {
        // vertOgSti() lists the requests in the order received. Only .ts requests are kept, by
        // their last path part, and repeats stay so a test can count duplicates.
        QStringList s;
        for (const QString& v : tjener->vertOgSti())
            if (v.endsWith(QLatin1String(".ts"))) s << v.section(QLatin1Char('/'), -1);
        return s;
    }

    static double Lengde(const QString& f) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", f});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed().toDouble();
    }
    // Reads one tag, such as title or date, from the file's container metadata; the result is
    // empty when the tag is absent.
    static QString Merke(const QString& f, const char* merke) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries",
                                            QStringLiteral("format_tags=") + merke, "-of", "csv=p=0", f});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput().trimmed());
    }
    // ffmpeg's complaints when it decodes every frame; empty when all decode.
    static QString Dekodfeil(const QString& f) {
        // Output to the null muxer decodes every frame without writing anything. stdout and stderr
        // are merged so that any error line is returned.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                {"-v", "error", "-i", f, "-f", "null", "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAll());
    }
};

// Morgenprat runs from 12 s before now to 12 s after, so the recording must cover 24 s: part from
// the buffer, the rest waited for at three times real speed.
TEST_F(Direkte, RadioprogrammetFraStartTilSlutt) {
    lagKanal(QStringLiteral("p1"), false, Fart);
    lagRadioprogram(QStringLiteral("p1"), -12, 12);
    QElapsedTimer ur;
    ur.start();
    const Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL),
                                           {kanaladresse("radio", QStringLiteral("p1"))}, 60000, miljo());
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    // The file name is channel, title and the programme's start in local time to the minute, here
    // 12 s before na; radio is saved as m4a.
    const QString navn = QStringLiteral("VMT P1 - Morgenprat ") +
                         QDateTime::fromMSecsSinceEpoch(qRound64((na - 12) * 1000))
                             .toString(QStringLiteral("yyyy-MM-dd HH.mm")) +
                         QStringLiteral(".m4a");
    ASSERT_EQ(filer(), QStringList{navn}) << u.feil.toStdString();
    const QString f = ut + QLatin1Char('/') + navn;
    EXPECT_EQ(u.ut, QStringLiteral("Lagret: ") + f + QLatin1Char('\n'));
    // The 2.1 s of slack allows about one 2 s segment of difference at either end.
    EXPECT_NEAR(Lengde(f), 24, 2.1);
    EXPECT_EQ(Merke(f, "title"), QStringLiteral("Morgenprat"));
    EXPECT_EQ(
        Merke(f, "date"),
        QDateTime::fromMSecsSinceEpoch(qRound64((na - 12) * 1000)).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(Dekodfeil(f).isEmpty());
    // The start is 28 s after the buffer's first segment: segment 14 holds
    // it, and every segment is fetched once, in order.
    const QStringList s = segmenter();
    ASSERT_FALSE(s.isEmpty());
    // 28 / 2 = 14, and numbering starts at s00000.ts, so the first request must be s00014.ts.
    EXPECT_EQ(s.first(), QStringLiteral("s00014.ts")) << s.join(' ').toStdString();
    // A set drops repeats, so equal sizes mean no segment was requested twice.
    EXPECT_EQ(s.size(), QSet<QString>(s.begin(), s.end()).size()) << s.join(' ').toStdString();
    // The 12 s still to come took 12 / Fart s of the real clock, not 12.
    EXPECT_LT(ur.elapsed(), 11000);
}

// The TV channel's segments are AES-128 encrypted. Dagsnytt starts 8 s before na and lasts 16 s,
// so it ends 8 s after.
TEST_F(Direkte, TvMedAesSegmenterDekodes) {
    lagKanal(QStringLiteral("vmt1"), true, Fart);
    const qint64 start = qRound64((na - 8) * 1000);
    // The first arg fills %1 with a start 600 s earlier, so Før's PT10M ends exactly when Dagsnytt
    // begins.
    const QByteArray epg = QStringLiteral(R"([{"channel":{"id":"vmt1","title":"VMT1"},"entries":[
        {"programId":"A","title":"Før","plannedStart":"/Date(%1+0000)/","actualStart":"/Date(%1+0000)/","duration":"PT10M"},
        {"programId":"B","title":"Dagsnytt","plannedStart":"/Date(%2+0000)/","actualStart":"/Date(%2+0000)/","duration":"PT16S"}]}])")
                               .arg(start - 600000)
                               .arg(start)
                               .toUtf8();
    // The EPG is stored under a name carrying ?date= and today's date, the request the program
    // must make for the day's guide.
    ASSERT_TRUE(Skriv(fil(QStringLiteral("psapi.vmt.localhost"),
                          QStringLiteral("/epg/vmt1?date=") + QDate::currentDate().toString(Qt::ISODate)),
                      epg));
    const Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL),
                                           {kanaladresse("tv", QStringLiteral("vmt1"))}, 60000, miljo());
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    const QString navn = QStringLiteral("VMT1 - Dagsnytt ") +
                         QDateTime::fromMSecsSinceEpoch(start).toString(QStringLiteral("yyyy-MM-dd HH.mm")) +
                         QStringLiteral(".mkv");
    // TV output is saved as mkv.
    ASSERT_EQ(filer(), QStringList{navn}) << u.feil.toStdString();
    const QString f = ut + QLatin1Char('/') + navn;
    // An empty result means every frame decoded, so the segments were decrypted with the right key
    // and IVs.
    EXPECT_EQ(Dekodfeil(f), QString());
    EXPECT_NEAR(Lengde(f), 16, 2.1);
    // The key came through the program's fetcher, once.
    EXPECT_EQ(tjener->vertOgSti().filter(QStringLiteral("nokkel.key")).size(), 1);
}

// With fart 1 the channel runs in real time, so the recording is still going when SIGTERM arrives;
// --minutter 1 would otherwise take a full minute.
TEST_F(Direkte, MinutterAvbruttAvSigtermGirSpillbarFil) {
    lagKanal(QStringLiteral("p1"), false, 1);
    lagRadioprogram(QStringLiteral("p1"), -12, 12);
    // This run starts the program directly with QProcess, so it gets the full system environment
    // with miljo()'s two variables laid over it.
    QProcessEnvironment alt = QProcessEnvironment::systemEnvironment();
    alt.insert(miljo());
    QProcess program;
    program.setProcessEnvironment(alt);
    program.start(QStringLiteral(PROGRAMFIL), {QStringLiteral("--minutter"), QStringLiteral("1"),
                                               kanaladresse("radio", QStringLiteral("p1"))});
    ASSERT_TRUE(program.waitForStarted());
    // About 10 s of the channel: five segments fetched.
    QElapsedTimer ur;
    ur.start();
    // Polls the request log, giving up after 30 s or if the program exits early. waitForReadyRead
    // waits at most 200 ms and returns sooner when output arrives.
    while (segmenter().size() < 5 && ur.elapsed() < 30000 && program.state() == QProcess::Running)
        program.waitForReadyRead(200);
    ASSERT_GE(segmenter().size(), 5);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    const QString feil = QString::fromUtf8(program.readAllStandardError());
    // An interrupted recording ends with exit code 1 but still leaves a file.
    EXPECT_EQ(program.exitCode(), 1) << feil.toStdString();
    const QStringList f = filer();
    ASSERT_EQ(f.size(), 1) << feil.toStdString();
    EXPECT_TRUE(f.first().startsWith(QLatin1String("VMT P1 - Morgenprat "))) << f.first().toStdString();
    // The stop is marked in the name with " (avbrutt)" before the extension.
    EXPECT_TRUE(f.first().endsWith(QLatin1String(" (avbrutt).m4a"))) << f.first().toStdString();
    const QString full = ut + QLatin1Char('/') + f.first();
    EXPECT_EQ(Dekodfeil(full), QString());
    // Within one segment of what the server handed out (the last may have
    // been cut off by the stop).
    const auto n = double(segmenter().size());
    EXPECT_GE(Lengde(full), 2 * (n - 1) - 0.5);
    EXPECT_LE(Lengde(full), 2 * n + 0.5);
}

// The buffer document has no entries, so no programme is known to be on air.
TEST_F(Direkte, UtenGrenserOgUtenMinutterIngenFil) {
    lagKanal(QStringLiteral("p1"), false, Fart);
    ASSERT_TRUE(
        Skriv(fil(QStringLiteral("psapi.vmt.localhost"), QStringLiteral("/radio/channels/livebuffer/p1")),
              R"({"channel":{"title":"VMT P1","liveBufferDuration":"PT1M","entries":[]}})"));
    const Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL),
                                           {kanaladresse("radio", QStringLiteral("p1"))}, 60000, miljo());
    // Without boundaries and without --minutter the program refuses before it requests any
    // segment.
    EXPECT_EQ(u.status, 1);
    EXPECT_TRUE(
        u.feil.contains(QStringLiteral("Feil! Kanalens dokumenter sier ikke når programmet som går nå")))
        << u.feil.toStdString();
    EXPECT_TRUE(u.feil.contains(QStringLiteral("--minutter N"))) << u.feil.toStdString();
    EXPECT_TRUE(filer().isEmpty());
    EXPECT_TRUE(segmenter().isEmpty());
}

TEST_F(Direkte, HoppISpillelistenErEnFeilSomNavnerHullet) {
    // The programme began 4 s ago (segment 18); segments 22 to 24 are never listed.
    lagKanal(QStringLiteral("p1"), false, Fart, QJsonObject{{"hopp", QJsonArray{22, 25}}});
    // Lasting 34 s, the programme runs past segment 22, so the recording must reach the gap rather
    // than finish before it.
    lagRadioprogram(QStringLiteral("p1"), -4, 30);
    const Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL),
                                           {kanaladresse("radio", QStringLiteral("p1"))}, 60000, miljo());
    EXPECT_EQ(u.status, 1);
    // The hopp pair 22, 25 leaves out 22 up to but not including 25, so the message names 22 to
    // 24.
    EXPECT_TRUE(u.feil.contains(QStringLiteral("Feil! Hull i direktesendingen: segment 22 til 24")))
        << u.feil.toStdString();
    // A gap leaves no partial file behind.
    EXPECT_TRUE(filer().isEmpty()) << filer().join(' ').toStdString();
}

// SVT's channel document gives the playlist but no boundaries: a set time
// records from the live edge, named after the channel and the recording's start.
TEST_F(Direkte, SvtKanalIEtAntallMinutter) {
    // At fart 6, the minute of channel time passes in about 10 s of real time.
    lagKanal(QStringLiteral("svt1"), false, 6);
    // The document's HLS reference points at the svt1 channel laid out above; the DASH reference
    // points at ingen.mpd, for which no file is laid out.
    const QJsonObject dok{
        {"programTitle", "SVT1"},
        {"rights", QJsonObject{{"drmCopyProtection", false}}},
        {"videoReferences",
         QJsonArray{QJsonObject{{"format", "dash-full"}, {"url", "http://127.0.0.1:{{PORT}}/ingen.mpd"}},
                    QJsonObject{{"format", "hls-ts-full"},
                                {"url", "http://media.direkte.vmt.localhost:{{PORT}}/svt1/master.m3u8"}}}}};
    ASSERT_TRUE(Skriv(fil(QStringLiteral("api.svt.localhost"), QStringLiteral("/video/ch-svt1")),
                      QJsonDocument(dok).toJson()));
    const QString adresse =
        tjener->adresse(QStringLiteral("www.svtplay.localhost")) + QStringLiteral("/kanaler/svt1");

    // The first run is without --minutter: the document gives no programme bounds, so the program
    // exits with 1 and names the option.
    Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {adresse}, 60000, miljo());
    EXPECT_EQ(u.status, 1);
    EXPECT_TRUE(u.feil.contains(QStringLiteral("--minutter N"))) << u.feil.toStdString();

    // The second run records one minute. The file is named with the programme title SVT1 and
    // Opptak, saved as mkv, and lasts about 60 s.
    u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL),
                       {QStringLiteral("--minutter"), QStringLiteral("1"), adresse}, 60000, miljo());
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    const QStringList f = filer();
    ASSERT_EQ(f.size(), 1) << u.feil.toStdString();
    EXPECT_TRUE(f.first().startsWith(QLatin1String("SVT1 - Opptak "))) << f.first().toStdString();
    EXPECT_TRUE(f.first().endsWith(QLatin1String(".mkv"))) << f.first().toStdString();
    EXPECT_NEAR(Lengde(ut + QLatin1Char('/') + f.first()), 60, 2.1);
}

} // namespace
