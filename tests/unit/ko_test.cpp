// The episode queue: names that sort in season order, and a series address
// from the command line saved episode by episode through the fake services.

#include "download/Ko.h"
#include "download/Nedlasting.h"
#include "support/FalskTjener.h"
#include "support/TestVindu.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vmt;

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

// The fake services of a queue (the catalogue, today's documents and the
// generated media) as the endpoints.
std::unique_ptr<FalskTjener> Kotjener() {
    auto tjener = std::make_unique<FalskTjener>(
        QStringList{Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
                    QStringLiteral(KILDEMAPPE "/tests/fake/katalog")});
    if (tjener->kjorer()) tjener->brukSomEndepunkter();
    return tjener;
}
} // namespace

// Three episodes and one that is no longer available: the first is made, the
// second fails (its manifest is gone) and the queue goes on, the third is
// already there and skipped; the run ends with status 1 and names the failure.
TEST(Ko, SerieFraKommandolinjen) {
    TestVindu forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    TestVindu w;
    const QString forste = w.ut + QStringLiteral("/Koserien - sesong 1, episode 01 - Første.mkv");
    const QString tredje = w.ut + QStringLiteral("/Koserien - sesong 1, episode 03 - Tredje.mkv");
    QFile finnes(tredje);
    ASSERT_TRUE(finnes.open(QIODevice::WriteOnly));
    finnes.write("fra før");
    finnes.close();

    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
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

namespace {
// Presses "Avbryt" as soon as the first episode begins, before its analysis.
class AvbrytendeVindu : public TestVindu {
  public:
    void LoggLinje(const QString& tekst, bool visLogg = false) override {
        TestVindu::LoggLinje(tekst, visLogg);
        if (tekst.startsWith(QLatin1String("Episode 1 av "))) AvbrytNedlasting(*this);
    }
    void visKoPlass(int episode, int antall) override {
        plasser << QStringLiteral("%1/%2").arg(episode).arg(antall);
    }
    QStringList plasser;
};
} // namespace

// "Avbryt" with no job running yet: the episode's analysis ends, its stream is
// not downloaded, no later episode starts, and the window is given back.
TEST(Ko, AvbrytForNedlastingen) {
    TestVindu forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    AvbrytendeVindu w;
    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
    w.args = {adresse};
    w.settUrl(adresse);

    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen ble stoppet; 3 av 3 episoder gjenstår")))
        << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen er ferdig: 0 lagret, 0 fantes fra før, 0 feilet")));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Starter nedlasting")));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Episode 2 av 3")));
    EXPECT_TRUE(QDir(w.ut).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(w.plasser, QStringList({QStringLiteral("1/3"), QStringLiteral("0/0")}));
    EXPECT_TRUE(w.timer1 && w.slippmal && w.urlErAktiv);
    EXPECT_FALSE(w.opptatt);
    EXPECT_TRUE(w.strommer.isEmpty());
}

namespace {
// Presses "Avbryt" half a second into the first podcast episode's download.
class PodkastAvbrytendeVindu : public TestVindu {
  public:
    void LoggLinje(const QString& tekst, bool visLogg = false) override {
        TestVindu::LoggLinje(tekst, visLogg);
        if (tekst == QLatin1String("Fant podcast .mp3, laster ned...") && !trykket) {
            trykket = true;
            QTimer::singleShot(500, [this] { AvbrytNedlasting(*this); });
        }
    }
    bool trykket = false;
};
} // namespace

// "Avbryt" while a podcast episode of the queue is arriving: the transfer
// stops and leaves nothing, no later episode starts, and the window is given
// back.
TEST(Ko, AvbrytUnderPodkastepisode) {
    TestVindu forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    PodkastAvbrytendeVindu w;
    const QString adresse =
        tjener->adresse(QStringLiteral("radio.vmt.localhost")) + QStringLiteral("/podkast/stopppodden");
    w.args = {adresse};
    QElapsedTimer tid;
    tid.start();
    w.settUrl(adresse);

    EXPECT_LT(tid.elapsed(), 60000); // not the whole 50 MB at 320 KB/s
    EXPECT_TRUE(w.trykket) << Feilmelding(w).toStdString();
    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Feil: Avbrutt"))) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen ble stoppet; 2 av 2 episoder gjenstår")))
        << Feilmelding(w).toStdString();
    EXPECT_FALSE(w.loggHar(QStringLiteral("Episode 2 av 2")));
    EXPECT_TRUE(QDir(w.ut).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(w.temp).entryList({QStringLiteral("*.mp3")}, QDir::Files).isEmpty());
    EXPECT_TRUE(w.timer1 && w.slippmal && w.urlErAktiv);
    EXPECT_FALSE(w.opptatt);
}
