// The final file's name: inside the output folder, visible, within 255 bytes.
#include "download/RaskNedlasting.h"
#include "download/Sluttnavn.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

struct Navn {
    QString tittel;
    QString endelse;
    bool lyd;
    QString forventet;
};

TEST(Sluttnavn, NavnetBlirIUtmappen) {
    const Navn navn[] = {
        {"Nytt år", ".mkv", false, "/ut/Nytt år.mkv"},
        {"../../etc/passwd", ".mkv", false, "/ut/___.._etc_passwd.mkv"},
        {"..", ".m4a", true, "/ut/__.m4a"},
        {"-y", ".mp3", false, "/ut/_y.mp3"},
        {QStringLiteral("a") + QChar(u'\0') + "b/c", ".mkv", false, "/ut/a_b_c.mkv"},
        {"linje\r\nto", ".m4a", true, "/ut/linje  to.m4a"},
    };
    for (const Navn& n : navn)
        EXPECT_EQ(Sluttnavn("/ut", n.tittel, n.endelse, n.lyd), n.forventet) << n.tittel.toStdString();
}

TEST(Sluttnavn, KontrolltegnErstattes) {
    // A podcast title with a newline, carriage return, tab, ESC, DEL and C1 controls.
    const QString tittel =
        QStringLiteral("Del 1\nDel 2\rA\tB\x1B[31mC\x7F") + QChar(0x85) + QChar(0x9B) + "D";
    EXPECT_EQ(Sluttnavn("/ut", tittel, ".mkv", false), QStringLiteral("/ut/Del 1_Del 2_A_B_[31mC___D.mkv"));
    // For audio files line breaks still become blanks; the other controls "_".
    EXPECT_EQ(Sluttnavn("/ut", tittel, ".mp3", true), QStringLiteral("/ut/Del 1 Del 2 A_B_[31mC___D.mp3"));
    // Every C0 and C1 character and DEL, none left.
    QString alle;
    for (char16_t c = 1; c < 0xA0; ++c)
        alle += QChar(c);
    for (const bool lyd : {false, true}) {
        const QString n = Sluttnavn("/ut", alle, ".mkv", lyd);
        for (const QChar c : n)
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                << int(c.unicode());
    }
}

TEST(Sluttnavn, TomTittelGirSynligNavn) {
    for (const QString& t : {QString(), QStringLiteral(" "), QStringLiteral("\r\n")})
        EXPECT_EQ(Sluttnavn("/ut", t, ".mkv", true), QStringLiteral("/ut/uten tittel.mkv"))
            << t.toStdString();
    EXPECT_EQ(Sluttnavn("/ut", QString(), ".mp3", false), QStringLiteral("/ut/uten tittel.mp3"));
}

TEST(Sluttnavn, HalvtSurrogatparBlirUnderstrek) {
    const QString t = QStringLiteral("a") + QChar(0xD83D) + "b" + QChar(0xDE00);
    EXPECT_EQ(Sluttnavn("/ut", t, ".mkv", false), QStringLiteral("/ut/a_b_.mkv"));
}

TEST(Sluttnavn, LangtNavnKortesVedTegngrense) {
    const QString lang = QString(200, QChar(u'ø')); // 400 bytes in UTF-8
    const QString fil = Sluttnavn("/ut", lang, ".mkv", false).mid(4);
    // Room is left for what goes beside the file under its name.
    EXPECT_EQ(fil, QString(119, QChar(u'ø')) + ".mkv");
    EXPECT_EQ(MaksStammeBytes, 238);
    // A character outside the BMP is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80); // 320 bytes
    EXPECT_EQ(Sluttnavn("/ut", emoji, ".m4a", true).mid(4),
              QString::fromUtf8("\xF0\x9F\x98\x80").repeated(59) + ".m4a");
    // A very long title is cut once, not a character at a time.
    const QString svaert = QString(40000, QChar(u'x')) + QString(40000, QChar(u'æ'));
    EXPECT_EQ(Sluttnavn("/ut", svaert, ".mkv", false), "/ut/" + QString(238, QChar(u'x')) + ".mkv");
    // The unfinished name has the same stem as the final one.
    EXPECT_EQ(Sluttnavn("/ut", svaert, ".ufullstendig.mkv", false),
              "/ut/" + QString(238, QChar(u'x')) + ".ufullstendig.mkv");
}

} // namespace

// The free name beside files that are there: the number before the
// extension, counting on past every taken one, within 255 bytes.
TEST(LedigSluttnavn, NummerForEndelsen) {
    struct T {
        QString fil;
        QStringList finnes;
        QString forventet;
    };
    const QString lang = QString(251, QChar(u'x'));                      // 251 + ".mkv" = 255 bytes
    const QString aer = QString(125, QChar(u'æ')) + QStringLiteral("x"); // 251 bytes
    const QString emoji = QString(62, QChar(u'y')) + QString::fromUtf8("😀").repeated(47); // 250 bytes
    const T tabell[] = {
        {"/ut/Tittel.mkv", {}, "/ut/Tittel.mkv"},
        {"/ut/Tittel.mkv", {"/ut/Tittel.mkv"}, "/ut/Tittel (2).mkv"},
        {"/ut/Tittel.mkv", {"/ut/Tittel.mkv", "/ut/Tittel (2).mkv"}, "/ut/Tittel (3).mkv"},
        // A gap is filled: (2) is free again once removed.
        {"/ut/Tittel.mkv", {"/ut/Tittel.mkv", "/ut/Tittel (3).mkv"}, "/ut/Tittel (2).mkv"},
        // Only the last "." starts the extension; other names in the folder do not count.
        {"/ut/Del 1. Start.m4a",
         {"/ut/Del 1. Start.m4a", "/ut/Del 1. Start (2).mp3"},
         "/ut/Del 1. Start (2).m4a"},
        {"/u.t/Navn.mp3", {"/u.t/Navn.mp3"}, "/u.t/Navn (2).mp3"},
        {"/ut/uten endelse", {"/ut/uten endelse"}, "/ut/uten endelse (2)"},
        // A long name gives way to the number, never the extension, and
        // "Tittel (2)" leaves room for what goes beside it.
        {"/ut/" + lang + ".mkv", {"/ut/" + lang + ".mkv"}, "/ut/" + QString(234, QChar(u'x')) + " (2).mkv"},
        // Cut at a character, not inside one: "æ" is two bytes, 😀 four.
        {"/ut/" + aer + ".mkv", {"/ut/" + aer + ".mkv"}, "/ut/" + QString(117, QChar(u'æ')) + " (2).mkv"},
        {"/ut/" + emoji + ".mkv",
         {"/ut/" + emoji + ".mkv"},
         "/ut/" + QString(62, QChar(u'y')) + QString::fromUtf8("😀").repeated(43) + " (2).mkv"},
    };
    for (const T& t : tabell) {
        const QString ledig = LedigSluttnavn(t.fil, [&](const QString& f) { return t.finnes.contains(f); });
        EXPECT_EQ(ledig, t.forventet) << t.fil.toStdString();
        EXPECT_LE(ledig.mid(ledig.lastIndexOf('/') + 1).toUtf8().size(), 255) << t.fil.toStdString();
        EXPECT_LE(QFileInfo(ledig).completeBaseName().toUtf8().size(), MaksStammeBytes)
            << t.fil.toStdString();
    }
}

TEST(LedigSluttnavn, AltOpptattGirTomt) {
    int spurt = 0;
    EXPECT_TRUE(LedigSluttnavn("/ut/a.mkv", [&](const QString&) { return ++spurt > 0; }).isEmpty());
    EXPECT_EQ(spurt, 9999);
}

// The rename itself: what is there keeps its name and content, a dangling
// link counts as taken, and the name given comes back.
TEST(LedigSluttnavn, GiLedigNavnErstatterIngenting) {
    QTemporaryDir rot;
    const auto skriv = [&](const QString& navn, const QByteArray& innhold) {
        QFile f(rot.filePath(navn));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(innhold);
    };
    const auto les = [&](const QString& navn) {
        QFile f(rot.filePath(navn));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mangler)");
    };
    skriv("Tittel.mkv", "gammel");
    ASSERT_TRUE(QFile::link(rot.filePath("finnes-ikke"), rot.filePath("Tittel (2).mkv")));
    skriv("Tittel.ufullstendig.mkv", "ny");

    QString sluttfil = rot.filePath("Tittel.mkv");
    ASSERT_TRUE(GiLedigNavn(rot.filePath("Tittel.ufullstendig.mkv"), sluttfil));
    EXPECT_EQ(sluttfil, rot.filePath("Tittel (3).mkv"));
    EXPECT_EQ(les("Tittel (3).mkv"), "ny");
    EXPECT_EQ(les("Tittel.mkv"), "gammel");
    EXPECT_EQ(QFile::symLinkTarget(rot.filePath("Tittel (2).mkv")), rot.filePath("finnes-ikke"));
    EXPECT_FALSE(QFile::exists(rot.filePath("Tittel.ufullstendig.mkv")));

    // A free name is taken as it is.
    skriv("Annen.ufullstendig.mkv", "annen");
    sluttfil = rot.filePath("Annen.mkv");
    ASSERT_TRUE(GiLedigNavn(rot.filePath("Annen.ufullstendig.mkv"), sluttfil));
    EXPECT_EQ(sluttfil, rot.filePath("Annen.mkv"));
    EXPECT_EQ(les("Annen.mkv"), "annen");

    // Nothing to rename: false, and the name asked for stays.
    sluttfil = rot.filePath("Tittel.mkv");
    EXPECT_FALSE(GiLedigNavn(rot.filePath("borte.mkv"), sluttfil));
    EXPECT_EQ(sluttfil, rot.filePath("Tittel.mkv"));
}
