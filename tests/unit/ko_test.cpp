// The episode queue: names that sort in season order, and a series address
// from the command line saved episode by episode through the fake services.

#include "download/Ko.h"
#include "support/FalskTjener.h"
#include "support/TestVindu.h"
#include "support/Testmedier.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vmt;

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(Ko, EpisodeNavn) {
    KatalogSesong s1;
    s1.nummer = 1;
    const KatalogSesong uten;
    KatalogEpisode e;
    e.id = QStringLiteral("KOSE10000112");
    e.tittel = QStringLiteral("Første");
    e.nummer = 2;
    EXPECT_EQ(EpisodeNavn("Serien", s1, e, 1), "Serien - sesong 1, episode 02 - Første");
    EXPECT_EQ(EpisodeNavn("Serien", s1, e, 3), "Serien - sesong 1, episode 002 - Første");
    KatalogEpisode radio;
    radio.tittel = QStringLiteral("Morgen");
    radio.undertittel = QStringLiteral("Mandag 1/1");
    radio.dato = QStringLiteral("2024-01-01");
    EXPECT_EQ(EpisodeNavn("Morgen", uten, radio, 1), "Morgen - 2024-01-01 - Mandag 1_1");
    KatalogEpisode bareId;
    bareId.id = QStringLiteral("X1");
    EXPECT_EQ(EpisodeNavn("Serien", uten, bareId, 1), "Serien - X1");
}

namespace {
QString Feilmelding(const TestVindu& w) {
    return w.logg.join("\n");
}
} // namespace

// Three episodes and one that is no longer available: the first is made, the
// second fails (its manifest is gone) and the queue goes on, the third is
// already there and skipped; the run ends with status 1 and names the failure.
TEST(Ko, SerieFraKommandolinjen) {
    TestVindu forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    FalskTjener tjener({Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
                        QStringLiteral(KILDEMAPPE "/tests/fake/katalog")});
    ASSERT_TRUE(tjener.kjorer());
    tjener.brukSomEndepunkter();

    TestVindu w;
    const QString forste = w.ut + QStringLiteral("/Koserien - sesong 1, episode 01 - Første.mkv");
    const QString tredje = w.ut + QStringLiteral("/Koserien - sesong 1, episode 03 - Tredje.mkv");
    QFile finnes(tredje);
    ASSERT_TRUE(finnes.open(QIODevice::WriteOnly));
    finnes.write("fra før");
    finnes.close();

    const QString adresse =
        tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
    w.args = {adresse};
    w.settUrl(adresse);

    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    ASSERT_TRUE(QFile::exists(forste)) << QDir(w.ut).entryList().join(" ").toStdString();
    EXPECT_EQ(FfprobeStrommer(Ffprobe(forste), "video").size(), 1);
    EXPECT_TRUE(w.logg.contains(QStringLiteral("Feilet: Koserien - sesong 1, episode 02 - Andre")))
        << Feilmelding(w).toStdString();
    EXPECT_TRUE(
        w.loggHar(QStringLiteral("Episode 3 av 3: Koserien - sesong 1, episode 03 - Tredje finnes fra før")));
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen er ferdig: 1 lagret, 1 fantes fra før, 1 feilet")));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Fjerde")));
    QFile igjen(tredje);
    ASSERT_TRUE(igjen.open(QIODevice::ReadOnly));
    EXPECT_EQ(igjen.readAll(), QByteArray("fra før"));
    EXPECT_EQ(QDir(w.ut).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(w.urlTekst, QString());

    // Run again with the failed episode's file in place: nothing left to do, status 0.
    QFile::copy(forste, w.ut + QStringLiteral("/Koserien - sesong 1, episode 02 - Andre.mkv"));
    TestVindu igjenVindu;
    igjenVindu.ut = w.ut;
    igjenVindu.tilst.VideoDir = w.ut;
    igjenVindu.args = {adresse};
    igjenVindu.settUrl(adresse);
    EXPECT_EQ(igjenVindu.avsluttKode, 0) << Feilmelding(igjenVindu).toStdString();
    EXPECT_TRUE(igjenVindu.loggHar(QStringLiteral("0 lagret, 3 fantes fra før, 0 feilet")));
}
