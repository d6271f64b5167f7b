// The followed series and the record of saved episodes, as files under the
// data folder: kept between runs, each series once, and nothing lost when a
// file cannot be read.
#include "download/Fulgte.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace
