// A saved programme is whole, or the job says it is not: streams that stop,
// lose segments or promise more than they give, and addresses ffmpeg must
// not be sent to, in both the two-pass and the one-pass download.

#include "analysis/Strommer.h"
#include "download/Helhet.h"
#include "download/Kontroll.h"
#include "download/Nedlasting.h"
#include "download/Segmenthenting.h"
#include "platform/Prosess.h"
#include "support/FalskTjener.h"
#include "support/Medietest.h"
#include "support/Programkjoring.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

const QString Tittel = QStringLiteral("Helhet");

// The one-pass download reads its Matroska file's tracks and lengths itself:
// what it reads is what ffprobe reads, for a file as ffmpeg leaves it, one
// mkvpropedit gave chapters and tags to, and one cut in the middle; a file
// whose headers are cut or that is no Matroska file is not read (ffprobe
// then judges it).
TEST(LesMatroska, LeserSomFfprobe) {
    TestVisning v;
    ASSERT_FALSE(v.ffmpeg.isEmpty());
    ASSERT_FALSE(v.mkvpropedit.isEmpty());
    const QString mkv = v.temp + QStringLiteral("/hel.mkv");
    ASSERT_TRUE(KjorVerktoy(v.ffmpeg, {"-v",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=d=5:s=64x48:r=10",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=d=5",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=d=4",
                                       "-i",
                                       Testmedier::hent().vtt,
                                       "-map",
                                       "0",
                                       "-map",
                                       "1",
                                       "-map",
                                       "2",
                                       "-map",
                                       "3",
                                       "-c:v",
                                       "mpeg4",
                                       "-c:a",
                                       "aac",
                                       "-c:s",
                                       "srt",
                                       mkv}));
    const QString merket = v.temp + QStringLiteral("/merket.mkv");
    ASSERT_TRUE(QFile::copy(mkv, merket));
    const QString merker = v.temp + QStringLiteral("/merker.xml");
    QFile x(merker);
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    x.write("<?xml version=\"1.0\"?><Tags><Tag><Targets><TargetTypeValue>50</TargetTypeValue></Targets>"
            "<Simple><Name>DESCRIPTION</Name><String>" +
            QByteArray(5000, 'a') + "</String></Simple></Tag></Tags>");
    x.close();
    ASSERT_TRUE(KjorVerktoy(v.mkvpropedit,
                            {merket, "-c", Testmedier::hent().kapitler, "--tags", "global:" + merker}));
    const QByteArray hel = [&] {
        QFile f(mkv);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto kuttet = [&](const QString& navn, qsizetype byte) {
        const QString fil = v.temp + QLatin1Char('/') + navn;
        QFile f(fil);
        if (f.open(QIODevice::WriteOnly)) f.write(hel.left(byte));
        return fil;
    };
    const QString ffprobe = FfprobeSti(v.ffmpeg);
    for (const QString& fil : {mkv, merket, kuttet("halv.mkv", hel.size() / 2)}) {
        const Medieinnhold egen = LesMatroska(fil);
        const Medieinnhold fasit = LesMedieinnhold(v.jobb().rapport, ffprobe, fil);
        ASSERT_TRUE(egen.lest) << fil.toStdString();
        ASSERT_TRUE(fasit.lest) << fil.toStdString();
        EXPECT_NEAR(egen.sekunder, fasit.sekunder, 0.0005) << fil.toStdString();
        QStringList typer;
        ASSERT_EQ(egen.spor.size(), fasit.spor.size()) << fil.toStdString();
        for (qsizetype i = 0; i < egen.spor.size(); ++i) {
            typer << egen.spor[i].type;
            EXPECT_EQ(egen.spor[i].type, fasit.spor[i].type) << fil.toStdString() << " " << i;
            // The lengths that count, of sound and picture, to within a frame
            // (ffprobe gives some tracks the file's length instead of their own).
            if (egen.spor[i].type != QLatin1String("subtitle"))
                EXPECT_NEAR(egen.spor[i].sekunder, fasit.spor[i].sekunder, 0.05)
                    << fil.toStdString() << " " << i;
        }
        EXPECT_EQ(typer, (QStringList{"video", "audio", "audio", "subtitle"}));
        // The shorter audio track is told apart.
        EXPECT_NEAR(egen.spor[2].sekunder, 4.0, 0.1);
    }
    for (const QString& fil : {kuttet("hode.mkv", 60), kuttet("tom.mkv", 0), Testmedier::hent().vtt,
                               v.temp + QStringLiteral("/finnes-ikke.mkv")})
        EXPECT_FALSE(LesMatroska(fil).lest) << fil.toStdString();
}

// The two download modes: ffmpeg into temporary files and a remux, or one pass.
class Helhet : public Medietest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(v.ffmpeg.isEmpty());
        v.kjorAnalyse = false;
        v.tittelTekst = Tittel;
        v.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/HEL1"));
        v.args = QStringList{v.urlTekst};
        v.program().Sekunder = 10;
        v.oppsett().raskNedlasting = GetParam();
        // The one-pass job fetches the segments itself: a segment tried
        // again after 10 ms, and one that brings nothing for 0.4 s is stuck.
        settSegmentPause(10);
        settSegmentStopp(400);
    }
    void TearDown() override {
        settKlokke({});
        settSegmentPause(1000);
        settSegmentStopp(15000);
        tjener->settRegler({});
    }
    // The segment of lang.m3u8 the one-pass job names in its messages.
    static QString langSegment(int nr) {
        return QStringLiteral("segment s1-%1.ts (").arg(nr + 1, 5, 10, QLatin1Char('0')) + base() +
               QStringLiteral("lang_%1.ts)").arg(nr, 3, 10, QLatin1Char('0'));
    }

    // A programme of one video stream (no separate audio) whose playlist is
    // the given address.
    void strom(const QString& adresse) {
        settStromliste(
            v, QStringList{"#EXTM3U", "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x90", adresse});
        v.settValgtStrom(0);
    }
    // A playlist of its own beside the generated media.
    static QString liste(const QString& navn, const QByteArray& innhold) {
        QFile f(Testmedier::hent().medier + QLatin1Char('/') + navn);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(innhold);
        return base() + navn;
    }
    // The watchdog's time runs faster than the real one.
    static void fortKlokke(int faktor) {
        const qint64 start = MonotonMs();
        QElapsedTimer ekte;
        ekte.start();
        settKlokke([start, ekte, faktor] { return start + ekte.elapsed() * faktor; });
    }
    static QStringList filer(const QString& mappe) { return QDir(mappe).entryList(QDir::Files); }
    QString mkv() const { return v.ut + QLatin1Char('/') + Tittel + QStringLiteral(".mkv"); }
    std::string logg() const { return v.logg.join('\n').toStdString(); }

    // A failed job: status 1, the reason in the log, nothing in the output
    // folder, and in the two-pass mode the download kept and named.
    void forventFeil(const QString& grunn, bool lastetNed = true) {
        EXPECT_EQ(v.avsluttKode, 1) << logg();
        EXPECT_TRUE(v.loggHar(grunn)) << logg();
        EXPECT_FALSE(v.loggHar(QStringLiteral("fullført")));
        EXPECT_TRUE(
            v.loggHar(QStringLiteral("Feil! Filen ") + mkv() + QStringLiteral(" ble ikke opprettet!")));
        EXPECT_TRUE(filer(v.ut).isEmpty()) << filer(v.ut).join(' ').toStdString();
        if (GetParam() || !lastetNed) return;
        const QStringList video = filer(v.temp).filter(QStringLiteral("temp-video.mkv"));
        ASSERT_EQ(video.size(), 1) << filer(v.temp).join(' ').toStdString();
        EXPECT_TRUE(
            v.loggHar(QStringLiteral("Info: Beholder de midlertidige filene: ") + v.temp + '/' + video[0]));
    }
    // A whole file: status 0 and every second of the ten in it.
    void forventHel() {
        EXPECT_EQ(v.avsluttKode, 0) << logg();
        ASSERT_TRUE(QFileInfo::exists(mkv())) << logg();
        const double lengde = Ffprobe(mkv())
                                  .value(QStringLiteral("format"))
                                  .toObject()
                                  .value(QStringLiteral("duration"))
                                  .toString()
                                  .toDouble();
        EXPECT_NEAR(lengde, 10.0, 0.5);
        EXPECT_EQ(filer(v.ut), QStringList{QFileInfo(mkv()).fileName()});
    }

    TestVisning v;
};

// The server goes quiet in the middle of the programme (after the part
// ffmpeg reads before it writes anything): a pause that ends
// before the tries do gives a whole file after a new try; a longer one a
// failure that says so.
TEST_P(Helhet, PauseIMiddenAvStrommenGirHelFilEllerFeil) {
    strom(base() + QStringLiteral("lang.m3u8"));
    // 40 s of the watchdog's time: the second or the third try gets it all.
    tjener->settRegler(
        QJsonArray{QJsonObject{{"path", "/medier/lang_004.ts"}, {"answer", "pause"}, {"window_ms", 4000}}});
    fortKlokke(10);
    settSegmentStopp(1500); // two tries of 1.5 s fall in the pause, the third gets it
    startNedlasting(v);
    settKlokke({});
    if (GetParam())
        EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (2 av 3) å hente ") + langSegment(4) +
                              QStringLiteral(" etter feil: ingen data på 1,5 sekunder")))
            << logg();
    else
        EXPECT_TRUE(v.loggHar(
            QStringLiteral("Prøver igjen (2 av 3) etter feil: stoppet etter 15 sekunder uten fremdrift")))
            << logg();
    forventHel();
}

TEST_P(Helhet, LangPauseGirFeilEtterTreForsok) {
    v.settValg(Valg::Debug, true);
    strom(base() + QStringLiteral("lang.m3u8"));
    // Quiet for longer than three tries take (a window of time would race
    // with the tries on a loaded machine).
    tjener->settRegler(QJsonArray{QJsonObject{{"path", "/medier/lang_004.ts"}, {"answer", "stall"}}});
    fortKlokke(30);
    startNedlasting(v);
    settKlokke({});
    if (GetParam()) {
        EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (3 av 3)"))) << logg();
        forventFeil(QStringLiteral("Feil! Greide ikke å hente ") + langSegment(4) +
                    QStringLiteral(": ingen data på 0,4 sekunder"));
        return;
    }
    EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (3 av 3)"))) << logg();
    forventFeil(QStringLiteral("Feil! Nedlastingen mislyktes: stoppet etter 15 sekunder uten fremdrift"));
}

// ffmpeg goes on past a segment it cannot get; the job does not.
TEST_P(Helhet, TaptSegmentGirFeil) {
    strom(base() + QStringLiteral("lang.m3u8"));
    tjener->settRegler(
        QJsonArray{QJsonObject{{"path", "/medier/lang_002.ts"}, {"answer", "status"}, {"code", 404}}});
    startNedlasting(v);
    if (GetParam()) {
        // A segment that is not there will not come by asking again.
        EXPECT_FALSE(v.loggHar(QStringLiteral("Prøver igjen"))) << logg();
        forventFeil(QStringLiteral("Feil! Greide ikke å hente ") + langSegment(2) +
                    QStringLiteral(": tjeneren svarte 404"));
        return;
    }
    EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (3 av 3)"))) << logg();
    forventFeil(QStringLiteral("Feil! Nedlastingen mislyktes: deler av strømmen mangler ("));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Failed to open segment")));
}

// A segment that fails for a while (ffmpeg asks again once on a new
// connection by itself) is fetched by the next try.
TEST_P(Helhet, SegmentSomFeilerEnGangHentesIgjen) {
    strom(base() + QStringLiteral("lang.m3u8"));
    tjener->settRegler(QJsonArray{
        QJsonObject{{"path", "/medier/lang_003.ts"}, {"answer", "status"}, {"code", 503}, {"times", 2}}});
    startNedlasting(v);
    if (GetParam())
        EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (3 av 3) å hente ") + langSegment(3) +
                              QStringLiteral(" etter feil: tjeneren svarte 503")))
            << logg();
    else
        EXPECT_TRUE(v.loggHar(QStringLiteral("Prøver igjen (2 av 3) etter feil: deler av strømmen mangler")))
            << logg();
    forventHel();
}

// Ten seconds promised, four delivered without a single error.
TEST_P(Helhet, KortereEnnLovetGirFeil) {
    strom(liste(QStringLiteral("lover-mer.m3u8"),
                "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                "#EXTINF:5.0,\nvideo_000.ts\n#EXTINF:5.0,\nvideo_001.ts\n"
                "#EXT-X-ENDLIST\n"));
    startNedlasting(v);
    forventFeil(QStringLiteral("Feil! Filen er ufullstendig: 0:04 av 0:10 (bilde)"));
}

// One second promised, ten delivered: no whole programme either.
TEST_P(Helhet, MyeLengreEnnLovetGirFeil) {
    QByteArray l = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (int i = 0; i < 5; ++i)
        l += "#EXTINF:0.2,\nlang_00" + QByteArray::number(i) + ".ts\n";
    strom(liste(QStringLiteral("lover-mindre.m3u8"), l + "#EXT-X-ENDLIST\n"));
    startNedlasting(v);
    forventFeil(QStringLiteral("Feil! Filen er lengre enn lovet: 0:10 av 0:01 (bilde)"));
}

// Addresses ffmpeg must not be given, from the stream list or a playlist.
struct Adressetilfelle {
    const char* navn;
    QString (*strom)(); // the stream's playlist address
    const char* melding;
};

QString lokalVariant() {
    return QStringLiteral("file://") + Testmedier::hent().medier + QStringLiteral("/video.m3u8");
}
QString concatVariant() {
    return QStringLiteral("concat:") + Medietest::base() + QStringLiteral("video_000.ts|") +
           Medietest::base() + QStringLiteral("video_001.ts");
}
QString lokaleSegmenter() {
    const QByteArray d = QFile::encodeName(Testmedier::hent().medier);
    QFile f(Testmedier::hent().medier + QStringLiteral("/lokal.m3u8"));
    f.open(QIODevice::WriteOnly);
    f.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nfile://" + d +
            "/video_000.ts\n#EXT-X-ENDLIST\n");
    return Medietest::base() + QStringLiteral("lokal.m3u8");
}
QString segmenterHosUkjentVert() {
    // Segments on a host whose certificate no one trusts (the test CA is not trusted here).
    QFile f(Testmedier::hent().medier + QStringLiteral("/ukjent.m3u8"));
    f.open(QIODevice::WriteOnly);
    f.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nhttps://127.0.0.1:{{HTTPS_PORT}}/medier/"
            "video_000.ts\n"
            "#EXTINF:2.0,\nhttps://127.0.0.1:{{HTTPS_PORT}}/medier/video_001.ts\n#EXT-X-ENDLIST\n");
    return Medietest::base() + QStringLiteral("ukjent.m3u8");
}

class Adresser : public Helhet {};

const Adressetilfelle Adressetilfeller[] = {
    {"LokalVariant", lokalVariant, "Feil! Spillelisten kan ikke brukes, ikke en nettadresse"},
    {"Concat", concatVariant, "Feil! Spillelisten kan ikke brukes, ikke en nettadresse"},
    {"LokaleSegmenter", lokaleSegmenter, "viser til en adresse som ikke kan brukes, ikke en nettadresse"},
    {"UkjentSertifikat", segmenterHosUkjentVert,
     "Feil! Kan ikke hente fra 127.0.0.1, sertifikatet er ikke til å stole på"},
};

TEST_P(Adresser, NektesForFfmpegSerDem) {
    for (const Adressetilfelle& t : Adressetilfeller) {
        SCOPED_TRACE(t.navn);
        TestVisning w;
        w.kjorAnalyse = false;
        w.tittelTekst = Tittel;
        w.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/HEL1"));
        w.args = QStringList{w.urlTekst};
        w.oppsett().raskNedlasting = GetParam();
        settStromliste(
            w, QStringList{"#EXTM3U", "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x90", t.strom()});
        w.settValgtStrom(0);
        tjener->tomLogg();
        startNedlasting(w);
        EXPECT_EQ(w.avsluttKode, 1);
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(t.melding))) << w.logg.join('\n').toStdString();
        EXPECT_FALSE(w.loggHar(QStringLiteral("Kjører \"") + w.ffmpeg));
        EXPECT_TRUE(filer(w.ut).isEmpty());
        // No segment was asked for.
        for (const QString& f : tjener->vertOgSti())
            EXPECT_FALSE(f.endsWith(QLatin1String(".ts"))) << f.toStdString();
    }
}

// A programme that came over https: every connection of ffmpeg's goes
// through the gate, which refuses a segment redirected to plain http; the
// job fails without a new try.
TEST_P(Adresser, OmdirigeringTilHttpNektes) {
    // The test CA trusted for this test alone: the suite's other tests need it untrusted.
    struct Tillit {
        explicit Tillit(const QString& ca) { qputenv("SSL_CERT_FILE", QFile::encodeName(ca)); }
        ~Tillit() { qunsetenv("SSL_CERT_FILE"); }
    } tillit(tjener->caFil());
    v.settValg(Valg::Debug, true);
    QFile f(Testmedier::hent().medier + QStringLiteral("/nedgradert.m3u8"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n"
        "/_/"
        "redirect?to=http%3A%2F%2F127.0.0.1%3A{{PORT}}%2Fmedier%2Fvideo_000.ts\n#EXTINF:2.0,\nvideo_001.ts\n"
        "#EXT-X-ENDLIST\n");
    f.close();
    strom(tjener->sikkerAdresse(QStringLiteral("127.0.0.1")) + QStringLiteral("/medier/nedgradert.m3u8"));
    tjener->tomLogg();
    startNedlasting(v);
    EXPECT_FALSE(v.loggHar(QStringLiteral("Prøver igjen")));
    for (const QJsonObject& r : tjener->foresporsler())
        EXPECT_FALSE(r.value("scheme").toString() == "http" &&
                     r.value("path").toString().endsWith(QLatin1String(".ts")));
    if (GetParam()) {
        // The program's own fetch refuses the redirect itself.
        forventFeil(
            QStringLiteral("avviste omdirigering fra sikker https til usikker http: http://127.0.0.1:"));
        return;
    }
    forventFeil(
        QStringLiteral("Feil! Nedlastingen mislyktes: ffmpeg ble sendt til en adresse som ikke er tillatt"));
    // The gate's address with its secret is in ffmpeg's environment only.
    EXPECT_TRUE(
        v.loggHar(QStringLiteral("-protocol_whitelist https,tls,tcp,crypto,httpproxy -tls_verify 1")));
    EXPECT_FALSE(v.loggHar(QStringLiteral("http_proxy")));
    EXPECT_TRUE(v.loggHar(QStringLiteral(" -tls_verify 1 -ca_file \"") + tjener->caFil() + '"'));
    EXPECT_FALSE(v.loggHar(QStringLiteral("Prøver igjen")));
    for (const QJsonObject& r : tjener->foresporsler())
        EXPECT_FALSE(r.value("scheme").toString() == "http" &&
                     r.value("path").toString().endsWith(QLatin1String(".ts")));
}

// The same programme, whole: the playlist and its segments come through the
// gate, each host's certificate checked.
TEST_P(Adresser, SikkertProgramKommerHeltGjennomPorten) {
    struct Tillit {
        explicit Tillit(const QString& ca) { qputenv("SSL_CERT_FILE", QFile::encodeName(ca)); }
        ~Tillit() { qunsetenv("SSL_CERT_FILE"); }
    } tillit(tjener->caFil());
    strom(tjener->sikkerAdresse(QStringLiteral("127.0.0.1")) + QStringLiteral("/medier/lang.m3u8"));
    tjener->tomLogg();
    startNedlasting(v);
    forventHel();
    int segmenter = 0;
    for (const QJsonObject& r : tjener->foresporsler())
        if (r.value("path").toString().endsWith(QLatin1String(".ts"))) {
            EXPECT_EQ(r.value("scheme").toString(), "https");
            ++segmenter;
        }
    EXPECT_GE(segmenter, 5);
}

INSTANTIATE_TEST_SUITE_P(Moduser, Helhet, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return i.param ? "EttPass" : "ToPass";
});
INSTANTIATE_TEST_SUITE_P(Moduser, Adresser, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return i.param ? "EttPass" : "ToPass";
});

} // namespace
