// The segment fetcher of "Rask nedlasting": the playlist reader on small
// lists, and the fetch against the fake server: errors and stalls tried
// again, a lasting 404, a stop and the next try that asks only for what is
// missing, AES-128, byte ranges, kept-open connections and a live window.

#include "download/Segmenthenting.h"
#include "platform/Egenfil.h"
#include "platform/NavneLaas.h"
#include "support/Medietest.h"
#include "support/Pausemaler.h"
#include "support/Segmentmedier.h"
#include "support/TestVisning.h"
#include "support/Utskrift.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

using namespace vmt;

namespace {

const QString Base = QStringLiteral("https://cdn.localhost/a/");

// --- The reader

struct Planfall {
    const char* navn;
    const char* liste;
    const char* feil; // part of the message; nullptr when it is read
    std::function<void(const Segmentplan&)> sjekk;
};

class Plan : public testing::TestWithParam<Planfall> {};

TEST_P(Plan, LesesEllerAvvisesMedGrunn) {
    const Planfall& f = GetParam();
    const Segmentplan p = LesSegmentplan(QByteArray(f.liste), Base + "v.m3u8", false, 1);
    if (f.feil) {
        EXPECT_TRUE(p.feil.contains(QString::fromUtf8(f.feil))) << p.feil.toStdString();
        EXPECT_TRUE(p.deler.isEmpty());
        return;
    }
    ASSERT_TRUE(p.feil.isEmpty()) << p.feil.toStdString();
    f.sjekk(p);
}

QByteArray iv(int nr) {
    QByteArray b(16, '\0');
    b[15] = char(nr);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Lister, Plan,
    testing::Values(
        Planfall{"TsMedDiskontinuitet",
                 "#EXTM3U\n#EXTINF:4,\ns1.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:3.5,\nhttps://b.localhost/s2.ts\n"
                 "#EXT-X-ENDLIST\n",
                 nullptr,
                 [](const Segmentplan& p) {
                     ASSERT_EQ(p.deler.size(), 2);
                     EXPECT_EQ(p.segmenter, 2);
                     EXPECT_EQ(p.deler[0].adresse, Base + "s1.ts");
                     EXPECT_EQ(p.deler[0].fil, "s1-00001.ts");
                     EXPECT_FALSE(p.deler[0].diskontinuitet);
                     EXPECT_TRUE(p.deler[1].diskontinuitet);
                     EXPECT_EQ(p.deler[1].sekunder, 3.5);
                     EXPECT_EQ(p.deler[1].adresse, "https://b.localhost/s2.ts");
                 }},
        Planfall{"Fmp4MedToMap",
                 "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na.m4s\n#EXTINF:2,\nb.m4s\n"
                 "#EXT-X-MAP:URI=\"init2.mp4\",BYTERANGE=\"700@10\"\n#EXTINF:2,\nc.cmfv\n",
                 nullptr,
                 [](const Segmentplan& p) {
                     ASSERT_EQ(p.deler.size(), 5);
                     EXPECT_EQ(p.segmenter, 3);
                     EXPECT_TRUE(p.deler[0].init);
                     EXPECT_EQ(p.deler[0].fil, "s1-init1.mp4");
                     EXPECT_EQ(p.deler[1].map, 0);
                     EXPECT_EQ(p.deler[2].map, 0);
                     EXPECT_TRUE(p.deler[3].init);
                     EXPECT_EQ(p.deler[3].fra, 10);
                     EXPECT_EQ(p.deler[3].lengde, 700);
                     EXPECT_EQ(p.deler[4].map, 3);
                     EXPECT_EQ(p.deler[4].fil, "s1-00003.m4s"); // a name ffmpeg's reader takes
                 }},
        Planfall{"ByteomraderFolgerHverandre",
                 "#EXTM3U\n#EXTINF:1,\n#EXT-X-BYTERANGE:100@0\nf.ts\n#EXTINF:1,\n#EXT-X-BYTERANGE:50\nf.ts\n"
                 "#EXTINF:1,\n#EXT-X-BYTERANGE:20@500\nf.ts\n",
                 nullptr,
                 [](const Segmentplan& p) {
                     ASSERT_EQ(p.deler.size(), 3);
                     EXPECT_EQ(p.deler[1].fra, 100);
                     EXPECT_EQ(p.deler[1].lengde, 50);
                     EXPECT_EQ(p.deler[2].fra, 500);
                     EXPECT_EQ(p.deler[2].lengde, 20);
                 }},
        Planfall{
            "AesMedSekvensnummerOgEgenIv",
            "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:7\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n#EXTINF:1,\na.ts\n"
            "#EXTINF:1,\nb.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"k2.key\",IV=0x0A\n#EXTINF:1,\nc.ts\n"
            "#EXT-X-KEY:METHOD=NONE\n#EXTINF:1,\nd.ts\n",
            nullptr,
            [](const Segmentplan& p) {
                ASSERT_EQ(p.deler.size(), 4);
                EXPECT_EQ(p.nokler, (QStringList{Base + "k.key", Base + "k2.key"}));
                EXPECT_EQ(p.deler[0].iv, iv(7));
                EXPECT_EQ(p.deler[1].iv, iv(8));
                EXPECT_EQ(p.deler[2].nokkel, 1);
                EXPECT_EQ(p.deler[2].iv, iv(10));
                EXPECT_EQ(p.deler[3].nokkel, -1);
            }},
        Planfall{"SampleAes", "#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"skd://x\"\n#EXTINF:1,\na.ts\n",
                 "SAMPLE-AES (DRM)", nullptr},
        Planfall{"DrmNokkelformat",
                 "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",KEYFORMAT=\"com.apple.streamingkeydelivery\"\n"
                 "#EXTINF:1,\na.ts\n",
                 "com.apple.streamingkeydelivery", nullptr},
        Planfall{"UsikkerHttpIHttpsProgram", "#EXTM3U\n#EXTINF:1,\nhttp://cdn.localhost/a.ts\n",
                 "usikker http", nullptr},
        Planfall{"FilAdresse", "#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n", "ikke en nettadresse", nullptr},
        Planfall{"NokkelUtenAdresse", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128\n#EXTINF:1,\na.ts\n",
                 "uten adresse", nullptr},
        Planfall{"UgyldigIv", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",IV=0xZZ\n#EXTINF:1,\na.ts\n",
                 "ugyldig IV", nullptr},
        Planfall{"ByteomradeUtenStart", "#EXTM3U\n#EXTINF:1,\n#EXT-X-BYTERANGE:10\na.ts\n", "uten start",
                 nullptr},
        Planfall{"Hovedliste", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n", "hovedspilleliste",
                 nullptr},
        Planfall{"IngenSegmenter", "#EXTM3U\n#EXT-X-ENDLIST\n", "ingen segmenter", nullptr},
        Planfall{"IkkeEnListe", "<html>", "ikke en spilleliste", nullptr}),
    [](const testing::TestParamInfo<Planfall>& i) { return std::string(i.param.navn); });

TEST(Fartslinje, NorskDesimalkomma) {
    EXPECT_EQ(Fartslinje(qint64(123) << 20, 4100), "123 MB på 4,1 s, 30 MB/s");
    EXPECT_EQ(GyldigSamtidige(0), 1);
    EXPECT_EQ(GyldigSamtidige(40), 16);
}

// --- Against the fake server

QByteArray les(const QString& fil) {
    QFile f(fil);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Segment : public Medietest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Segmentmedier::hent().klar);
        settSegmentPause(10);
        settSegmentStopp(400);
        tjener->settRegler({});
        tjener->tomLogg();
    }
    void TearDown() override {
        settSegmentPause(1000);
        settSegmentStopp(15000);
        tjener->settRegler({});
    }

    static QString sti(const QString& variant) { return "/medier/seg/" + variant + "/"; }
    static QString adresse(const QString& variant, const QString& navn) {
        return base() + "seg/" + variant + "/" + navn;
    }

    // The playlists of a variant as the job has read them.
    static QVector<Spilleliste> lister(const QString& variant) {
        const QString mappe = Segmentmedier::hent().mappe + "/" + variant + "/";
        return {Spilleliste{adresse(variant, "video.m3u8"), les(mappe + "video.m3u8")},
                Spilleliste{adresse(variant, "lyd.m3u8"), les(mappe + "lyd.m3u8")}};
    }

    Segmentvalg valg(int samtidige = 3) const {
        Segmentvalg s;
        s.tempDir = v.temp;
        s.httpTillatt = true;
        s.samtidige = samtidige;
        return s;
    }

    // The requests for segments of a variant so far (GET: their content;
    // HEAD: the proof of a file kept from an earlier try).
    static QStringList segmentforesporsler(const QString& variant, const QString& metode = "GET",
                                           const FalskTjener* t = tjener) {
        QStringList ut;
        for (const QJsonObject& f : t->foresporsler()) {
            const QString p = f.value("path").toString();
            if (f.value("method").toString() == metode && p.startsWith(sti(variant)) && !p.endsWith(".m3u8"))
                ut << p.mid(sti(variant).size());
        }
        return ut;
    }

    static QStringList segmentfiler(const QString& mappe) {
        QStringList ut = QDir(mappe).entryList({"s*-*"}, QDir::Files, QDir::Name);
        return ut;
    }

    TestVisning v;
};

// The fetched files are the server's segments byte for byte, with a local
// playlist per track that names them.
TEST_F(Segment, HenterAltLokaltMedEnListePerSpor) {
    QVector<Segmentfremdrift> meldt;
    Segmentvalg s = valg();
    s.fremdrift = [&](const Segmentfremdrift& f) { meldt << f; };
    Segmenthenting m(v, s);
    ASSERT_TRUE(m.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    const QString ts = Segmentmedier::hent().mappe + "/ts/";
    const QStringList filer = segmentfiler(m.mappe());
    EXPECT_EQ(les(m.mappe() + "/s1-00001.ts"), les(ts + "video_000.ts"));
    EXPECT_EQ(les(m.mappe() + "/s1-00006.ts"), les(ts + "video_005.ts"));
    EXPECT_EQ(les(m.mappe() + "/s2-00002.ts"), les(ts + "lyd_001.ts"));
    EXPECT_TRUE(QDir(m.mappe()).entryList({"*.del"}, QDir::Files).isEmpty());
    const QByteArray lokal = les(m.lokal(adresse("ts", "video.m3u8")));
    EXPECT_TRUE(lokal.contains("#EXTINF:1.000000,\ns1-00001.ts\n")) << lokal.toStdString();
    EXPECT_TRUE(lokal.endsWith("#EXT-X-ENDLIST\n"));
    EXPECT_TRUE(m.lokal(adresse("ts", "lyd.m3u8")).endsWith("/spor2.m3u8"));
    // Exact progress: the last report has every segment and every byte.
    ASSERT_FALSE(meldt.isEmpty());
    EXPECT_EQ(meldt.last().ferdige, meldt.last().totalt);
    EXPECT_EQ(meldt.last().totalt, filer.size());
    qint64 sum = 0;
    for (const QString& f : filer)
        sum += QFileInfo(m.mappe() + "/" + f).size();
    EXPECT_EQ(meldt.last().byte, sum);
    // The same folder for the same playlists; gone once asked.
    EXPECT_EQ(m.mappe(), Segmentmappe(v.temp, {adresse("ts", "video.m3u8"), adresse("ts", "lyd.m3u8")}));
    EXPECT_TRUE(m.fjern());
    EXPECT_FALSE(QFileInfo::exists(m.mappe()));
}

// "Maks båndbredde": the transfers together keep to the limit, however many
// run at once; the files are whole as without it.
TEST_F(Segment, MaksBandbreddeHolderFarten) {
    qint64 sum = 0;
    for (const QFileInfo& f : QDir(Segmentmedier::hent().mappe + "/ts").entryInfoList({"*.ts"}, QDir::Files))
        sum += f.size();
    ASSERT_GT(sum, 100000);
    for (const int samtidige : {1, 4}) {
        SCOPED_TRACE(samtidige);
        Segmentvalg s = valg(samtidige);
        s.maksBytePerSek = sum; // one second's worth
        Segmenthenting m(v, s);
        QElapsedTimer tid;
        tid.start();
        ASSERT_TRUE(m.hent(lister("ts"))) << v.logg.join('\n').toStdString();
        EXPECT_GE(tid.elapsed(), 700);
        EXPECT_EQ(les(m.mappe() + "/s1-00006.ts"), les(Segmentmedier::hent().mappe + "/ts/video_005.ts"));
        EXPECT_TRUE(m.fjern());
    }
}

struct Feilfall {
    const char* navn;
    const char* svar; // the rule's answer for the first request of the segment
    int kode;
    // A connection closed without an answer is taken up again by libcurl
    // itself when it was a kept-open one: then no try of ours is spent.
    bool kanVaereCurlsEget = false;
};

class SegmentFeil : public Segment, public testing::WithParamInterface<Feilfall> {};

// An error or a stall on one segment: it is asked for again after a pause,
// and the fetch ends whole.
TEST_P(SegmentFeil, ProvesIgjenOgLykkes) {
    QJsonObject regel{{"path", sti("ts") + "video_002.ts"}, {"answer", GetParam().svar}, {"times", 1}};
    if (GetParam().kode) regel.insert("code", GetParam().kode);
    tjener->settRegler({regel});
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    if (!GetParam().kanVaereCurlsEget)
        EXPECT_TRUE(v.loggHar("Prøver igjen (2 av 3) å hente segment s1-00003.ts"))
            << v.logg.join('\n').toStdString();
    EXPECT_EQ(segmentforesporsler("ts").count("video_002.ts"), 2);
    EXPECT_EQ(les(h.mappe() + "/s1-00003.ts"), les(Segmentmedier::hent().mappe + "/ts/video_002.ts"));
}

INSTANTIATE_TEST_SUITE_P(Feil, SegmentFeil,
                         testing::Values(Feilfall{"Status500", "status", 500}, Feilfall{"Stopp", "stall", 0},
                                         Feilfall{"Brudd", "drop", 0, true}),
                         [](const testing::TestParamInfo<Feilfall>& i) { return std::string(i.param.navn); });

// A segment that is not there is not asked for again: the fetch fails at
// once with the segment and the answer named, and keeps what it got.
TEST_F(Segment, Varig404GirKlarMelding) {
    tjener->settRegler(
        {QJsonObject{{"path", sti("ts") + "lyd_003.ts"}, {"answer", "status"}, {"code", 404}}});
    Segmenthenting h(v, valg());
    EXPECT_FALSE(h.hent(lister("ts")));
    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente segment s2-00004.ts (" + adresse("ts", "lyd_003.ts") +
                          "): tjeneren svarte 404"))
        << v.logg.join('\n').toStdString();
    EXPECT_EQ(segmentforesporsler("ts").count("lyd_003.ts"), 1);
    EXPECT_FALSE(h.avbrutt());
    EXPECT_TRUE(QDir(h.mappe()).entryList({"*.del"}, QDir::Files).isEmpty());
}

// A segment that never comes: three tries in all (the budget of a download
// step), then the fetch fails with the segment named.
TEST_F(Segment, DoedtSegmentGirOppEtterTreForsok) {
    tjener->settRegler({QJsonObject{{"path", sti("ts") + "video_004.ts"}, {"answer", "stall"}}});
    Segmenthenting h(v, valg());
    EXPECT_FALSE(h.hent(lister("ts")));
    EXPECT_EQ(segmentforesporsler("ts").count("video_004.ts"), SegmentForsok);
    EXPECT_EQ(SegmentForsok, 3);
    EXPECT_TRUE(v.loggHar("Prøver igjen (3 av 3) å hente segment s1-00005.ts"));
    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente segment s1-00005.ts (" + adresse("ts", "video_004.ts") +
                          "): ingen data på 0,4 sekunder"))
        << v.logg.join('\n').toStdString();
}

// Stopped in the middle, the next try at the same playlists asks the server
// for the missing segments only.
TEST_F(Segment, AvbruttOgGjenopptattHenterBareDetSomMangler) {
    tjener->settRegler({QJsonObject{{"path", sti("ts") + "*"}, {"answer", "pause"}, {"ms", 60}}});
    Segmentvalg s = valg(2);
    Segmenthenting* h = nullptr;
    s.fremdrift = [&](const Segmentfremdrift& f) {
        if (f.ferdige >= 5 && h) h->avbryt();
    };
    auto forste = std::make_unique<Segmenthenting>(v, s);
    h = forste.get();
    EXPECT_FALSE(forste->hent(lister("ts")));
    EXPECT_TRUE(forste->avbrutt());
    EXPECT_FALSE(v.loggHar("Feil!"));
    const QString mappe = forste->mappe();
    const QStringList hentet = segmentfiler(mappe);
    EXPECT_GE(hentet.size(), 5);
    EXPECT_TRUE(QDir(mappe).entryList({"*.del"}, QDir::Files).isEmpty());
    const int totalt = forste->fremdrift().totalt;
    ASSERT_LT(hentet.size(), totalt);
    // The stopped run is over: its folder is free for the next.
    h = nullptr;
    forste.reset();

    tjener->settRegler({});
    tjener->tomLogg();
    Segmenthenting andre(v, valg(2));
    ASSERT_TRUE(andre.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    EXPECT_EQ(andre.mappe(), mappe);
    const QStringList spurt = segmentforesporsler("ts");
    // Each missing segment asked for (a request libcurl repeats by itself on
    // a connection that closed under it counts once).
    EXPECT_EQ(QSet<QString>(spurt.begin(), spurt.end()).size(), totalt - hentet.size())
        << spurt.join(' ').toStdString() << "\n"
        << v.logg.join('\n').toStdString();
    // None of those already on disk was asked for again; each was proven
    // with one HEAD request.
    EXPECT_EQ(segmentfiler(andre.mappe()).size(), totalt);
    EXPECT_EQ(andre.fremdrift().ferdige, totalt);
    EXPECT_EQ(segmentforesporsler("ts", "HEAD").size(), hentet.size());
    EXPECT_EQ(andre.forkastede(), 0);
}

// What an earlier try left is used only when it is proven. The segments of
// a programme in a world of the test's own, fetched whole once; then the
// folder or the server is changed as the case says, and a second try must
// fetch exactly the segments named, leaving the server's content in every
// file and the user's file that a link pointed to as it was.
struct Skade {
    const char* navn;
    // What is done to the first try's folder (mappe) or the server's copy
    // (tjenerMappe); bruker is a file of the user's. Returns the server's
    // names of the segments that must be fetched again.
    std::function<QStringList(const QString& mappe, const QString& tjenerMappe, const QString& bruker)> gjor;
};

class SegmentGjenopptak : public Segment, public testing::WithParamInterface<Skade> {};

void skrivFil(const QString& fil, const QByteArray& innhold) {
    QFile f(fil);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fil.toStdString();
    f.write(innhold);
}

TEST_P(SegmentGjenopptak, BareDetBevisteBrukes) {
    QTemporaryDir verden;
    const QString tjenerMappe = verden.path() + "/127.0.0.1/medier/seg/ts";
    ASSERT_TRUE(QDir().mkpath(tjenerMappe));
    const QString kilde = Segmentmedier::hent().mappe + "/ts/";
    for (const QString& f : QDir(kilde).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(kilde + f, tjenerMappe + "/" + f));
    FalskTjener egen({verden.path()});
    ASSERT_TRUE(egen.kjorer());
    const QString base = egen.adresse("127.0.0.1") + "/medier/seg/ts/";
    const QVector<Spilleliste> l{Spilleliste{base + "video.m3u8", les(kilde + "video.m3u8")},
                                 Spilleliste{base + "lyd.m3u8", les(kilde + "lyd.m3u8")}};
    QTemporaryDir brukerMappe;
    const QString bruker = brukerMappe.path() + "/ferie.mkv";
    skrivFil(bruker, QByteArray(300000, 'B'));

    QString mappe;
    {
        // The first try's run is over before the second starts.
        Segmenthenting forste(v, valg());
        ASSERT_TRUE(forste.hent(l)) << v.logg.join('\n').toStdString();
        mappe = forste.mappe();
    }
    const QStringList ventet = GetParam().gjor(mappe, tjenerMappe, bruker);
    egen.tomLogg();

    Segmenthenting andre(v, valg());
    ASSERT_TRUE(andre.hent(l)) << v.logg.join('\n').toStdString();
    QStringList hentet = segmentforesporsler("ts", "GET", &egen);
    hentet.sort();
    EXPECT_EQ(hentet, ventet) << v.logg.join('\n').toStdString();
    EXPECT_EQ(andre.forkastede(), ventet.size());
    // Track 1 is video_NNN.ts, track 2 lyd_NNN.ts: each file the server's content.
    for (const QString& f : QDir(tjenerMappe).entryList({"*.ts"}, QDir::Files)) {
        const int nr = f.section('_', 1).left(3).toInt();
        const QString lokal =
            andre.mappe() +
            QString("/s%1-%2.ts").arg(f.startsWith("video") ? 1 : 2).arg(nr + 1, 5, 10, QChar('0'));
        EXPECT_FALSE(QFileInfo(lokal).isSymLink()) << f.toStdString();
        EXPECT_EQ(les(lokal), les(tjenerMappe + "/" + f)) << f.toStdString();
    }
    EXPECT_EQ(les(bruker), QByteArray(300000, 'B'));
}

// Every video segment on the server given new content of the same length.
QStringList endreAlleVideo(const QString&, const QString& tjenerMappe, const QString&) {
    QStringList ut;
    for (const QString& f : QDir(tjenerMappe).entryList({"video_*.ts"}, QDir::Files)) {
        QByteArray b = les(tjenerMappe + "/" + f);
        b[b.size() - 1] = char(b[b.size() - 1] ^ 0x5a);
        skrivFil(tjenerMappe + "/" + f, b);
        ut << f;
    }
    return ut;
}

INSTANTIATE_TEST_SUITE_P(
    Skader, SegmentGjenopptak,
    testing::Values(Skade{"Uendret",
                          [](const QString&, const QString&, const QString&) { return QStringList(); }},
                    Skade{"EndretHosTjenerenUnderSammeAdresser", endreAlleVideo},
                    Skade{"Nullfylt",
                          [](const QString& m, const QString&, const QString&) {
                              skrivFil(m + "/s1-00002.ts", QByteArray(les(m + "/s1-00002.ts").size(), '\0'));
                              return QStringList{"video_001.ts"};
                          }},
                    Skade{"Kuttet",
                          [](const QString& m, const QString&, const QString&) {
                              const QByteArray b = les(m + "/s2-00003.ts");
                              skrivFil(m + "/s2-00003.ts", b.left(b.size() / 2));
                              return QStringList{"lyd_002.ts"};
                          }},
                    Skade{"LenkeTilBrukerensFil",
                          [](const QString& m, const QString&, const QString& bruker) {
                              QFile::remove(m + "/s1-00004.ts");
                              QFile::link(bruker, m + "/s1-00004.ts");
                              return QStringList{"video_003.ts"};
                          }},
                    Skade{"MappeIStedenForFil",
                          [](const QString& m, const QString&, const QString&) {
                              QFile::remove(m + "/s2-00001.ts");
                              QDir().mkpath(m + "/s2-00001.ts/inni");
                              return QStringList{"lyd_000.ts"};
                          }},
                    Skade{"RegnskapetBorte",
                          [](const QString& m, const QString& tjenerMappe, const QString&) {
                              QFile::remove(m + "/bevis");
                              return QDir(tjenerMappe).entryList({"*.ts"}, QDir::Files, QDir::Name);
                          }}),
    [](const testing::TestParamInfo<Skade>& i) { return std::string(i.param.navn); });

// The folder of the programme's segments replaced by a link to the user's
// documents: the link goes, the documents stay, the fetch is whole.
TEST_F(Segment, SegmentmappenSomLenkeFolgesIkke) {
    QTemporaryDir dokumenter;
    skrivFil(dokumenter.path() + "/brev.odt", "kjære");
    const QString mappe = Segmentmappe(v.temp, {adresse("ts", "video.m3u8"), adresse("ts", "lyd.m3u8")});
    QDir().mkpath(v.temp);
    FjernUtenLenker(mappe);
    ASSERT_TRUE(QFile::link(dokumenter.path(), mappe));
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo(mappe).isSymLink());
    EXPECT_TRUE(h.fjern());
    EXPECT_EQ(QDir(dokumenter.path()).entryList(QDir::Files), QStringList{"brev.odt"});
    EXPECT_EQ(les(dokumenter.path() + "/brev.odt"), "kjære");
}

// A segment with no end, or more than the stream's bandwidth allows: the
// fetch fails within the bound, and no file of it stays.
struct Grensefall {
    const char* navn;
    const char* sti;    // on the fake server
    double sekunder;    // #EXTINF
    qint64 bitsPerSek;  // the stream's BANDWIDTH
    const char* grense; // the bound as the log names it
};

class SegmentGrensen : public Segment, public testing::WithParamInterface<Grensefall> {};

TEST_P(SegmentGrensen, StorreEnnGrensenFeiler) {
    settSegmentTak(qint64(6) * 1024 * 1024);
    const Grensefall& g = GetParam();
    const QString a = tjener->adresse("127.0.0.1") + g.sti;
    const QByteArray tekst = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:" + QByteArray::number(g.sekunder) +
                             ",\n" + a.toUtf8() + "\n#EXT-X-ENDLIST\n";
    Segmentvalg s = valg();
    s.bitsPerSek = g.bitsPerSek;
    Segmenthenting h(v, s);
    EXPECT_FALSE(h.hent({Spilleliste{base() + "grense.m3u8", tekst}}));
    settSegmentTak(qint64(256) * 1024 * 1024);
    EXPECT_TRUE(v.loggHar(QString("segmentet er større enn grensen på ") + g.grense))
        << v.logg.join('\n').toStdString();
    EXPECT_EQ(QDir(h.mappe()).entryList({"s*"}, QDir::Files), QStringList());
    // Not tried again: the same answer would come.
    EXPECT_FALSE(v.loggHar("Prøver igjen"));
}

INSTANTIATE_TEST_SUITE_P(
    Grenser, SegmentGrensen,
    testing::Values(Grensefall{"UendeligMedBaandbredde", "/_/endless", 2, 1000000, "4,0 MB"},
                    Grensefall{"UendeligUtenLengde", "/_/endless", 0, 1000000, "6,0 MB"},
                    Grensefall{"UendeligUtenBaandbredde", "/_/endless", 2, 0, "6,0 MB"},
                    Grensefall{"VarsletForStor", "/_/bytes?n=100000000", 2, 4000000, "4,0 MB"},
                    Grensefall{"OverBaandbreddensFirdobbel", "/_/bytes?n=5500000", 2, 5000000, "4,8 MB"}),
    [](const testing::TestParamInfo<Grensefall>& i) { return std::string(i.param.navn); });

// AES-128: the key fetched once, each segment decrypted with its IV (the
// sequence number, or the key's own), the files equal to the plain ones.
TEST_F(Segment, Aes128Dekrypteres) {
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.hent(lister("aes"))) << v.logg.join('\n').toStdString();
    const QString aes = Segmentmedier::hent().mappe + "/aes/";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(les(h.mappe() + QStringLiteral("/s1-%1.ts").arg(i + 1, 5, 10, QLatin1Char('0'))),
                  les(aes + QStringLiteral("klar-video_%1.ts").arg(i, 3, 10, QLatin1Char('0'))))
            << i;
    EXPECT_EQ(segmentforesporsler("aes").count("nokkel.key"), 1);
    EXPECT_FALSE(les(h.lokal(adresse("aes", "video.m3u8"))).contains("KEY"));
}

// A wrong key: the segment cannot be decrypted, and the fetch says so.
TEST_F(Segment, FeilNokkelGirKlarMelding) {
    QVector<Spilleliste> l = lister("aes");
    l[0].tekst.replace("nokkel.key", "video.m3u8"); // not 16 bytes
    Segmenthenting h(v, valg());
    EXPECT_FALSE(h.hent(l));
    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente nøkkelen")) << v.logg.join('\n').toStdString();
}

// Byte ranges of one file: each segment is its slice of the file.
TEST_F(Segment, ByteomraderBlirHverSinFil) {
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.hent(lister("byte"))) << v.logg.join('\n').toStdString();
    const QByteArray hel = les(Segmentmedier::hent().mappe + "/byte/video.ts");
    const Segmentplan p = LesSegmentplan(lister("byte")[0].tekst, adresse("byte", "video.m3u8"), true, 1);
    ASSERT_GT(p.deler.size(), 2);
    for (const Segmentdel& d : p.deler)
        EXPECT_EQ(les(h.mappe() + "/" + d.fil), hel.mid(d.fra, d.lengde)) << d.fil.toStdString();
    for (const QJsonObject& f : tjener->foresporsler())
        if (f.value("path").toString().endsWith("/byte/video.ts"))
            EXPECT_TRUE(FalskTjener::hode(f, "Range").startsWith("bytes="));
}

// Several transfers at once over kept-open connections, never more than
// asked for; the window's events run all the while.
TEST_F(Segment, FlereSamtidigOverGjenbrukteTilkoblingerOgVinduetLever) {
    tjener->settRegler({QJsonObject{{"path", sti("ts") + "*"}, {"answer", "pause"}, {"ms", 80}}});
    Pausemaler pauser;
    Segmenthenting h(v, valg(4));
    ASSERT_TRUE(h.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    pauser.stopp();
    const int antall = h.fremdrift().totalt;
    QSet<int> porter;
    int gjenbrukt = 0;
    QVector<double> starter;
    for (const QJsonObject& f : tjener->foresporsler()) {
        if (!f.value("path").toString().startsWith(sti("ts")) || f.value("path").toString().endsWith(".m3u8"))
            continue;
        porter.insert(f.value("client_port").toInt());
        if (f.value("on_connection").toInt() > 1) ++gjenbrukt;
        starter << f.value("time").toDouble();
    }
    // Each answer waits 80 ms at the server: transfers that run at once
    // start within one such wait of each other. Counted at the server, so
    // a busy machine does not change the answer the way a stopwatch would.
    std::sort(starter.begin(), starter.end());
    int flestSamtidig = 0;
    for (qsizetype i = 0, j = 0; i < starter.size(); ++i) {
        while (starter[i] - starter[j] >= 0.08)
            ++j;
        flestSamtidig = std::max(flestSamtidig, int(i - j + 1));
    }
    EXPECT_GE(flestSamtidig, 3) << flestSamtidig;
    EXPECT_LE(porter.size(), 4);
    EXPECT_GE(gjenbrukt, antall - 4);
    EXPECT_LT(pauser.storste(), 100);
}

// The pipes read to their end while the fetch runs, one reader per track.
QVector<QByteArray> lesStrommer(Segmenthenting& h, const QVector<Spilleliste>& l) {
    QVector<QByteArray> ut(l.size());
    std::vector<std::thread> lesere;
    for (int i = 0; i < l.size(); ++i) {
        const QString ror = h.strom(l[i].adresse);
        lesere.emplace_back([&ut, i, ror] {
            QFile f(ror);
            if (f.open(QIODevice::ReadOnly)) ut[i] = f.readAll();
        });
    }
    const bool hentet = h.vent();
    h.stoppStrom();
    for (std::thread& t : lesere)
        t.join();
    if (!hentet) ut.clear();
    return ut;
}

// Each track's pipe gives its pieces joined in playback order, decrypted,
// the byte ranges' slices one after another: the bytes of the server's
// segments one after another.
TEST_F(Segment, StrommenErSegmenteneEtterHverandre) {
    for (const QString variant : {"ts", "aes", "byte"}) {
        const QVector<Spilleliste> l = lister(variant);
        Segmenthenting h(v, valg());
        ASSERT_TRUE(h.start(l)) << v.logg.join('\n').toStdString();
        ASSERT_TRUE(h.kanSkjotes());
        ASSERT_TRUE(h.startStrom());
        EXPECT_TRUE(h.strom(l[0].adresse).startsWith(h.mappe() + "/"));
        const QVector<QByteArray> strommer = lesStrommer(h, l);
        ASSERT_EQ(strommer.size(), 2) << variant.toStdString() << v.logg.join('\n').toStdString();
        for (int s = 0; s < 2; ++s) {
            const Segmentplan p = LesSegmentplan(l[s].tekst, l[s].adresse, true, s + 1);
            QByteArray forventet;
            for (const Segmentdel& d : p.deler)
                forventet += les(h.mappe() + "/" + d.fil);
            EXPECT_GT(forventet.size(), 1000);
            EXPECT_TRUE(strommer[s] == forventet) << variant.toStdString() << " spor " << s;
        }
        if (variant == QLatin1String("ts")) {
            QByteArray server;
            for (int i = 0; i < 6; ++i)
                server += les(Segmentmedier::hent().mappe +
                              QStringLiteral("/ts/video_%1.ts").arg(i, 3, 10, QChar('0')));
            EXPECT_TRUE(strommer[0] == server);
        }
        if (variant == QLatin1String("byte"))
            EXPECT_TRUE(strommer[0] ==
                        les(Segmentmedier::hent().mappe + "/byte/video.ts").left(strommer[0].size()));
        EXPECT_TRUE(h.fjern());
    }
}

// A fetch that fails ends the pipes early (the reader is not left waiting);
// only vent tells it was not whole.
TEST_F(Segment, FeiletHentingLukkerStrommen) {
    tjener->settRegler(
        {QJsonObject{{"path", sti("ts") + "lyd_003.ts"}, {"answer", "status"}, {"code", 404}}});
    const QVector<Spilleliste> l = lister("ts");
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.start(l));
    ASSERT_TRUE(h.startStrom());
    EXPECT_TRUE(lesStrommer(h, l).isEmpty());
    EXPECT_TRUE(v.loggHar("tjeneren svarte 404")) << v.logg.join('\n').toStdString();
}

// A playlist with a discontinuity, or with a second init segment, is not
// one stream when joined: no pipes, the local playlists as before.
TEST_F(Segment, DiskontinuitetGirSpillelisterIkkeStrom) {
    for (const QByteArray& merke :
         {QByteArray("#EXT-X-DISCONTINUITY\n"), QByteArray("#EXT-X-MAP:URI=\"video_000.ts\"\n")}) {
        QVector<Spilleliste> l = lister("ts");
        for (int n = 0; n < 2; ++n) {
            const qsizetype i = l[0].tekst.indexOf("#EXTINF", l[0].tekst.indexOf("#EXTINF") + 1);
            ASSERT_GT(i, 0);
            l[0].tekst.insert(i, merke);
        }
        Segmenthenting h(v, valg());
        ASSERT_TRUE(h.start(l)) << v.logg.join('\n').toStdString();
        EXPECT_FALSE(h.kanSkjotes()) << merke.toStdString();
        EXPECT_FALSE(h.startStrom());
        EXPECT_FALSE(h.strommer());
        ASSERT_TRUE(h.vent()) << v.logg.join('\n').toStdString();
        EXPECT_TRUE(les(h.lokal(l[0].adresse)).contains(merke.left(12))) << merke.toStdString();
        EXPECT_TRUE(h.fjern());
    }
}

// A segment folder left more than 14 days ago goes at start-up; a newer one stays.
TEST(Segmentmapper, GamleFjernesVedOppstart) {
    QTemporaryDir d;
    const QString gammel = Segmentmappe(d.path(), {"a"});
    const QString ny = Segmentmappe(d.path(), {"b"});
    ASSERT_NE(gammel, ny);
    for (const QString& m : {gammel, ny}) {
        QDir().mkpath(m);
        QFile f(m + "/s1-00001.ts");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
    }
    // The folder's own time with its file's (touch sets both).
    ASSERT_EQ(QProcess::execute("touch", {"-d", "15 days ago", gammel + "/s1-00001.ts", gammel}), 0);
    FjernGamleSegmentmapper(d.path());
    EXPECT_FALSE(QFileInfo::exists(gammel));
    EXPECT_TRUE(QFileInfo::exists(ny + "/s1-00001.ts"));
}

} // namespace

// Another run of the program fetching the same programme holds its folder
// (and the pipes in it): this fetch takes the next folder and is whole.
TEST_F(Segment, MappeIBrukAvAnnenKjoring) {
    const QString forste = Segmentmappe(v.temp, {adresse("ts", "video.m3u8"), adresse("ts", "lyd.m3u8")});
    NavneLaas::Utfall utfall;
    auto holdt = NavneLaas::opprettFor(QStringLiteral("segmentmappe"), forste, utfall);
    ASSERT_EQ(utfall, NavneLaas::Utfall::Tatt);
    Segmenthenting h(v, valg());
    ASSERT_TRUE(h.hent(lister("ts"))) << v.logg.join('\n').toStdString();
    EXPECT_EQ(h.mappe(), forste + QStringLiteral("-2"));
    EXPECT_FALSE(QFileInfo::exists(forste));
    EXPECT_TRUE(h.fjern());
}
