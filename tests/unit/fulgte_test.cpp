// The followed series and the record of saved episodes, as files under the
// data folder: kept between runs, each series once, and nothing lost when a
// file cannot be read.
#include "download/Fulgte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace vmt;

namespace {

void skriv(const QString& fil, const QByteArray& innhold) {
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QFile f(fil);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(innhold);
}

QByteArray les(const QString& fil) {
    QFile f(fil);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Fulgte, SerierFolgesEnGang) {
    QTemporaryDir tmp;
    const QString fil = tmp.path() + QStringLiteral("/ny/mappe/fulgte.json");
    QString feil;
    EXPECT_TRUE(LesFulgte(fil, &feil).isEmpty());
    EXPECT_TRUE(feil.isEmpty());
    ASSERT_TRUE(Folg(fil, {QStringLiteral("https://tv.vmt.no/serie/a"), QStringLiteral("A")}, &feil))
        << feil.toStdString();
    ASSERT_TRUE(Folg(fil, {QStringLiteral("https://radio.vmt.no/podkast/b"), QStringLiteral("B")}));
    ASSERT_TRUE(Folg(fil, {QStringLiteral("https://tv.vmt.no/serie/a"), QStringLiteral("A ny")}));
    const QList<FulgtSerie> s = LesFulgte(fil);
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].adresse, "https://tv.vmt.no/serie/a");
    EXPECT_EQ(s[0].tittel, "A ny");
    EXPECT_EQ(s[1].tittel, "B");
}

// A file that is not ours to read (broken JSON, not an object) is reported
// and left exactly as it was.
TEST(Fulgte, UleseligFilBlirStaende) {
    QTemporaryDir tmp;
    for (const QByteArray innhold : {QByteArray("{\"serier\": [ {\"adresse\": "), QByteArray("[1, 2]")}) {
        const QString fil = tmp.path() + QStringLiteral("/fulgte.json");
        skriv(fil, innhold);
        QString feil;
        EXPECT_TRUE(LesFulgte(fil, &feil).isEmpty());
        EXPECT_TRUE(feil.contains(QStringLiteral("ikke lesbar"))) << feil.toStdString();
        EXPECT_FALSE(Folg(fil, {QStringLiteral("https://tv.vmt.no/serie/a"), QStringLiteral("A")}, &feil));
        EXPECT_EQ(les(fil), innhold);

        const QString lagret = tmp.path() + QStringLiteral("/lagret.json");
        skriv(lagret, innhold);
        LagredeEpisoder l(lagret);
        EXPECT_FALSE(l.feil().isEmpty());
        l.noter(QStringLiteral("X"), QStringLiteral("/ut/x.mkv"));
        EXPECT_FALSE(l.lagre());
        EXPECT_EQ(les(lagret), innhold);
    }
}

// Saved episodes are known by their identifier across runs, whatever became
// of their files.
TEST(Fulgte, LagredeEpisoderHuskes) {
    QTemporaryDir tmp;
    const QString fil = tmp.path() + QStringLiteral("/lagret.json");
    {
        LagredeEpisoder l(fil);
        EXPECT_TRUE(l.feil().isEmpty());
        EXPECT_FALSE(l.har(QStringLiteral("KOSP10000212")));
        l.noter(QStringLiteral("KOSP10000212"), QStringLiteral("/ut/Fjordlys/Season 01/a.mkv"));
        l.noter(QString(), QStringLiteral("/ut/uten-id.mkv"));
        ASSERT_TRUE(l.lagre());
    }
    LagredeEpisoder igjen(fil);
    EXPECT_TRUE(igjen.har(QStringLiteral("KOSP10000212")));
    EXPECT_FALSE(igjen.har(QString()));
    EXPECT_FALSE(igjen.har(QStringLiteral("KOSP10000312")));
}

// A record of a million episodes: one more is noted by a line of its own,
// well within a second, the record itself untouched.
TEST(Fulgte, EnNyIEnMillionNoteresRaskt) {
    QTemporaryDir tmp;
    const QString fil = tmp.path() + QStringLiteral("/lagret.json");
    QByteArray dok = "{\"lagret\":{";
    for (int i = 0; i < 1000000; ++i)
        dok +=
            "\"ID" + QByteArray::number(i) + "\":\"/ut/Serie/Season 01/" + QByteArray::number(i) + ".mkv\",";
    dok.chop(1);
    dok += "}}";
    skriv(fil, dok);
    LagredeEpisoder l(fil);
    ASSERT_TRUE(l.feil().isEmpty()) << l.feil().toStdString();
    ASSERT_TRUE(l.har(QStringLiteral("ID999999")));
    QElapsedTimer ur;
    ur.start();
    l.noter(QStringLiteral("NY1"), QStringLiteral("/ut/ny1.mkv"));
    ASSERT_TRUE(l.lagre()) << l.feil().toStdString();
    const qint64 ms = ur.elapsed();
    std::printf("En lagring i en million: %lld ms\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(les(fil), dok);
    EXPECT_EQ(les(LagredeEpisoder::Tillegg(fil)), "{\"fil\":\"/ut/ny1.mkv\",\"id\":\"NY1\"}\n");
}

TEST(Fulgte, AvkuttetLinjeTarIkkeMedSegNeste) {
    QTemporaryDir tmp;
    const QString fil = tmp.path() + QStringLiteral("/lagret.json");
    skriv(fil, "{\"lagret\":{\"ID0\":\"/ut/0.mkv\"}}");
    {
        LagredeEpisoder l(fil);
        l.noter(QStringLiteral("NY1"), QStringLiteral("/ut/ny1.mkv"));
        ASSERT_TRUE(l.lagre());
    }
    // A stop in the middle of a line, then one more noted.
    const QString tillegg = LagredeEpisoder::Tillegg(fil);
    {
        QFile t(tillegg);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Append));
        t.write("{\"id\":\"HAL");
    }
    LagredeEpisoder neste(fil);
    neste.noter(QStringLiteral("NY2"), QStringLiteral("/ut/ny2.mkv"));
    ASSERT_TRUE(neste.lagre());
    LagredeEpisoder igjen(fil);
    for (const char* id : {"ID0", "NY1", "NY2"})
        EXPECT_TRUE(igjen.har(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(igjen.har(QStringLiteral("HAL")));
}

} // namespace
