// Chapters for audio files in ffmetadata form, and the replay-gain report.

#include "download/Jobb.h"
#include "download/Lydmeta.h"
#include "support/Programkjoring.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

using namespace vmt;

namespace {

const QStringList Eksport{";FFMETADATA1", "major_brand=M4A"};

// The last chapter ends with the sound (30 minutes here), not 100 s after its start.
TEST(MetaMedKapitler, EksempeletMedToKapitler) {
    const QStringList kap{"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Intro", "CHAPTER02=00:12:34.567",
                          "CHAPTER02NAME=Slutt"};
    EXPECT_EQ(MetaMedKapitler(Eksport, kap, 1800000),
              (QStringList{";FFMETADATA1", "major_brand=M4A", "", "[CHAPTER]", "TIMEBASE=1/100", "START=0",
                           "END=75455", "title=Intro", "[CHAPTER]", "TIMEBASE=1/100", "START=75456",
                           "END=179999", "title=Slutt"}));
}

TEST(MetaMedKapitler, EttKapittelSlutterMedLyden) {
    const QStringList kap{"CHAPTER01=01:00:05.25", "CHAPTER01NAME=Alene = æøå"};
    const QStringList l = MetaMedKapitler(Eksport, kap, 7200000);
    EXPECT_EQ(l.mid(5), (QStringList{"START=360525", "END=719999", "title=Alene = æøå"}));
}

// 6 s of sound with chapters at 3 s and past its end: the one past the end is
// left out, and no chapter runs past the sound (a chapter track as long as
// the last END makes an M4A seem that long). A length not known lets the
// last chapter end a hundredth after its start.
TEST(MetaMedKapitler, IngenKapittelGarForbiLydensSlutt) {
    const QStringList kap{"CHAPTER01=00:00:00.000",  "CHAPTER01NAME=Start",    "CHAPTER02=00:00:03.000",
                          "CHAPTER02NAME=Tre",       "CHAPTER03=00:00:08.000", "CHAPTER03NAME=Etter",
                          "CHAPTER04=-00:00:01.000", "CHAPTER04NAME=Før"};
    QStringList utelatt;
    const QStringList l = MetaMedKapitler(Eksport, kap, 6037, &utelatt);
    EXPECT_EQ(l.mid(3), (QStringList{"[CHAPTER]", "TIMEBASE=1/100", "START=0", "END=299", "title=Start",
                                     "[CHAPTER]", "TIMEBASE=1/100", "START=300", "END=602", "title=Tre"}));
    EXPECT_EQ(utelatt.size(), 2);
    EXPECT_TRUE(utelatt.value(0).startsWith("Info: Kapittel 3 (Etter) ved 00:00:08.000 ligger utenfor"))
        << utelatt.value(0).toStdString();

    const QStringList ukjent = MetaMedKapitler(Eksport, kap.mid(0, 4), 0);
    EXPECT_EQ(ukjent.mid(ukjent.size() - 3), (QStringList{"START=300", "END=301", "title=Tre"}));

    // A chapter in the sound's last hundredth ends where it starts, not before.
    const QStringList sist{"CHAPTER01=00:00:06.001", "CHAPTER01NAME=Sist"};
    EXPECT_EQ(MetaMedKapitler(Eksport, sist, 6005).mid(5),
              (QStringList{"START=600", "END=600", "title=Sist"}));
}

// Hours past a day and chapter numbers past 99 are read where they stand,
// not at fixed places.
TEST(MetaMedKapitler, TimerOverEttDognOgMangeKapitler) {
    QStringList kap{"CHAPTER01=25:00:08.500", "CHAPTER01NAME=Døgn"};
    for (int i = 2; i <= 100; ++i)
        kap << QStringLiteral("CHAPTER%1=100:%2:%3.000")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i / 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
            << QStringLiteral("CHAPTER%1NAME=K").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList l = MetaMedKapitler(Eksport, kap, qint64(101) * 3600000);
    EXPECT_EQ(l[5], QStringLiteral("START=9000850"));
    EXPECT_EQ(l[l.size() - 3], QStringLiteral("START=36010000")); // chapter 100: 100 h 1 min 40 s
    EXPECT_EQ(l[l.size() - 1], QStringLiteral("title=K"));
}

TEST(MetaMedKapitler, EttDesimalFarHundredelerFraNullene) {
    const QStringList kap{"CHAPTER01=00:01:02.5", "CHAPTER01NAME=A", "CHAPTER02=00:02:00.5",
                          "CHAPTER02NAME=B"};
    const QStringList l = MetaMedKapitler(Eksport, kap, 600000);
    EXPECT_EQ(l[5], QStringLiteral("START=6250"));
    EXPECT_EQ(l[6], QStringLiteral("END=12049"));
}

TEST(MetaMedKapitler, StartlinjerIEksportenFarOgsaSlutt) {
    const QStringList eksport{";FFMETADATA1", "[CHAPTER]", "TIMEBASE=1/1000", "START=0", "title=Egen"};
    const QStringList kap{"CHAPTER01=00:00:10.000", "CHAPTER01NAME=Ny"};
    const QStringList l = MetaMedKapitler(eksport, kap, 60000);
    // The export's own chapter ends where the bottom-up rule says: one before the next start.
    EXPECT_EQ(l.mid(3, 2), (QStringList{"START=0", "END=999"}));
    EXPECT_EQ(l.mid(l.size() - 3), (QStringList{"START=1000", "END=5999", "title=Ny"}));
}

TEST(MetaMedKapitler, TallUtenforOmradetGirIkkeOverflyt) {
    // Numbers from ffmpeg's export at the ends of the 64-bit range: the
    // arithmetic stops at the range's ends instead of wrapping round.
    const QStringList eksport{";FFMETADATA1",
                              "[CHAPTER]",
                              "START=0",
                              "[CHAPTER]",
                              "START=-9223372036854775808",
                              "[CHAPTER]",
                              "START=9223372036854775807"};
    const QStringList l = MetaMedKapitler(eksport, {}, 60000);
    EXPECT_EQ(l, (QStringList{";FFMETADATA1", "[CHAPTER]", "START=0", "END=-9223372036854775808", "[CHAPTER]",
                              "START=-9223372036854775808", "END=9223372036854775806", "[CHAPTER]",
                              "START=9223372036854775807", "END=5999", ""}));

    const QStringList kap{"CHAPTER01=00:00:10.000", "CHAPTER01NAME=Ny"};
    const QStringList l2 = MetaMedKapitler({";FFMETADATA1"}, kap, 9223372036854775807LL);
    EXPECT_EQ(l2.mid(l2.size() - 3), (QStringList{"START=1000", "END=922337203685477579", "title=Ny"}));
}

TEST(MetaMedKapitler, MangeKapitlerIRekkefolge) {
    QStringList kap;
    for (int i = 0; i < 3000; ++i) {
        const int s = i * 2;
        kap << QStringLiteral("CHAPTER01=%1:%2:%3.000")
                   .arg(s / 3600, 2, 10, QLatin1Char('0'))
                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(s % 60, 2, 10, QLatin1Char('0'))
            << QStringLiteral("CHAPTER01NAME=K%1").arg(i);
    }
    const QStringList l = MetaMedKapitler(Eksport, kap, 7200000);
    ASSERT_EQ(l.size(), 3 + 3000 * 5);
    for (int i = 0; i < 3000; ++i) {
        const qsizetype b = 3 + i * 5;
        EXPECT_EQ(l[b + 2], QStringLiteral("START=%1").arg(i * 200));
        EXPECT_EQ(l[b + 3], QStringLiteral("END=%1").arg(i + 1 < 3000 ? (i + 1) * 200 - 1 : 719999));
        EXPECT_EQ(l[b + 4], QStringLiteral("title=K%1").arg(i));
    }
}

TEST(MetaMedKapitler, UtenKapitlerRoresIkkeSisteLinje) {
    EXPECT_EQ(MetaMedKapitler(Eksport, {}, 60000), (QStringList{";FFMETADATA1", "major_brand=M4A", ""}));
}

// End to end with ffmpeg: 6 s of sound with a chapter at 3 s and one past
// the end. The M4A keeps the length of its sound, and its chapters end there.
TEST(KapittelKonvertering, M4aFarLengdenFraLyden) {
    TestVisning v;
    ASSERT_FALSE(v.ffmpeg.isEmpty());
    const QString lyd = v.temp + QStringLiteral("/lyd.m4a");
    const QString ut = v.temp + QStringLiteral("/ut.m4a");
    const auto ffmpeg = [&v](const QStringList& a) {
        QProcess p;
        p.start(v.ffmpeg, QStringList{"-v", "error", "-y"} + a);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "aac", lyd}));
    Jobb& j = v.jobb();
    j.program.KapFilnavn = v.temp + QStringLiteral("/kapitler.txt");
    ASSERT_TRUE(SkrivLinjerUtf8(j.program.KapFilnavn,
                                {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Start", "CHAPTER02=00:00:03.000",
                                 "CHAPTER02NAME=Tre", "CHAPTER03=00:00:08.000", "CHAPTER03NAME=Etter"}));
    j.program.Sekunder = 120; // the page's length says nothing of the sound
    KapittelKonvertering(j, lyd);
    ASSERT_FALSE(j.MetaFilnavn.isEmpty());
    EXPECT_TRUE(v.loggHar("Info: Kapittel 3 (Etter) ved 00:00:08.000 ligger utenfor programmet"))
        << v.logg.join('\n').toStdString();
    ASSERT_TRUE(ffmpeg({"-i", lyd, "-f", "ffmetadata", "-i", j.MetaFilnavn, "-map", "0", "-map_metadata", "1",
                        "-map_chapters", "1", "-c", "copy", ut}));

    const QJsonObject info = Ffprobe(ut);
    const double lengde = info.value("format").toObject().value("duration").toString().toDouble();
    EXPECT_GT(lengde, 5.9);
    EXPECT_LT(lengde, 6.2);
    const QJsonArray kapitler = info.value("chapters").toArray();
    ASSERT_EQ(kapitler.size(), 2);
    EXPECT_DOUBLE_EQ(kapitler[1].toObject().value("start_time").toString().toDouble(), 3.0);
    EXPECT_LE(kapitler[1].toObject().value("end_time").toString().toDouble(), lengde);
}

// A video file's chapters in its own pass: ffprobe sees the same chapters
// (start, end, title) as in the same file given the chapter file by
// mkvpropedit, for chapters out of order, at the same time, past the end,
// with milliseconds, and with ffmetadata's special characters in the titles.
// A chapter file that cannot be read so gives nothing (mkvpropedit then adds it).
TEST(VideoKapittelMeta, SammeKapitlerSomMkvpropedit) {
    TestVisning v;
    ASSERT_FALSE(v.ffmpeg.isEmpty());
    ASSERT_FALSE(v.mkvpropedit.isEmpty());
    const QString kilde = v.temp + QStringLiteral("/kilde.mkv");
    ASSERT_TRUE(KjorVerktoy(v.ffmpeg,
                            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=6:s=64x48:r=10", "-f",
                             "lavfi", "-i", "sine=d=6", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", kilde}));
    const auto kapitler = [](const QString& fil) {
        QStringList ut;
        for (const QJsonValue& k : Ffprobe(fil).value("chapters").toArray()) {
            const QJsonObject o = k.toObject();
            ut << o.value("start_time").toString() + QLatin1Char(' ') + o.value("end_time").toString() +
                      QLatin1Char(' ') + o.value("tags").toObject().value("title").toString();
        }
        return ut;
    };
    const double lengde = Ffprobe(kilde).value("format").toObject().value("duration").toString().toDouble();
    struct Tilfelle {
        const char* navn;
        QStringList linjer;
    };
    const Tilfelle tilfeller[] = {
        {"to",
         {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Intro", "CHAPTER02=00:00:02.500", "CHAPTER02NAME=Slutt"}},
        {"millisekunder og tegn",
         {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=A=b; c #d \\e", "CHAPTER02=00:00:01.234",
          "CHAPTER02NAME=Ærlig talt", "CHAPTER03=00:00:04.567", "CHAPTER03NAME=Tre"}},
        {"ute av orden",
         {"CHAPTER01=00:00:03.000", "CHAPTER01NAME=Tre", "CHAPTER02=00:00:01.000", "CHAPTER02NAME=En",
          "CHAPTER03=00:00:05.000", "CHAPTER03NAME=Fem"}},
        {"tilbake i tiden",
         {"CHAPTER01=00:00:02.000", "CHAPTER01NAME=To", "CHAPTER02=00:00:05.000", "CHAPTER02NAME=Fem",
          "CHAPTER03=00:00:03.000", "CHAPTER03NAME=Tre"}},
        {"samme start",
         {"CHAPTER01=00:00:01.000", "CHAPTER01NAME=A", "CHAPTER02=00:00:01.000", "CHAPTER02NAME=B"}},
        {"etter slutten",
         {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Start", "CHAPTER02=00:00:09.000", "CHAPTER02NAME=Etter"}},
    };
    for (const Tilfelle& t : tilfeller) {
        const QString kap = v.temp + QStringLiteral("/kap.txt");
        ASSERT_TRUE(SkrivLinjerUtf8(kap, t.linjer));
        const QString mkv = v.temp + QStringLiteral("/mkvpropedit.mkv");
        QFile::remove(mkv);
        ASSERT_TRUE(QFile::copy(kilde, mkv));
        ASSERT_TRUE(KjorVerktoy(v.mkvpropedit, {mkv, "-c", kap})) << t.navn;

        const QStringList meta = VideoKapittelMeta(LesLinjerUtf8(kap), qint64(lengde * 1000));
        ASSERT_FALSE(meta.isEmpty()) << t.navn;
        const QString metafil = v.temp + QStringLiteral("/meta.txt");
        QFile f(metafil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(meta.join('\n').toUtf8() + '\n');
        f.close();
        const QString pass = v.temp + QStringLiteral("/pass.mkv");
        ASSERT_TRUE(KjorVerktoy(v.ffmpeg, {"-v", "error", "-y", "-i", kilde, "-f", "ffmetadata", "-i",
                                           metafil, "-map_chapters", "1", "-c", "copy", pass}))
            << t.navn;
        EXPECT_EQ(kapitler(pass), kapitler(mkv)) << t.navn;
        EXPECT_FALSE(kapitler(mkv).isEmpty()) << t.navn;
    }
    // Nothing where a time or a name cannot be read.
    for (const QStringList& linjer :
         {QStringList{}, QStringList{"CHAPTER01=00:00:00.000"}, QStringList{"CHAPTER01=x", "CHAPTER01NAME=A"},
          QStringList{"CHAPTER01=00:00:01.000", "CHAPTER01=B"},
          QStringList{"CHAPTER01=-00:00:01.000", "CHAPTER01NAME=A"}})
        EXPECT_TRUE(VideoKapittelMeta(linjer, 6000).isEmpty()) << linjer.join('|').toStdString();
}

TEST(LesReplayGain, VerdieneMedEnhet) {
    const QByteArray rapport = "Input #0, mp3\n  Stream #0:0: Audio: mp3\n"
                               "[Parsed_replaygain_0 @ 0x5600] track_gain = -4.51 dB\r\n"
                               "[Parsed_replaygain_0 @ 0x5600] track_peak = 0.977203\n";
    const ReplayGainVerdier r = LesReplayGain(rapport);
    EXPECT_TRUE(r.funnet);
    EXPECT_EQ(r.gain, QStringLiteral("-4.51 dB"));
    EXPECT_EQ(r.peak, QStringLiteral("0.977203"));
}

// The measurement writes nothing to watch: its bar follows ffmpeg's progress
// file, the last "out_time_us=" of the sound's length, and is given back to
// the step before it once done, with no progress file left.
TEST(ReplayGainMaling, FremdriftFraFfmpegsFremdriftsfil) {
    EXPECT_DOUBLE_EQ(MaltTid("out_time_us=1500000\nprogress=continue\nout_time_us=3000000\n"), 3.0);
    for (const QByteArray& tom :
         {QByteArray(), QByteArray("out_time_us=N/A\n"), QByteArray("out_time_us=-5\n"),
          QByteArray("out_time_us=99999999999999999999999\n")})
        EXPECT_EQ(MaltTid(tom), 0.0) << tom.constData();

    TestVisning v;
    ASSERT_FALSE(v.ffmpeg.isEmpty());
    const QString lyd = v.temp + QStringLiteral("/lyd.m4a");
    QProcess p;
    p.start(v.ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "aac", lyd});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    Jobb& j = v.jobb();
    j.program.Sekunder = 6;
    j.settFremdriftMax(7);
    j.settFremdriftHint(QStringLiteral("Forventet filstørrelse ca. 7 MB"));
    QStringList hint;
    QList<int> pos;
    j.vedFremdrift = [&](const Fremdrift& f) {
        hint << f.hint;
        pos << f.posisjon;
    };
    const ReplayGainVerdier rg = ReplayGainMaling(j, lyd);
    EXPECT_TRUE(rg.funnet) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("Beregner Replay Gain")));
    EXPECT_EQ(j.fremdrift.hint, QStringLiteral("Forventet filstørrelse ca. 7 MB"));
    EXPECT_EQ(j.fremdrift.maks, 7);
    EXPECT_TRUE(j.malingFremdrift.isEmpty());
    EXPECT_TRUE(QDir(v.temp).entryList({"*replay-fremdrift*"}).isEmpty());

    // A tick while it runs: the bar at the share of the sound measured.
    QFile f(v.temp + "/fremdrift.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("out_time_us=1000000\nprogress=continue\nout_time_us=3000000\nprogress=continue\n");
    f.close();
    j.malingFremdrift = f.fileName();
    j.malingSek = 6;
    j.tikk();
    EXPECT_EQ(j.fremdrift.maks, 100);
    EXPECT_EQ(j.fremdrift.posisjon, 50);
    j.malingFremdrift.clear();
}

TEST(LesReplayGain, RapportUtenVerdierGirIngenting) {
    for (const QByteArray& rapport :
         {QByteArray(), QByteArray("Error opening input file x\n"), QByteArray("track_gain = +1.00 dB\n"),
          QByteArray("track_peak = 0.1\n")}) {
        const ReplayGainVerdier r = LesReplayGain(rapport);
        EXPECT_FALSE(r.funnet) << rapport.constData();
    }
}

} // namespace
