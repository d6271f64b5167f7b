#include "app/Styring.h"
#include "platform/NavneLaas.h"
#include "support/TestVisning.h"
#include "web/Endepunkter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace vmt;

namespace {

class UrlInntak : public ::testing::Test {
  protected:
    void SetUp() override {
        qunsetenv("VMT_STRIMHENT_ENDEPUNKTER");
        lesEndepunkterPaNytt();
        v.kjorAnalyse = false;
    }
    TestVisning v;
};

struct Tilfelle {
    const char* inn;
    bool godtatt;
    const char* ut; // the address as accepted (repaired), when accepted
};

} // namespace

TEST_F(UrlInntak, GyldigUrlKjennerTjenesteneOgReparererSvt) {
    const Tilfelle tilfeller[] = {
        {"https://tv.vmt.no/serie/hjem/KOID1", true, nullptr},
        {"http://radio.vmt.no/program/x", true, nullptr},
        {"https://vmtsuper.no/serie/y", true, nullptr},
        {"https://vmt.no/", false, nullptr},              // the main domain needs a point in front
        {"https://TV.VMT.NO/serie/x", false, nullptr},    // markers are case-sensitive
        {"ftp://tv.vmt.no/serie/x", false, nullptr},      // scheme
        {"se https://tv.vmt.no/serie/x", false, nullptr}, // does not begin with the scheme
        {"https://www.svtplay.se/video/123/x", true, "https://www.svtplay.se/video/123/x?type=embed"},
        {"https://www.svtplay.se/video/1?start=auto", true,
         "https://www.svtplay.se/video/1?start=auto?type=embed"},
        {"https://www.svtplay.se/klipp/9?type=embed", true, nullptr},
        {"https://www.svtplay.se/x?a=1&type=embed", false, nullptr},
        {"https://www.svtflow.se/video/5", true, "https://www.svtflow.se/video/5?type=embed"},
        {"https://www.svtflow.se/klipp/5", false, nullptr},
        {"https://www.oppetarkiv.se/video/7", true, "https://www.oppetarkiv.se/video/7?type=embed"},
        {"https://www.oppetarkiv.se/klipp/7", true, "https://www.oppetarkiv.se/klipp/7?type=embed"},
        {"https://www.aftenposten.no/webtv/#!/video/1", true, nullptr},
        {"https://www.aftenposten.no/nyheter/1", false, nullptr},
        {"https://www.vgtv.no/video/1", true, nullptr},
        {"https://tv.vg.no/video/283615/slug", true, nullptr},
        {"https://tv.vg.no/", false, nullptr},
        {"https://www.svtplay.se/", false, nullptr},
        // A series and a season view: their episodes as a queue.
        {"https://www.svtplay.se/fjallbacka", true, "https://www.svtplay.se/fjallbacka?type=embed"},
        {"https://www.svtplay.se/fjallbacka?tab=sasong-2", true,
         "https://www.svtplay.se/fjallbacka?tab=sasong-2?type=embed"},
        {"https://www.svtplay.se/kategori", false, nullptr},
        {"https://www.svtplay.se/x%2F..", false, nullptr},
    };
    for (const Tilfelle& t : tilfeller) {
        QString url = QString::fromUtf8(t.inn);
        EXPECT_EQ(GyldigUrl(v, url), t.godtatt) << t.inn;
        EXPECT_EQ(url, QString::fromUtf8(t.ut ? t.ut : t.inn)) << t.inn;
    }
}

TEST_F(UrlInntak, SvtReparasjonLoggesMedDebug) {
    v.settValg(Valg::Debug, true);
    QString url = QStringLiteral("https://www.svtplay.se/video/42");
    ASSERT_TRUE(GyldigUrl(v, url));
    EXPECT_TRUE(v.logg.contains(QStringLiteral("Debug: Fikser SVT type=embed")));
}

TEST_F(UrlInntak, AdresseOverGrensenForNavnGodtasIkke) {
    const QString grunn = QStringLiteral("https://tv.vmt.no/serie/");
    QString passe = grunn + QString(NavneLaas::MaksNavnLengde - grunn.size(), QLatin1Char('a'));
    QString forLang = passe + QLatin1Char('a');
    EXPECT_TRUE(GyldigUrl(v, passe));
    EXPECT_FALSE(GyldigUrl(v, forLang));
}

TEST_F(UrlInntak, EnAnnenProsessSomHolderAdressenStengerTilDenSlipper) {
    QString url = QStringLiteral("https://tv.vmt.no/serie/laast-%1").arg(QCoreApplication::applicationPid());
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-F"), NavneLaas::filFor(url),
                                           QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    QThread::msleep(300);

    QString forsok = url;
    EXPECT_FALSE(GyldigUrl(v, forsok));
    EXPECT_FALSE(GyldigUrl(v, forsok)); // refused on every try while held

    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(GyldigUrl(v, forsok));

    // Now this copy holds it: a second holder cannot take it.
    QProcess annen;
    annen.start(QStringLiteral("flock"),
                {QStringLiteral("-n"), NavneLaas::filFor(url), QStringLiteral("true")});
    ASSERT_TRUE(annen.waitForFinished());
    EXPECT_NE(annen.exitCode(), 0);
}

TEST_F(UrlInntak, UtklippstavlenVinnerOverArgumentet) {
    v.args = {QStringLiteral("https://tv.vmt.no/serie/argument")};
    UrlTimerTilstand t;
    taUtklipp(v, QStringLiteral("https://tv.vmt.no/serie/utklipp"), t);
    EXPECT_EQ(v.url(), QStringLiteral("https://tv.vmt.no/serie/utklipp"));
}

TEST_F(UrlInntak, ArgumentetProvesNarUtklippstavlenIkkeGirNoeBrukbart) {
    const QString arg = QStringLiteral("https://tv.vmt.no/serie/argument");
    for (const std::optional<QString>& utklipp : {std::optional<QString>(), std::optional<QString>(QString()),
                                                  std::optional<QString>(QStringLiteral("hei"))}) {
        TestVisning w;
        w.kjorAnalyse = false;
        w.args = {arg};
        UrlTimerTilstand t;
        taUtklipp(w, utklipp, t);
        EXPECT_EQ(w.url(), arg);
        w.styring().inntak().navnMutex().reset();
    }
}

TEST_F(UrlInntak, ArgumentetTasBareEnGang) {
    const QString arg = QStringLiteral("https://tv.vmt.no/serie/en-gang");
    v.args = {arg};
    UrlTimerTilstand t;
    taUtklipp(v, std::nullopt, t);
    ASSERT_EQ(v.url(), arg);
    // The analysis failed and emptied the field; later ticks leave it empty.
    v.styring().inntak().sisteUrl() = arg;
    v.settUrl(QString());
    taUtklipp(v, std::nullopt, t);
    taUtklipp(v, QStringLiteral("noe annet"), t);
    EXPECT_TRUE(v.url().isEmpty());
}

TEST_F(UrlInntak, SammeAdresseSomSistAnalysertTasIkkeIgjen) {
    const QString adresse = QStringLiteral("https://tv.vmt.no/serie/sist");
    v.args = {QStringLiteral("https://tv.vmt.no/serie/argument")};
    v.styring().inntak().sisteUrl() = adresse;
    UrlTimerTilstand t;
    taUtklipp(v, adresse, t);
    EXPECT_TRUE(v.url().isEmpty()); // neither the clipboard nor the argument
    // The same address dropped on the window is taken.
    taSlipp(v, adresse);
    EXPECT_EQ(v.url(), adresse);
}

TEST_F(UrlInntak, ReparertArgumentFolgerSvtRegelen) {
    EXPECT_EQ(ReparertArgument(QStringLiteral("https://www.svtplay.se/video/1")),
              QStringLiteral("https://www.svtplay.se/video/1?type=embed"));
    EXPECT_EQ(ReparertArgument(QStringLiteral("https://tv.vmt.no/x")), QStringLiteral("https://tv.vmt.no/x"));
}

// A copy that waited for an address takes its lock just after the holder
// saved the programme: it says so and does not download it again.
TEST_F(UrlInntak, AdresseSomEnAnnenKopiNettoppLagretLastesIkkeNedIgjen) {
    const QString url =
        QStringLiteral("https://tv.vmt.no/serie/lagret-%1").arg(QCoreApplication::applicationPid());
    const QString fil = v.ut + QStringLiteral("/Lagret.mkv");
    QFile f(fil);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mkv");
    f.close();

    // The first copy holds the address, saves the file and lets go.
    TestVisning forste;
    forste.kjorAnalyse = false;
    QString a = url;
    ASSERT_TRUE(GyldigUrl(forste, a));
    forste.styring().inntak().navnMutex()->skrivFerdig(fil);
    forste.styring().inntak().navnMutex().reset();

    // The second, started with the address as its argument, ends with status 0.
    v.args = {url};
    UrlTimerTilstand tilstand;
    taUtklipp(v, std::nullopt, tilstand);
    EXPECT_EQ(v.urlTekst, QString());
    EXPECT_EQ(v.analyser, 0);
    EXPECT_TRUE(
        v.loggHar(QStringLiteral("Info: En annen kopi av programmet har nettopp lagret denne adressen som ") +
                  fil + QStringLiteral(", laster ikke ned på nytt.")));
    EXPECT_EQ(v.avsluttKode, 0);
    // Said once: the next ticks leave it alone.
    taUtklipp(v, std::nullopt, tilstand);
    EXPECT_EQ(v.logg.size(), 1);

    // Without the file, or long after, the address is taken as usual.
    TestVisning tredje;
    tredje.kjorAnalyse = false;
    QFile::remove(fil);
    QString b = url;
    EXPECT_TRUE(GyldigUrl(tredje, b));
    EXPECT_TRUE(tredje.logg.isEmpty());
}
