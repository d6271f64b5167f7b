// The download list's rows and its history file.

#include "app/Nedlastingsliste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

TEST(Nedlastingsliste, SammeAdresseKanLeggesTilIgjen) {
    Nedlastingsliste l;
    QList<int> endringer;
    l.vedEndring = [&](int i) { endringer << i; };
    const int a = l.leggTil(QStringLiteral("https://tv.vmt.no/program/A"));
    const int b = l.leggTil(QStringLiteral("https://tv.vmt.no/program/A"));
    EXPECT_NE(a, b);
    ASSERT_EQ(l.rader().size(), 2);
    EXPECT_EQ(l.rader()[0].tilstand, Radtilstand::Venter);
    l.settTilstand(b, Radtilstand::LasterNed);
    l.settProsent(b, 42);
    l.settTilstand(b, Radtilstand::LasterNed); // no change, no call
    EXPECT_EQ(endringer, (QList<int>{-1, -1, 1, 1}));
    EXPECT_EQ(l.rad(b)->prosent, 42);
    // An ended row keeps no share of a job but the full one.
    l.settTilstand(b, Radtilstand::Feilet);
    EXPECT_EQ(l.rad(b)->prosent, -1);
    EXPECT_TRUE(l.fjern(a));
    EXPECT_FALSE(l.fjern(a));
    EXPECT_EQ(l.rader().size(), 1);
    EXPECT_EQ(l.rad(a), nullptr);
}

TEST(Nedlastingsliste, TilstandeneHarNorskeNavn) {
    const std::pair<Radtilstand, const char*> tabell[] = {
        {Radtilstand::Venter, "venter"},        {Radtilstand::Analyserer, "analyserer"},
        {Radtilstand::LasterNed, "laster ned"}, {Radtilstand::Ferdig, "ferdig"},
        {Radtilstand::Feilet, "feilet"},        {Radtilstand::Avbrutt, "avbrutt"}};
    for (auto [t, tekst] : tabell)
        EXPECT_EQ(TilstandTekst(t), QString::fromUtf8(tekst));
}

// Finished rows survive a restart, in order, with title and file; rows still
// running do not; a broken file reads as empty and is not overwritten by the read.
TEST(Nedlastingsliste, HistorikkenOverleverOmstart) {
    QTemporaryDir d;
    const QString fil = d.path() + QStringLiteral("/under/nedlastinger.json");
    {
        Nedlastingsliste l;
        const int a = l.leggTil(QStringLiteral("https://tv.vmt.no/program/A"));
        l.settTittel(a, QStringLiteral("Æ ø å"));
        l.settFil(a, QStringLiteral("/ut/Æ ø å.mkv"));
        l.settTilstand(a, Radtilstand::Ferdig);
        const int b = l.leggTil(QStringLiteral("https://tv.vmt.no/program/B"));
        l.settTilstand(b, Radtilstand::LasterNed);
        const int c = l.leggTil(QStringLiteral("https://tv.vmt.no/program/C"));
        l.settTilstand(c, Radtilstand::Avbrutt);
        ASSERT_TRUE(l.lagre(fil));
    }
    Nedlastingsliste l;
    const int ny = l.leggTil(QStringLiteral("https://tv.vmt.no/program/D"));
    ASSERT_TRUE(l.les(fil));
    ASSERT_EQ(l.rader().size(), 3);
    EXPECT_EQ(l.rader()[0].adresse, QStringLiteral("https://tv.vmt.no/program/A"));
    EXPECT_EQ(l.rader()[0].tittel, QStringLiteral("Æ ø å"));
    EXPECT_EQ(l.rader()[0].fil, QStringLiteral("/ut/Æ ø å.mkv"));
    EXPECT_EQ(l.rader()[0].tilstand, Radtilstand::Ferdig);
    EXPECT_EQ(l.rader()[1].tilstand, Radtilstand::Avbrutt);
    EXPECT_EQ(l.rader()[2].id, ny);
    // Ids stay unique across what was read and what was added.
    EXPECT_NE(l.rader()[0].id, ny);
    EXPECT_NE(l.rader()[1].id, ny);

    // A history cut off in the middle, then one that is no JSON: each is
    // kept aside whole under a name of its own, and the next save does not
    // replace it.
    QFile helt(fil);
    ASSERT_TRUE(helt.open(QIODevice::ReadOnly));
    const QByteArray kuttet = helt.readAll().chopped(20);
    helt.close();
    const QList<QByteArray> innhold{kuttet, QByteArray("{ikke json")};
    for (int i = 0; i < innhold.size(); ++i) {
        QFile f(fil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(innhold[i]);
        f.close();
        Nedlastingsliste tom;
        QString tilSide;
        EXPECT_FALSE(tom.les(fil, &tilSide));
        EXPECT_TRUE(tom.rader().isEmpty());
        EXPECT_EQ(tilSide, fil + (i == 0 ? ".bad" : ".bad2"));
        tom.settTilstand(tom.leggTil(QStringLiteral("https://tv.vmt.no/program/ny")), Radtilstand::Ferdig);
        ASSERT_TRUE(tom.lagre(fil));
        QFile b(tilSide);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), innhold[i]);
    }
}

TEST(Nedlastingsliste, HistorikkenHolderDeNyeste) {
    QTemporaryDir d;
    const QString fil = d.path() + QStringLiteral("/n.json");
    Nedlastingsliste l;
    for (int i = 0; i < Nedlastingsliste::MaksHistorikk + 5; ++i)
        l.settTilstand(l.leggTil(QStringLiteral("https://tv.vmt.no/program/%1").arg(i)), Radtilstand::Ferdig);
    ASSERT_TRUE(l.lagre(fil));
    Nedlastingsliste lest;
    ASSERT_TRUE(lest.les(fil));
    ASSERT_EQ(lest.rader().size(), Nedlastingsliste::MaksHistorikk);
    EXPECT_EQ(lest.rader()[0].adresse, QStringLiteral("https://tv.vmt.no/program/5"));
}

} // namespace
