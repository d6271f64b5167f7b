// The broadcaster's catalogue: series, seasons and podcasts read into seasons
// with episodes, through the fake services (world tests/fake/katalog).

#include "analysis/Katalog.h"
#include "support/FalskTjener.h"
#include "support/SammeKjoring.h"
#include "support/TestVisning.h"
#include "support/Utskrift.h"
#include "web/Endepunkter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

class Katalogtest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestVisning forApp;
        // A podcast of more episodes than a catalogue is read for, made here.
        stor = new QTemporaryDir;
        const QString mappe =
            stor->path() + QStringLiteral("/psapi.vmt.localhost/radio/catalog/podcast/storpodden");
        QDir().mkpath(mappe);
        QFile hode(mappe + QStringLiteral("/index.html"));
        ASSERT_TRUE(hode.open(QIODevice::WriteOnly));
        hode.write("{\"titles\":{\"title\":\"Storpodden\"}}");
        hode.close();
        QByteArray side = "{\"_embedded\":{\"episodes\":[";
        for (int i = 0; i < MaksEpisoder + 10; ++i)
            side += (i ? "," : "") + QByteArray("{\"episodeId\":\"l_00000000-0000-4000-8000-") +
                    QByteArray::number(i).rightJustified(12, '0') + "\"}";
        side += "]},\"_links\":{\"next\":{\"href\":\"/radio/catalog/podcast/storpodden/episodes?page=2\"}}}";
        QFile liste(mappe + QStringLiteral("/episodes?page=1&pageSize=20&sort=desc"));
        ASSERT_TRUE(liste.open(QIODevice::WriteOnly));
        liste.write(side);
        liste.close();
        // A podcast whose one episode is followed by a thousand pages of
        // nothing, each naming the next.
        const QString tom =
            stor->path() + QStringLiteral("/psapi.vmt.localhost/radio/catalog/podcast/tommepodden");
        QDir().mkpath(tom);
        Skriv(tom + QStringLiteral("/index.html"), "{\"titles\":{\"title\":\"Tommepodden\"}}");
        for (int n = 1; n <= AntallTommeSider + 1; ++n) {
            const QByteArray episoder =
                n == 1 ? "{\"episodeId\":\"l_00000000-0000-4000-8000-000000000001\"}" : "";
            Skriv(
                tom + QStringLiteral("/episodes?page=%1&pageSize=20&sort=desc").arg(n),
                "{\"_embedded\":{\"episodes\":[" + episoder +
                    "]},\"_links\":{\"next\":{\"href\":\"/radio/catalog/podcast/tommepodden/episodes?page=" +
                    QByteArray::number(n + 1) + "&pageSize=20&sort=desc\"}}}");
        }
        tjener = new FalskTjener({QStringLiteral(KILDEMAPPE "/tests/fake/katalog"), stor->path()});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
    }
    static void Skriv(const QString& fil, const QByteArray& innhold) {
        QFile f(fil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(innhold);
    }
    static constexpr int AntallTommeSider = 1000;

    static void TearDownTestSuite() {
        delete tjener;
        delete stor;
        tjener = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(tjener && tjener->kjorer());
        tjener->tomLogg();
    }
    static QString Adr(const char* vert, const char* sti) {
        return tjener->adresse(QString::fromLatin1(vert)) + QString::fromLatin1(sti);
    }
    static Katalog Les(TestVisning& w, const QString& adresse) {
        const KatalogAdresse a = TolkKatalogAdresse(adresse);
        EXPECT_NE(a.slag, KatalogSlag::Ingen) << adresse.toStdString();
        return LesKatalog(StegFra(w), a);
    }

    static FalskTjener* tjener;
    static QTemporaryDir* stor;
};
FalskTjener* Katalogtest::tjener = nullptr;
QTemporaryDir* Katalogtest::stor = nullptr;

} // namespace

TEST_F(Katalogtest, Adresser) {
    struct Sak {
        const char* vert;
        const char* sti;
        KatalogSlag slag;
        const char* navn;
        const char* sesong;
    } const saker[] = {
        {"tv.vmt.localhost", "/serie/kveldsserie", KatalogSlag::TvSerie, "kveldsserie", ""},
        {"tv.vmt.localhost", "/serie/kveldsserie/sesong/2", KatalogSlag::TvSesong, "kveldsserie", "2"},
        {"tv.vmtsuper.localhost", "/serie/barnas/sesong/1", KatalogSlag::TvSesong, "barnas", "1"},
        {"radio.vmt.localhost", "/serie/morgenradio", KatalogSlag::RadioSerie, "morgenradio", ""},
        {"radio.vmt.localhost", "/podkast/lyttepodden", KatalogSlag::Podkast, "lyttepodden", ""},
        // Episodes and programmes stay single programmes.
        {"tv.vmt.localhost", "/serie/dagsnytt/sesong/1/episode/3/DAGS24000103", KatalogSlag::Ingen, "", ""},
        {"tv.vmt.localhost", "/serie/dagsnytt/DAGS24000103", KatalogSlag::Ingen, "", ""},
        {"radio.vmt.localhost", "/serie/dagsradio/DAGR24000101", KatalogSlag::Ingen, "", ""},
        {"radio.vmt.localhost", "/podkast/p/l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b", KatalogSlag::Ingen, "",
         ""},
        {"tv.vmt.localhost", "/program/dagens-film", KatalogSlag::Ingen, "", ""},
        {"tv.vmt.localhost", "/serie/a%2F..", KatalogSlag::Ingen, "", ""},
        {"radio.vmt.localhost", "/program/x", KatalogSlag::Ingen, "", ""},
        {"www.svtplay.localhost", "/serie/x", KatalogSlag::Ingen, "", ""},
        // SVT Play: a series page and its season views, with the intake's "?type=embed".
        {"www.svtplay.localhost", "/fjallbacka", KatalogSlag::SvtSerie, "fjallbacka", ""},
        {"www.svtplay.localhost", "/fjallbacka/?type=embed", KatalogSlag::SvtSerie, "fjallbacka", ""},
        {"www.svtplay.localhost", "/fjallbacka?tab=sasong-2?type=embed", KatalogSlag::SvtSerie, "fjallbacka",
         "sasong-2"},
        {"www.svtplay.localhost", "/fjallbacka?tab=../x", KatalogSlag::Ingen, "", ""},
        {"www.svtplay.localhost", "/fjallbacka?start=auto", KatalogSlag::Ingen, "", ""},
        {"www.svtplay.localhost", "/video/jKO11/fjallbacka", KatalogSlag::Ingen, "", ""},
        {"www.svtplay.localhost", "/kanaler", KatalogSlag::Ingen, "", ""},
        {"www.svtplay.localhost", "/kanaler/svt1", KatalogSlag::Ingen, "", ""},
    };
    for (const Sak& s : saker) {
        const KatalogAdresse a = TolkKatalogAdresse(Adr(s.vert, s.sti));
        EXPECT_EQ(a.slag, s.slag) << s.sti;
        EXPECT_EQ(a.navn, QString::fromLatin1(s.navn)) << s.sti;
        EXPECT_EQ(a.sesong, QString::fromLatin1(s.sesong)) << s.sti;
    }
}

// Seasons from their own links (with and without a leading "/"), nested
// episodes with a next page that leads back to the first, instalments,
// unavailable episodes kept, an unsafe identifier kept but not playable.
TEST_F(Katalogtest, TvSerie) {
    TestVisning w;
    const Katalog k = Les(w, Adr("tv.vmt.localhost", "/serie/kveldsserie"));
    ASSERT_TRUE(k.ok) << w.logg.join("\n").toStdString();
    EXPECT_EQ(k.tittel, QStringLiteral("Kveldsserien"));
    ASSERT_EQ(k.sesonger.size(), 2);
    const KatalogSesong& s1 = k.sesonger[0];
    EXPECT_EQ(s1.nummer, 1);
    EXPECT_EQ(s1.tittel, QStringLiteral("Sesong 1"));
    ASSERT_EQ(s1.episoder.size(), 4);
    EXPECT_EQ(s1.episoder[0].id, QStringLiteral("KVEL10000112"));
    EXPECT_EQ(s1.episoder[0].undertittel, QStringLiteral("Første kveld"));
    EXPECT_EQ(s1.episoder[0].nummer, 1);
    EXPECT_EQ(s1.episoder[0].sekunder, 1745);
    EXPECT_EQ(s1.episoder[0].adresse, Adr("tv.vmt.localhost", "/program/KVEL10000112"));
    EXPECT_EQ(s1.episoder[1].sekunder, 1710);
    EXPECT_TRUE(s1.episoder[1].tilgjengelig);
    EXPECT_EQ(s1.episoder[2].id, QStringLiteral("KVEL10000312"));
    EXPECT_FALSE(s1.episoder[2].tilgjengelig);
    EXPECT_FALSE(s1.episoder[3].tilgjengelig); // "../../x" goes into no address
    EXPECT_TRUE(s1.episoder[3].adresse.isEmpty());
    EXPECT_TRUE(w.loggHar(QStringLiteral("er lest før"))) << w.logg.join("\n").toStdString();
    ASSERT_EQ(k.sesonger[1].episoder.size(), 1);
    EXPECT_EQ(k.sesonger[1].nummer, 2);
    EXPECT_EQ(k.sesonger[1].episoder[0].tittel, QStringLiteral("Del 1"));
    EXPECT_EQ(k.sesonger[1].episoder[0].sekunder, 1500);
    // Every catalogue request carries the programme API's media type.
    for (const QJsonObject& f : tjener->foresporsler())
        EXPECT_TRUE(FalskTjener::hode(f, QStringLiteral("Accept")).contains(QLatin1String("psapi+json")));
    EXPECT_EQ(tjener->foresporsler().size(), 4);
}

TEST_F(Katalogtest, TvSesong) {
    TestVisning w;
    const Katalog k = Les(w, Adr("tv.vmt.localhost", "/serie/kveldsserie/sesong/2"));
    ASSERT_TRUE(k.ok);
    EXPECT_EQ(k.tittel, QStringLiteral("Kveldsserien"));
    ASSERT_EQ(k.sesonger.size(), 1);
    EXPECT_EQ(k.sesonger[0].nummer, 2);
    EXPECT_EQ(k.antall(), 1);
}

// The series' title comes from the catalogue whatever the address: a season
// whose document names its series only by a link takes the series' document's
// title; a season named by a date has no number and keeps its title.
TEST_F(Katalogtest, TitlerFraKatalogen) {
    struct Sak {
        const char* vert;
        const char* sti;
        const char* tittel;
        int nummer;
        const char* sesongtittel;
    } const saker[] = {
        {"tv.vmt.localhost", "/serie/fjordlys", "Fjordlys", 1, "Sesong 1"},
        {"tv.vmt.localhost", "/serie/fjordlys/sesong/1", "Fjordlys", 1, "Sesong 1"},
        {"tv.vmt.localhost", "/serie/kveldsserie/sesong/2", "Kveldsserien", 2, "Sesong 2"},
        {"radio.vmt.localhost", "/serie/kveldsradio", "Kveldsradioen", 0, "November 2005"},
    };
    for (const Sak& sak : saker) {
        TestVisning w;
        const Katalog k = Les(w, Adr(sak.vert, sak.sti));
        ASSERT_TRUE(k.ok) << sak.sti;
        EXPECT_EQ(k.tittel, QString::fromUtf8(sak.tittel)) << sak.sti;
        ASSERT_EQ(k.sesonger.size(), 1) << sak.sti;
        EXPECT_EQ(k.sesonger[0].nummer, sak.nummer) << sak.sti;
        EXPECT_EQ(k.sesonger[0].tittel, QString::fromUtf8(sak.sesongtittel)) << sak.sti;
        EXPECT_TRUE(k.feil.isEmpty()) << sak.sti;
    }
}

// Radio: seasons in _links.seasons, pages followed through a relative link
// without "/", episodes ordered by date, oldest first.
TEST_F(Katalogtest, RadioSerie) {
    TestVisning w;
    const Katalog k = Les(w, Adr("radio.vmt.localhost", "/serie/morgenradio"));
    ASSERT_TRUE(k.ok);
    ASSERT_EQ(k.sesonger.size(), 1);
    const QList<KatalogEpisode>& e = k.sesonger[0].episoder;
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].undertittel, QStringLiteral("Mandag"));
    EXPECT_EQ(e[0].dato, QStringLiteral("2024-01-01"));
    EXPECT_EQ(e[0].sekunder, 3600);
    EXPECT_EQ(e[2].undertittel, QStringLiteral("Onsdag"));
    EXPECT_EQ(e[2].avspilling, QStringLiteral("/playback/metadata/program/MORG24000312"));
    EXPECT_EQ(e[2].adresse, Adr("radio.vmt.localhost", "/serie/morgenradio/MORG24000312"));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Feil")));
}

TEST_F(Katalogtest, Podkast) {
    TestVisning w;
    const Katalog k = Les(w, Adr("radio.vmt.localhost", "/podkast/lyttepodden"));
    ASSERT_TRUE(k.ok);
    ASSERT_EQ(k.antall(), 2);
    const QList<KatalogEpisode>& e = k.sesonger[0].episoder;
    EXPECT_EQ(e[0].tittel, QStringLiteral("Om ulv"));
    EXPECT_FALSE(e[0].tilgjengelig);
    EXPECT_TRUE(e[1].tilgjengelig);
    EXPECT_EQ(e[1].adresse,
              Adr("radio.vmt.localhost", "/podkast/lyttepodden/l_2b2b2b2b-0000-4000-8000-000000000002"));
}

// More than the bound: the reader stops there, says so and asks for no further page.
TEST_F(Katalogtest, Grense) {
    TestVisning w;
    const Katalog k = Les(w, Adr("radio.vmt.localhost", "/podkast/storpodden"));
    EXPECT_EQ(k.antall(), MaksEpisoder);
    EXPECT_TRUE(w.loggHar(QStringLiteral("flere enn 5000 episoder")));
    for (const QJsonObject& f : tjener->foresporsler())
        EXPECT_FALSE(f.value(QStringLiteral("path")).toString().contains(QLatin1String("page=2")));
}

// A series that is not there: the failure is logged, nothing read.
TEST_F(Katalogtest, Mangler) {
    TestVisning w;
    const Katalog k = Les(w, Adr("tv.vmt.localhost", "/serie/finnes-ikke"));
    EXPECT_FALSE(k.ok);
    EXPECT_TRUE(w.loggHar(QStringLiteral("Feil")));
}

// The seasons' first pages are under way at once; a next page still waits for
// the page that names it, and nothing more is asked for. Every answer takes
// 300 ms here.
TEST(KatalogSamtidig, SesongeneHentesSamtidig) {
    FalskTjener treg({QStringLiteral(KILDEMAPPE "/tests/fake/katalog")},
                     {QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(treg.kjorer());
    treg.brukSomEndepunkter();
    TestVisning w;
    const Katalog k =
        LesKatalog(StegFra(w), TolkKatalogAdresse(treg.adresse(QStringLiteral("tv.vmt.localhost")) +
                                                  QStringLiteral("/serie/kveldsserie")));
    EXPECT_EQ(k.antall(), 5) << w.logg.join("\n").toStdString();
    const QString sesong1 = QStringLiteral("psapi.vmt.localhost /tv/catalog/series/kveldsserie/seasons/1");
    EXPECT_LT(Spredning(treg, {sesong1, QStringLiteral(
                                            "psapi.vmt.localhost /tv/catalog/series/kveldsserie/seasons/2")}),
              0.25);
    EXPECT_GE(Ankomst(treg, sesong1 + QStringLiteral("?page=2")) - Ankomst(treg, sesong1), 0.29);
    EXPECT_EQ(treg.foresporsler().size(), 4);
}

// A list that keeps naming pages without episodes: a few in a row end the
// reading, quickly, and that is no failure.
TEST_F(Katalogtest, TommeSiderEnderLesingen) {
    TestVisning w;
    QElapsedTimer tid;
    tid.start();
    const Katalog k = Les(w, Adr("radio.vmt.localhost", "/podkast/tommepodden"));
    EXPECT_LT(tid.elapsed(), 5000);
    EXPECT_EQ(k.antall(), 1);
    EXPECT_TRUE(k.feil.isEmpty()) << k.feil.join("; ").toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Info: 3 sider på rad uten episoder")))
        << w.logg.join("\n").toStdString();
    // The podcast's document and its first page, then three empty pages.
    EXPECT_EQ(tjener->foresporsler().size(), 1 + 1 + MaksTommeSider);
}

// What the catalogue could not give is listed, each part named in the log:
// a page that answers 500, a season without its episodes, an offered episode
// without a usable identifier, the episodes past the bound. A catalogue read
// whole lists nothing.
TEST_F(Katalogtest, UlesteDelerNavngis) {
    const QString api = tjener->adresse(QStringLiteral("psapi.vmt.localhost"));
    struct Sak {
        const char* vert;
        const char* sti;
        int antall; // episodes read
        QStringList feil;
        QStringList logg;
    } const saker[] = {
        {"tv.vmt.localhost",
         "/serie/hullserie",
         1,
         {api + "/tv/catalog/series/hullserie/seasons/1?page=2",
          api + "/tv/catalog/series/hullserie/seasons/2"},
         {"Feil! Kunne ikke lese siden " + api + "/tv/catalog/series/hullserie/seasons/1?page=2",
          "Feil! Kunne ikke lese siden " + api + "/tv/catalog/series/hullserie/seasons/2"}},
        {"tv.vmt.localhost",
         "/serie/kveldsserie",
         5,
         {"episoden Episode 4 (episode 4)"},
         {"Feil! Episoden Episode 4 (episode 4) i episodelisten har ingen brukbar identifikator"}},
        {"radio.vmt.localhost",
         "/podkast/storpodden",
         MaksEpisoder,
         {"episodene etter de første 5000"},
         {"Feil! Katalogen har flere enn 5000 episoder"}},
        {"radio.vmt.localhost", "/serie/morgenradio", 3, {}, {}},
        {"radio.vmt.localhost", "/podkast/lyttepodden", 2, {}, {}},
        {"tv.vmt.localhost", "/serie/koserie", 4, {}, {}},
    };
    for (const Sak& sak : saker) {
        TestVisning w;
        const Katalog k = Les(w, Adr(sak.vert, sak.sti));
        EXPECT_TRUE(k.ok) << sak.sti;
        EXPECT_EQ(k.antall(), sak.antall) << sak.sti;
        EXPECT_EQ(k.feil, sak.feil) << sak.sti;
        for (const QString& linje : sak.logg)
            EXPECT_TRUE(w.loggHar(linje)) << sak.sti << ": " << linje.toStdString();
        if (sak.feil.isEmpty()) EXPECT_FALSE(w.loggHar(QStringLiteral("Feil"))) << sak.sti;
    }
}
