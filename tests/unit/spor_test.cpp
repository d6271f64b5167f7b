// The track choices: language tags, the default subtitle track, the audio
// renditions of a group, the several-track remux command and the track
// settings in the settings file.

#include "analysis/Spor.h"
#include "download/Kommandoer.h"
#include "settings/Innstillinger.h"
#include "support/Utskrift.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

TEST(Spor, Sprakkoder) {
    const char* const saker[][2] = {{"nb", "nor"}, {"no", "nor"}, {"NN", "nor"},  {"nb-NO", "nor"},
                                    {"sv", "swe"}, {"en", "eng"}, {"sme", "sme"}, {"fra", "fra"},
                                    {"xx", "und"}, {"", "und"},   {"n;b", "und"}};
    for (const auto& s : saker)
        EXPECT_EQ(Iso6392(QString::fromLatin1(s[0])), QString::fromLatin1(s[1])) << s[0];
}

TEST(Spor, StandardUndertekst) {
    const UndertekstSpor nor{"a", "nor", "nor", "Norsk", false};
    const UndertekstSpor ttv{"b", "ttv", "nor", "Teksting", false};
    const UndertekstSpor norPa{"c", "nor", "nor", "Norsk", true};
    using F = ForetrukketTeksting;
    EXPECT_EQ(StandardUndertekst({ttv, norPa}, F::Tjenesten), 1);
    EXPECT_EQ(StandardUndertekst({ttv, norPa}, F::Ttv), 0);
    EXPECT_EQ(StandardUndertekst({ttv, norPa}, F::Nor), 1);
    EXPECT_EQ(StandardUndertekst({nor, ttv}, F::Tjenesten), 1); // none on: the ttv one
    EXPECT_EQ(StandardUndertekst({nor}, F::Ttv), 0);            // the preferred kind is not offered
    EXPECT_EQ(StandardUndertekst({}, F::Nor), -1);
}

TEST(Spor, LydsporIGruppen) {
    const QStringList liste = {
        "#EXTM3U",
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"Synstolk\",LANGUAGE=\"nb\",DEFAULT=NO,"
        "CHARACTERISTICS=\"public.accessibility.describes-video\",URI=\"syn.m3u8\"",
        "http://h/"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"Norsk\",LANGUAGE=\"nb\",DEFAULT=YES,URI=\"no.m3u8\"",
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"b\",NAME=\"Annen\",DEFAULT=YES,URI=\"b.m3u8\"",
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"Uten adresse\",DEFAULT=NO",
        "#EXT-X-MEDIA:URI=\"http://c/en.m3u8\",LANGUAGE=\"en\",NAME=\"Engelsk, original\",GROUP-ID=\"a\","
        "TYPE=AUDIO\r",
        "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"a\",NAME=\"Tekst\",URI=\"t.m3u8\"",
        "#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=1x1,AUDIO=\"a\"",
        "v.m3u8",
    };
    const QVector<Lydspor> spor =
        FinnLydspor(liste, QStringLiteral("BANDWIDTH=1,RESOLUTION=1x1,AUDIO=\"a\""));
    ASSERT_EQ(spor.size(), 3);
    EXPECT_EQ(spor[0].navn, "Norsk");
    EXPECT_EQ(spor[0].adresse, "http://h/no.m3u8");
    EXPECT_TRUE(spor[0].standard);
    EXPECT_EQ(spor[1].navn, "Synstolk");
    EXPECT_EQ(spor[1].sprak, "nor");
    EXPECT_FALSE(spor[1].standard);
    // Attributes in another order, a comma inside a quoted name.
    EXPECT_EQ(spor[2].navn, "Engelsk, original");
    EXPECT_EQ(spor[2].adresse, "http://c/en.m3u8");
    EXPECT_EQ(spor[2].sprak, "eng");
    EXPECT_EQ(FinnLydspor(liste, QStringLiteral("AUDIO=\"a\",BANDWIDTH=1")).size(), 3);
    EXPECT_TRUE(FinnLydspor(liste, QStringLiteral("BANDWIDTH=1")).isEmpty());
}

// The one-track command keeps its form; several tracks are mapped by hand,
// each with its language, name and default flag, forced on the default only.
TEST(Spor, RemuxMedFlereSpor) {
    VideoRemux r;
    r.ffmpeg = QStringLiteral("/f/ffmpeg");
    r.nedlastet = QStringLiteral("/t/v.mkv");
    r.lyd = QStringLiteral("/t/a.m4a");
    r.srt = QStringLiteral("/t/s.srt");
    r.undertekstAuto = true;
    r.utfil = QStringLiteral("/u/P.mkv");
    const QString en = RemuxKommando(r).tekst();
    EXPECT_EQ(en,
              "\"/f/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -i \"/t/a.m4a\" -sub_charenc UTF-8 -i "
              "\"/t/s.srt\" -vcodec copy -acodec copy -disposition:v:0 default -disposition:a:0 default "
              "-scodec srt -metadata:s:s:0 language=nor -disposition:s:s:0 default+forced -y \"/u/P.mkv\"");

    r.srt.clear();
    r.tekstspor = {{"/t/1.srt", "nor", "Norsk (teksting)", false}, {"/t/2.srt", "nor", "Norsk", true}};
    EXPECT_EQ(RemuxKommando(r).tekst(),
              "\"/f/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -i \"/t/a.m4a\" -sub_charenc UTF-8 -i "
              "\"/t/1.srt\" -sub_charenc UTF-8 -i \"/t/2.srt\" -map 0:v:0 -map 1:a:0 -map 2:s:0 -map 3:s:0 "
              "-vcodec copy -acodec copy -scodec srt -disposition:v:0 default -disposition:a:0 default "
              "-metadata:s:s:0 language=nor -metadata:s:s:0 title=\"Norsk (teksting)\" -disposition:s:0 0 "
              "-metadata:s:s:1 language=nor -metadata:s:s:1 title=\"Norsk\" -disposition:s:1 default+forced "
              "-y \"/u/P.mkv\"");
}

// Several audio renditions beside the one subtitle of the one-track form:
// the subtitle input is mapped as a track of its own, language and default kept.
TEST(Spor, FlereLydsporMedEnUndertekst) {
    VideoRemux r;
    r.ffmpeg = QStringLiteral("/f/ffmpeg");
    r.nedlastet = QStringLiteral("/t/v.mkv");
    r.srt = QStringLiteral("/t/s.srt");
    r.sprak = QStringLiteral("swe");
    r.utfil = QStringLiteral("/u/P.mkv");
    r.lydspor = {{"/t/a1.m4a", "nor", "Norsk", true}, {"/t/a2.m4a", "nor", "Synstolk", false}};
    EXPECT_EQ(RemuxKommando(r).tekst(),
              "\"/f/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -i \"/t/a1.m4a\" -i \"/t/a2.m4a\" "
              "-sub_charenc UTF-8 -i \"/t/s.srt\" -map 0:v:0 -map 1:a:0 -map 2:a:0 -map 3:s:0 -vcodec copy "
              "-acodec copy -scodec srt -disposition:v:0 default -metadata:s:a:0 language=nor "
              "-metadata:s:a:0 title=\"Norsk\" -disposition:a:0 default -metadata:s:a:1 language=nor "
              "-metadata:s:a:1 title=\"Synstolk\" -disposition:a:1 0 -metadata:s:s:0 language=swe "
              "-disposition:s:0 default -y \"/u/P.mkv\"");
}

// The track settings: read from [Valg], written only once they leave their
// defaults, unknown values read as the defaults.
TEST(Spor, Innstillinger) {
    QTemporaryDir d;
    const QString fil = d.path() + QStringLiteral("/VMT-strimhent.ini");
    Oppsett o;
    ASSERT_TRUE(LagreOppsett(fil, o));
    QFile f(fil);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray forst = f.readAll();
    f.close();
    EXPECT_FALSE(forst.contains("AlleLydspor"));
    EXPECT_FALSE(forst.contains("ForetrukketTeksting"));

    o.spor = {ForetrukketTeksting::Ttv, true};
    ASSERT_TRUE(LagreOppsett(fil, o));
    const Oppsett lest = LesOppsett({}, fil, Oppsett{});
    EXPECT_EQ(lest.spor.teksting, ForetrukketTeksting::Ttv);
    EXPECT_TRUE(lest.spor.alleLydspor);

    o.spor = {};
    ASSERT_TRUE(LagreOppsett(fil, o)); // keys now present: written back as defaults
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sist = f.readAll();
    EXPECT_TRUE(sist.contains("AlleLydspor=0"));
    EXPECT_TRUE(sist.contains("ForetrukketTeksting=tjenesten"));
    EXPECT_EQ(TekstingFra(QStringLiteral("tull")), ForetrukketTeksting::Tjenesten);
}
