// Chapters for audio files in ffmetadata form, and the replay-gain report.

#include "download/Lydmeta.h"
#include "support/Utskrift.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace vmt;

namespace {

const QStringList Eksport{";FFMETADATA1", "major_brand=M4A"};

TEST(MetaMedKapitler, EksempeletMedToKapitler) {
    const QStringList kap{"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Intro", "CHAPTER02=00:12:34.567",
                          "CHAPTER02NAME=Slutt"};
    EXPECT_EQ(MetaMedKapitler(Eksport, kap, 1800),
              (QStringList{";FFMETADATA1", "major_brand=M4A", "", "[CHAPTER]", "TIMEBASE=1/100", "START=0",
                           "END=75455", "title=Intro", "[CHAPTER]", "TIMEBASE=1/100", "START=75456",
                           "END=85456", "title=Slutt"}));
}

TEST(MetaMedKapitler, EttKapittelSlutterHundreSekunderEtterStart) {
    const QStringList kap{"CHAPTER01=01:00:05.25", "CHAPTER01NAME=Alene = æøå"};
    const QStringList l = MetaMedKapitler(Eksport, kap, 7200);
    EXPECT_EQ(l.mid(5), (QStringList{"START=360525", "END=370525", "title=Alene = æøå"}));
}

TEST(MetaMedKapitler, EttDesimalFarHundredelerFraNullene) {
    const QStringList kap{"CHAPTER01=00:01:02.5", "CHAPTER01NAME=A", "CHAPTER02=00:02:00.5",
                          "CHAPTER02NAME=B"};
    const QStringList l = MetaMedKapitler(Eksport, kap, 600);
    EXPECT_EQ(l[5], QStringLiteral("START=6250"));
    EXPECT_EQ(l[6], QStringLiteral("END=12049"));
}

TEST(MetaMedKapitler, StartlinjerIEksportenFarOgsaSlutt) {
    const QStringList eksport{";FFMETADATA1", "[CHAPTER]", "TIMEBASE=1/1000", "START=0", "title=Egen"};
    const QStringList kap{"CHAPTER01=00:00:10.000", "CHAPTER01NAME=Ny"};
    const QStringList l = MetaMedKapitler(eksport, kap, 60);
    // The export's own chapter ends where the bottom-up rule says: one before the next start.
    EXPECT_EQ(l.mid(3, 2), (QStringList{"START=0", "END=999"}));
    EXPECT_EQ(l.mid(l.size() - 3), (QStringList{"START=1000", "END=11000", "title=Ny"}));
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
    const QStringList l = MetaMedKapitler(eksport, {}, 60);
    EXPECT_EQ(l, (QStringList{";FFMETADATA1", "[CHAPTER]", "START=0", "END=-9223372036854775808", "[CHAPTER]",
                              "START=-9223372036854775808", "END=9223372036854775806", "[CHAPTER]",
                              "START=9223372036854775807", "END=5999", ""}));

    const QStringList kap{"CHAPTER01=00:00:10.000", "CHAPTER01NAME=Ny"};
    const QStringList l2 = MetaMedKapitler({";FFMETADATA1"}, kap, 9223372036854775807LL);
    EXPECT_EQ(l2.mid(l2.size() - 3), (QStringList{"START=1000", "END=11000", "title=Ny"}));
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
    const QStringList l = MetaMedKapitler(Eksport, kap, 7200);
    ASSERT_EQ(l.size(), 3 + 3000 * 5);
    for (int i = 0; i < 3000; ++i) {
        const qsizetype b = 3 + i * 5;
        EXPECT_EQ(l[b + 2], QStringLiteral("START=%1").arg(i * 200));
        EXPECT_EQ(l[b + 3], QStringLiteral("END=%1").arg(i + 1 < 3000 ? (i + 1) * 200 - 1 : i * 200 + 10000));
        EXPECT_EQ(l[b + 4], QStringLiteral("title=K%1").arg(i));
    }
}

TEST(MetaMedKapitler, UtenKapitlerRoresIkkeSisteLinje) {
    EXPECT_EQ(MetaMedKapitler(Eksport, {}, 60), (QStringList{";FFMETADATA1", "major_brand=M4A", ""}));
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

TEST(LesReplayGain, RapportUtenVerdierGirIngenting) {
    for (const QByteArray& rapport :
         {QByteArray(), QByteArray("Error opening input file x\n"), QByteArray("track_gain = +1.00 dB\n"),
          QByteArray("track_peak = 0.1\n")}) {
        const ReplayGainVerdier r = LesReplayGain(rapport);
        EXPECT_FALSE(r.funnet) << rapport.constData();
    }
}

} // namespace
