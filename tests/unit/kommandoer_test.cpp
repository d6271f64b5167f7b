// The command lines of the download and post-processing steps, as the log
// shows them, and the arguments the programs receive.

#include "download/Kommandoer.h"
#include "support/Utskrift.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace vmt;

namespace {

// The path holds a space, so every expected line below shows the program in quotes. The replaygain
// row also shows that its directory, "/opt/ff mpeg", is quoted after "cd".
const QString F = QStringLiteral("/opt/ff mpeg/ffmpeg");

// One row of the table. navn becomes the test's name, kommando is built once when the value list
// is built, and tekst is the exact text the log must show.
struct Linje {
    const char* navn;
    Kommando kommando;
    const char* tekst;
};

class Kommandolinjer : public testing::TestWithParam<Linje> {};

// One test case per row. It compares the whole rendered line with the expected UTF-8 text, so any
// change in argument order or quoting fails here.
TEST_P(Kommandolinjer, VisesSomDokumentert) {
    EXPECT_EQ(GetParam().kommando.tekst(), QString::fromUtf8(GetParam().tekst));
}

// lyd and srt are set only when their flags are true and are otherwise left at their defaults. In
// video(false, true, true, true), the srt input gets "-sub_charenc UTF-8", "libmp3lame -qscale:a
// 2" replaces "-acodec copy", and the subtitle disposition becomes "default+forced". In
// video(false, false, false, true), auto without a subtitle file adds nothing.
VideoRemux video(bool lyd, bool srt, bool rekod, bool auto_) {
    VideoRemux r;
    r.ffmpeg = F;
    r.nedlastet = QStringLiteral("/t/v.mkv");
    if (lyd) r.lyd = QStringLiteral("/t/a.m4a");
    if (srt) r.srt = QStringLiteral("/t/s.srt");
    r.rekodAAC = rekod;
    r.undertekstAuto = auto_;
    r.utfil = QStringLiteral("/ut/Tittel.mkv");
    return r;
}

// Like video(), but for sound. replay sets gain "-4.51 dB" and peak "0.98", which appear as both
// stream and global metadata. In the rows, the picture is input 1 and is mapped as "1:v:0" without
// a meta file. With a meta file ("-f ffmetadata -i"), the picture becomes input 2 and is mapped as
// "2:v:0".
LydRemux lyd(bool meta, bool bilde, bool rekod, bool hack2, bool replay) {
    LydRemux r;
    r.ffmpeg = F;
    r.nedlastet = QStringLiteral("/t/a.m4a");
    if (meta) r.meta = QStringLiteral("/t/meta.txt");
    if (bilde) r.bilde = QStringLiteral("/t/c.jpg");
    r.rekodAAC = rekod;
    r.hack2 = hack2;
    if (replay) r.replayValg = ReplayValgFor(QStringLiteral("-4.51 dB"), QStringLiteral("0.98"));
    r.utfil = QStringLiteral("/ut/T.m4a");
    return r;
}

const char* const FF = "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i ";

// The lambda names each case after navn. GoogleTest requires these names to be unique and made
// only of letters, digits and underscores, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Alle, Kommandolinjer,
    testing::Values(
        Linje{"nedlasting", NedlastKommando(F, "http://h/v.m3u8", false, false, "/t/v.mkv"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"http://h/v.m3u8\" -c copy -y \"/t/v.mkv\""},
        Linje{"nedlasting_hack1_hack2", NedlastKommando(F, "http://h/v.m3u8", true, true, "/t/v.mkv"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"http://h/v.m3u8\" -c:v copy -c:a copy -f "
              "mpegts "
              "-bsf:a aac_adtstoasc -y \"/t/v.mkv\""},
        Linje{"nedlasting_hack2", NedlastKommando(F, "http://h/v.m3u8", false, true, "/t/v.mkv"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"http://h/v.m3u8\" -c copy -bsf:a "
              "aac_adtstoasc -y "
              "\"/t/v.mkv\""},
        Linje{"lyd", LydNedlastKommando(F, "http://h/a.m3u8", "/t/a.m4a"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"http://h/a.m3u8\" -c copy -y \"/t/a.m4a\""},
        Linje{"srt", SrtKommando(F, "/t/s.vtt", "/t/s.srt"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/s.vtt\" -y \"/t/s.srt\""},
        Linje{"video_enkel", RemuxKommando(video(false, false, false, false)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -vcodec copy -acodec copy "
              "-disposition:v:0 default "
              "-disposition:a:0 default -y \"/ut/Tittel.mkv\""},
        Linje{"video_alt", RemuxKommando(video(true, true, false, false)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -i \"/t/a.m4a\" -sub_charenc "
              "UTF-8 -i "
              "\"/t/s.srt\" -vcodec copy -acodec copy -disposition:v:0 default -disposition:a:0 default "
              "-scodec srt -metadata:s:s:0 language=nor "
              "-disposition:s:s:0 default -y \"/ut/Tittel.mkv\""},
        Linje{"video_tvungen_rekod", RemuxKommando(video(false, true, true, true)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -sub_charenc UTF-8 -i "
              "\"/t/s.srt\" "
              "-vcodec copy -codec:a libmp3lame -qscale:a 2 -disposition:v:0 default "
              "-disposition:a:0 default -scodec srt -metadata:s:s:0 language=nor "
              "-disposition:s:s:0 default+forced -y \"/ut/Tittel.mkv\""},
        Linje{"video_auto_uten_srt", RemuxKommando(video(false, false, false, true)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/v.mkv\" -vcodec copy -acodec copy "
              "-disposition:v:0 default "
              "-disposition:a:0 default -y \"/ut/Tittel.mkv\""},
        Linje{"kapitler", KapittelKommando("/usr/bin/mkvpropedit", "/ut/T.mkv", "/t/k.txt"),
              "\"/usr/bin/mkvpropedit\" \"/ut/T.mkv\" -c \"/t/k.txt\""},
        Linje{"lyd_enkel", RemuxKommando(lyd(false, false, false, false, false)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/a.m4a\" -c copy -y \"/ut/T.m4a\""},
        Linje{"lyd_bilde_hack2_replay", RemuxKommando(lyd(false, true, false, true, true)),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/a.m4a\" -i \"/t/c.jpg\" -map 1:v:0 -map "
              "0:a "
              "-disposition:0 attached_pic -bsf:a aac_adtstoasc -c copy "
              "-metadata:s:a:0 replaygain_track_gain=\"-4.51 dB\" -metadata:s:a:0 "
              "replaygain_track_peak=\"0.98\" "
              "-metadata:g replaygain_track_gain=\"-4.51 dB\" -metadata:g replaygain_track_peak=\"0.98\" "
              "-y \"/ut/T.m4a\""},
        Linje{
            "lyd_meta_bilde_rekod", RemuxKommando(lyd(true, true, true, true, false)),
            "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/a.m4a\" -f ffmetadata -i \"/t/meta.txt\" "
            "-i \"/t/c.jpg\" -map 2:v:0 -map 0:a -disposition:0 attached_pic "
            "-codec:a libmp3lame -qscale:a 2 -y \"/ut/T.m4a\""},
        Linje{"meta_eksport", MetaEksportKommando(F, "/t/a.m4a", "/t/m.txt"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/a.m4a\" -y -f ffmetadata \"/t/m.txt\""},
        Linje{"replaygain", ReplayGainKommando(F, "/t/a.m4a", "/t/r.txt"),
              "cd \"/opt/ff mpeg\" && \"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/a.m4a\" -af "
              "replaygain "
              "-f null - 2> \"/t/r.txt\""},
        Linje{
            "podkast_cover", PodkastKommando(F, "/t/p.mp3", "/t/c.jpg", Biter(), "/ut/P.mp3"),
            "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/p.mp3\" -i \"/t/c.jpg\" -map 0:0 -map 1:0 "
            "-codec copy -metadata:s:v comment=\"Cover (front)\" -y \"/ut/P.mp3\""},
        Linje{"podkast_uten_cover",
              PodkastKommando(F, "/t/p.mp3", "", ReplayValgFor("+1.00 dB", "0.5"), "/ut/P.mp3"),
              "\"/opt/ff mpeg/ffmpeg\" -hide_banner -nostats -i \"/t/p.mp3\" -map 0 -codec copy "
              "-metadata:s:a:0 replaygain_track_gain=\"+1.00 dB\" -metadata:s:a:0 "
              "replaygain_track_peak=\"0.5\" "
              "-metadata:g replaygain_track_gain=\"+1.00 dB\" -metadata:g replaygain_track_peak=\"0.5\" "
              "-y \"/ut/P.mp3\""}),
    [](const testing::TestParamInfo<Linje>& i) { return std::string(i.param.navn); });

// Each quoted value is one argument, whatever it holds; the log shows it in quotes.
TEST(Kommando, SitertVerdiErEttArgument) {
    // Quotes, shell substitution, backticks, "&", redirection and a newline in one value. The test
    // checks that the value reaches the argument list unchanged, as a single element.
    const QString fiendtlig = QStringLiteral("a \"b\" $(rm -rf /); `x` & y > z\nny linje");
    const Kommando k =
        NedlastKommando(QStringLiteral("/bin/ffmpeg"), fiendtlig, false, false, QStringLiteral("/t/u t.mkv"));
    // program() gives the bare path, without the quotes that tekst() adds.
    EXPECT_EQ(k.program(), QStringLiteral("/bin/ffmpeg"));
    // The argument list holds raw values: the input is not quoted, and the output path keeps its
    // space inside one element.
    EXPECT_EQ(k.argumenter(),
              (QStringList{"-hide_banner", "-nostats", "-i", fiendtlig, "-c", "copy", "-y", "/t/u t.mkv"}));
    // In the log text this value is shown quoted, as replaygain_track_gain="-4.51 dB". In the
    // argument list the same entry carries no quotes.
    const Biter rg = ReplayValgFor(QStringLiteral("-4.51 dB"), QStringLiteral("1.0"));
    EXPECT_EQ(rg.argumenter().at(1), QStringLiteral("replaygain_track_gain=-4.51 dB"));
}

// FfmpegMappe gives the directory part of the program path, for example "/usr/bin" from
// "/usr/bin/ffmpeg". For a bare name like "ffmpeg" it gives an empty string.
TEST(Kommando, ReplayGainKjorerIFfmpegMappen) {
    EXPECT_EQ(FfmpegMappe(QStringLiteral("/usr/bin/ffmpeg")), QStringLiteral("/usr/bin"));
    EXPECT_EQ(FfmpegMappe(QStringLiteral("ffmpeg")), QString());
    const Kommando k =
        ReplayGainKommando(QStringLiteral("ffmpeg"), QStringLiteral("/a"), QStringLiteral("/r"));
    // With no directory there is no working directory to change to, so the text must not begin
    // with "cd ". In the replaygain row, by contrast, the command runs in "/opt/ff mpeg".
    EXPECT_TRUE(k.arbeidsmappe.isEmpty());
    // feilFil is the report file. In the replaygain row the text shows it as the redirection "2>
    // \"/t/r.txt\"" after "-f null -".
    EXPECT_EQ(k.feilFil, QStringLiteral("/r"));
    EXPECT_FALSE(k.tekst().startsWith(QLatin1String("cd ")));
}

} // namespace
