// Reading a media playlist before ffmpeg does, the address rule, and
// ffprobe's view of a file.

#include "download/Kontroll.h"
#include "download/Medieliste.h"
#include "support/Utskrift.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Attributt finds an attribute by name in a comma-separated list whose order is not fixed, and a
// quoted value keeps its commas, so "a,b.m3u8" and "Norsk, tale" come back whole without their
// quotes, while DEFAULT=YES shows an unquoted value read up to the next comma or the end.
TEST(Medieliste, AttributterFinnesVedNavnIHvilkenSomHelstRekkefolge) {
    const QString l =
        QStringLiteral("TYPE=AUDIO,URI=\"a,b.m3u8\",GROUP-ID=\"aud\",NAME=\"Norsk, tale\",DEFAULT=YES");
    EXPECT_EQ(Attributt(l, QStringLiteral("URI")), "a,b.m3u8");
    EXPECT_EQ(Attributt(l, QStringLiteral("GROUP-ID")), "aud");
    EXPECT_EQ(Attributt(l, QStringLiteral("NAME")), "Norsk, tale");
    EXPECT_EQ(Attributt(l, QStringLiteral("DEFAULT")), "YES");
    // A name containing "=" matches nothing: "TYPE=AUDIO" is a name and its value in the line, not
    // an attribute name, so the result is a null string.
    EXPECT_TRUE(Attributt(l, QStringLiteral("TYPE=AUDIO")).isNull());
    EXPECT_TRUE(Attributt(l, QStringLiteral("ID")).isNull()); // not the tail of GROUP-ID
    // An absent name gives a null string, not an empty one, even when a quoted value in the line
    // never closes.
    EXPECT_TRUE(Attributt(QStringLiteral("URI=\"uten slutt"), QStringLiteral("X")).isNull());
}

TEST(Medieliste, LengdeOgAlleAdresserLosesMotListensEgen) {
    // Worked: the EXTINF lengths 4.0 + 3.5 + 2 give 9.5 seconds over 3 segments. Each address is
    // resolved against the list's own address: "../nokkel" from /a/b/ becomes /a/nokkel,
    // "/rot/seg1.m4s" keeps the host but takes a new path, and a full address stays as it is. The
    // key and map addresses come before the segments, in the order their lines appear, and CRLF
    // line ends are accepted.
    const Medieliste m = LesMedieliste("#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n"
                                       "#EXT-X-KEY:METHOD=AES-128,URI=\"../nokkel\",IV=0x1\r\n"
                                       "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"100@0\"\r\n"
                                       "#EXTINF:4.0,\r\nseg0.m4s\r\n#EXTINF:3.5,tittel\r\n/rot/seg1.m4s\r\n"
                                       "#EXTINF:2,\r\nhttps://annen.localhost/seg2.m4s\r\n#EXT-X-ENDLIST\r\n",
                                       QStringLiteral("https://cdn.localhost/a/b/video.m3u8"));
    EXPECT_TRUE(m.lest);
    EXPECT_TRUE(m.slutt);
    // The list has no EXT-X-STREAM-INF lines, so it counts as a media list, not a master list.
    EXPECT_FALSE(m.master);
    EXPECT_DOUBLE_EQ(m.sekunder, 9.5);
    EXPECT_EQ(m.segmenter, 3);
    EXPECT_EQ(m.adresser,
              QStringList({"https://cdn.localhost/a/nokkel", "https://cdn.localhost/a/b/init.mp4",
                           "https://cdn.localhost/a/b/seg0.m4s", "https://cdn.localhost/rot/seg1.m4s",
                           "https://annen.localhost/seg2.m4s"}));

    // Text that does not start as an M3U list is not read at all, so lest stays false.
    EXPECT_FALSE(LesMedieliste("<html>", QStringLiteral("https://x.localhost/")).lest);
    // A list still growing promises no length.
    EXPECT_FALSE(LesMedieliste("#EXTM3U\n#EXTINF:4,\na.ts\n", QStringLiteral("https://x.localhost/")).slutt);
}

// Only web addresses pass: https in any letter case, plain http only when httpTillatt is set, and
// always with a host and no spaces or line breaks. ffmpeg's own protocol forms (file:, concat:,
// subfile, crypto+) and local paths are refused even with http allowed.
TEST(Medieliste, BareNettadresserGodtas) {
    struct Tilfelle {
        const char* adresse;
        bool httpTillatt;
        bool godtatt;
    };
    const Tilfelle tilfeller[] = {
        {"https://cdn.localhost/v.m3u8", false, true},
        {"HTTPS://cdn.localhost/v.m3u8", false, true},
        {"http://cdn.localhost/v.m3u8", true, true},
        {"http://cdn.localhost/v.m3u8", false, false},
        {"file:///etc/passwd", true, false},
        {"concat:http://a.localhost/1.ts|http://a.localhost/2.ts", true, false},
        {"subfile,,start,0,end,0,,:http://a.localhost/x", true, false},
        {"crypto+http://a.localhost/x.ts", true, false},
        {"/lokal/sti.m3u8", true, false},
        {"https:///uten-vert", true, false},
        {"https://cdn.localhost/med mellomrom", true, false},
        {"https://cdn.localhost/linje\nskift", true, false},
        {"", true, false},
    };
    // AdresseFeil returns an empty text when it accepts an address and a message when it refuses
    // one.
    for (const Tilfelle& t : tilfeller)
        EXPECT_EQ(AdresseFeil(QString::fromUtf8(t.adresse), t.httpTillatt).isEmpty(), t.godtatt) << t.adresse;
}

// Text before the JSON, such as ffprobe's warnings, is skipped. A track takes its length from
// "duration", else from a DURATION tag in h:mm:ss form (00:03:00.04 = 180.04 s), else -1; a stream
// marked attached_pic is left out of spor.
TEST(Kontroll, FfprobeSvarBlirSporOgLengder) {
    const Medieinnhold m = TolkFfprobe(
        "advarsel "
        "foran\n{\"streams\":[{\"codec_type\":\"video\",\"tags\":{\"DURATION\":\"00:03:00.040000000\"}},"
        "{\"codec_type\":\"audio\",\"duration\":\"35.5\"},{\"codec_type\":\"subtitle\"},"
        "{\"codec_type\":\"video\",\"disposition\":{\"attached_pic\":1}}],\"format\":{\"duration\":\"180."
        "04\"}}");
    ASSERT_TRUE(m.lest);
    EXPECT_DOUBLE_EQ(m.sekunder, 180.04);
    ASSERT_EQ(m.spor.size(), 3); // the cover picture is no track
    EXPECT_NEAR(m.spor[0].sekunder, 180.04, 1e-9);
    EXPECT_DOUBLE_EQ(m.spor[1].sekunder, 35.5);
    EXPECT_EQ(m.spor[2].sekunder, -1);
    EXPECT_EQ(m.antall(QStringLiteral("video")), 1);
    EXPECT_FALSE(TolkFfprobe("ikke json").lest);

    // Klokketid drops the fraction (35.9 gives "0:35") and shows hours only from 3600 s up: 3725 s
    // is 1 h 2 min 5 s.
    EXPECT_EQ(Klokketid(35.9), "0:35");
    EXPECT_EQ(Klokketid(180), "3:00");
    EXPECT_EQ(Klokketid(3725), "1:02:05");
    // FfprobeSti swaps only the tool's name and keeps the folder and any .exe ending; a bare name
    // stays bare.
    EXPECT_EQ(FfprobeSti(QStringLiteral("/usr/bin/ffmpeg")), "/usr/bin/ffprobe");
    EXPECT_EQ(FfprobeSti(QStringLiteral("C:\\Verktoy\\ffmpeg.exe")), "C:\\Verktoy\\ffprobe.exe");
    EXPECT_EQ(FfprobeSti(QStringLiteral("ffmpeg")), "ffprobe");
}

} // namespace
