// The final file's name: inside the output folder, visible, within 255 bytes.
#include "download/Sluttnavn.h"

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
    EXPECT_EQ(fil, QString(125, QChar(u'ø')) + ".mkv");
    // A character outside the BMP is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80); // 320 bytes
    EXPECT_EQ(Sluttnavn("/ut", emoji, ".m4a", true).mid(4),
              QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + ".m4a");
    // A very long title is cut once, not a character at a time.
    const QString svaert = QString(40000, QChar(u'x')) + QString(40000, QChar(u'æ'));
    EXPECT_EQ(Sluttnavn("/ut", svaert, ".mkv", false), "/ut/" + QString(251, QChar(u'x')) + ".mkv");
}

} // namespace
