// The chosen stream's values: bit rate, audio rendition, playlist address, and
// the final file's name.

#include "analysis/Strommer.h"
#include "download/Etterbehandling.h"
#include "download/Nedlasting.h"
#include "support/Utskrift.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace vmt;

namespace {

const QStringList Liste{
    "HTTP/1.1 200 OK\r",
    "Content-Type: application/vnd.apple.mpegurl\r",
    "\r",
    "#EXTM3U",
    "http://h/m/#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Norsk\",URI=\"lyd/a.m3u8\"",
    "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"abs\",URI=\"http://cdn/abs.m3u8\"",
    "#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1280x720,AUDIO=\"aud\"",
    "http://h/m/720.m3u8\r",
    "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=1280x720,AUDIO=\"aud\"",
    "http://h/m/720lav.m3u8",
    "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=90000,BANDWIDTH=96000,AUDIO=\"abs\"",
    "http://h/m/lyd.m3u8",
};

TEST(LesBitsPerSek, ForsteForekomstTeller) {
    bool ok = false;
    EXPECT_EQ(LesBitsPerSek("BANDWIDTH=2000000, RESOLUTION=1280x720", &ok), 2000000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LesBitsPerSek("AVERAGE-BANDWIDTH=90000, BANDWIDTH=96000", &ok), 90000);
    EXPECT_EQ(LesBitsPerSek("RESOLUTION=1x1, BANDWIDTH=5", &ok), 5);
    for (const char* galt : {"RESOLUTION=1x1", "BANDWIDTH=", "BANDWIDTH=abc, X=1", "BANDWIDTH=99999999999"}) {
        LesBitsPerSek(QString::fromLatin1(galt), &ok);
        EXPECT_FALSE(ok) << galt;
    }
}

TEST(FinnLydLenke, GruppenGirAdressenMedGrunnadresse) {
    EXPECT_EQ(FinnLydLenke(Liste, "BANDWIDTH=1,RESOLUTION=1280x720,AUDIO=\"aud\""),
              QStringLiteral("http://h/m/lyd/a.m3u8"));
    EXPECT_EQ(FinnLydLenke(Liste, "BANDWIDTH=1,AUDIO=\"abs\""), QStringLiteral("http://cdn/abs.m3u8"));
    // "AUDIO=" first is read by name as well; an unknown group: no separate audio.
    EXPECT_EQ(FinnLydLenke(Liste, "AUDIO=\"aud\",BANDWIDTH=1"), QStringLiteral("http://h/m/lyd/a.m3u8"));
    EXPECT_EQ(FinnLydLenke(Liste, "BANDWIDTH=1,AUDIO=\"ukjent\""), QString());
}

// The rendition's attributes in any order, quoted values holding commas and
// names that end in another's name; only TYPE=AUDIO of the chosen group counts.
TEST(FinnLydLenke, AttributterIHvilkenSomHelstRekkefolge) {
    struct Sak {
        const char* navn;
        QString linje;
        QString lenke;
    } const saker[] = {
        {"som i dag", "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"g\",NAME=\"N\",URI=\"http://c/a.m3u8\"",
         "http://c/a.m3u8"},
        {"adressen først", "#EXT-X-MEDIA:TYPE=AUDIO,URI=\"http://c/a.m3u8\",GROUP-ID=\"g\"",
         "http://c/a.m3u8"},
        {"gruppen først", "#EXT-X-MEDIA:GROUP-ID=\"g\",LANGUAGE=\"sv\",TYPE=AUDIO,URI=\"http://c/a.m3u8\"",
         "http://c/a.m3u8"},
        {"grunnadresse og CR", "http://h/m/#EXT-X-MEDIA:URI=\"a.m3u8\",TYPE=AUDIO,GROUP-ID=\"g\"\r",
         "http://h/m/a.m3u8"},
        {"komma i navnet",
         "#EXT-X-MEDIA:NAME=\"Ja, GROUP-ID=x\",TYPE=AUDIO,GROUP-ID=\"g\",URI=\"http://c/b.m3u8\"",
         "http://c/b.m3u8"},
        {"undertekster", "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"g\",URI=\"http://c/s.m3u8\"", QString()},
        {"annen gruppe", "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"gg\",URI=\"http://c/a.m3u8\"", QString()},
        {"uten egen spilleliste", "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"g\",NAME=\"N\"", QString()},
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.navn);
        const QStringList liste{"#EXTM3U", s.linje, "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"g\"", "v.m3u8"};
        EXPECT_EQ(FinnLydLenke(liste, "BANDWIDTH=1,AUDIO=\"g\""), s.lenke);
        EXPECT_EQ(StromOppforingFra(liste, 2).lydgruppe, "g");
    }
}

TEST(FinnStreamLenke, LinjenEtterStromlinjen) {
    // The first line holding the item wins; the CR of a CR LF playlist is dropped.
    EXPECT_EQ(FinnStreamLenke(Liste, -1, "BANDWIDTH=2000000,RESOLUTION=1280x720,AUDIO=\"aud\""),
              QStringLiteral("http://h/m/720.m3u8"));
    // An item that is part of two lines: the recorded line decides.
    EXPECT_EQ(FinnStreamLenke(Liste, 8, "RESOLUTION=1280x720,AUDIO=\"aud\""),
              QStringLiteral("http://h/m/720lav.m3u8"));
    EXPECT_EQ(FinnStreamLenke(Liste, -1, "RESOLUTION=1280x720,AUDIO=\"aud\""),
              QStringLiteral("http://h/m/720.m3u8"));
    // Not found: line 0, as the playlist gave it.
    EXPECT_EQ(FinnStreamLenke(Liste, -1, "BANDWIDTH=7"), QStringLiteral("HTTP/1.1 200 OK"));
    EXPECT_EQ(FinnStreamLenke({}, -1, "BANDWIDTH=7"), QString());
    EXPECT_EQ(FinnStreamLenke({}, 0, "BANDWIDTH=7"), QString());
}

struct Navn {
    QString tittel;
    QString endelse;
    bool lyd;
    QString forventet;
};

TEST(Sluttfil, NavnetBlirIUtmappen) {
    const Navn navn[] = {
        {"Nytt år", ".mkv", false, "/ut/Nytt år.mkv"},
        {"../../etc/passwd", ".mkv", false, "/ut/___.._etc_passwd.mkv"},
        {"..", ".m4a", true, "/ut/__.m4a"},
        {"-y", ".mp3", false, "/ut/_y.mp3"},
        {QStringLiteral("a") + QChar(u'\0') + "b/c", ".mkv", false, "/ut/a_b_c.mkv"},
        {"linje\r\nto", ".m4a", true, "/ut/linje  to.m4a"},
        {"linje\nto", ".mkv", false, "/ut/linje_to.mkv"},
    };
    for (const Navn& n : navn)
        EXPECT_EQ(Sluttfil("/ut", n.tittel, n.endelse, n.lyd), n.forventet) << n.tittel.toStdString();
}

TEST(Sluttfil, LangtNavnKortesVedTegngrense) {
    const QString lang = QString(200, QChar(u'ø')); // 400 bytes in UTF-8
    const QString sti = Sluttfil("/ut", lang, ".mkv", false);
    const QString fil = sti.mid(4);
    EXPECT_TRUE(fil.endsWith(QLatin1String(".mkv")));
    EXPECT_LE(fil.toUtf8().size(), 255);
    // Room is left for what goes beside the file under its name.
    EXPECT_EQ(fil, QString(119, QChar(u'ø')) + ".mkv");
    // A character outside the BMP is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80); // 320 bytes
    const QString e = Sluttfil("/ut", emoji, ".m4a", true).mid(4);
    EXPECT_EQ(e, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(59) + ".m4a");
}

} // namespace
