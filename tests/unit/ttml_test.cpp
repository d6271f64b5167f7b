// TTML to WebVTT: the broadcaster's paragraphs, the cue cleaning and the time rules.
#include "subtitles/TtmlTilVtt.h"

#include "chapters/Tid.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {
// Every conversion begins with these exact bytes, even when no cue is found, so each expectation
// below is this header followed by the cues.
const QByteArray Hode = "\xEF\xBB\xBFWEBVTT\r\n";

// The attributter text is pasted inside begin="…", so a caller closes that quote itself to add
// more attributes: "00:00:01.000\" dur=\"00:00:02.500" gives begin="00:00:01.000"
// dur="00:00:02.500".
QByteArray Avsnitt(const QByteArray& attributter, const QByteArray& tekst) {
    return "<p begin=\"" + attributter + "\">" + tekst + "</p>\n";
}
// Wraps the paragraphs in a minimal TTML document, so the converter has to find them among the
// surrounding XML markup.
QByteArray Dokument(const QByteArray& kropp) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tt "
           "xmlns=\"http://www.w3.org/ns/ttml\"><body><div>\n" +
           kropp + "</div></body></tt>\n";
}
} // namespace

// Empty input, and a paragraph with no begin attribute, both give only the header: a paragraph
// without begin never becomes a cue.
TEST(TtmlTilVtt, UtenAvsnittBlirBareHodet) {
    EXPECT_EQ(TtmlTilVtt(""), Hode);
    EXPECT_EQ(TtmlTilVtt(Dokument("<p>Hei</p>")), Hode);
}

TEST(TtmlTilVtt, EttAvsnitt) {
    const QByteArray ttml = Dokument(Avsnitt("00:00:01.000\" dur=\"00:00:02.500", "Hei"));
    // The end is begin plus dur, 1.000 + 2.500 = 3.500, and each cue is preceded by an empty CR LF
    // line.
    EXPECT_EQ(TtmlTilVtt(ttml), Hode + "\r\n00:00:01.000 --> 00:00:03.500\r\nHei\r\n");
}

// A zero, missing or unreadable dur falls back to 4 s (10 → 14), and an end attribute is ignored;
// a dur of 10 s or more is capped at 10 s (12 → 20), while 9.999 passes through. An unreadable
// begin such as "1:2:3" counts as zero, and an end past midnight wraps (23:59:59 + 4 s →
// 00:00:03). Short fractions are scaled to milliseconds (".04" → 040, "1.5" → 1.500).
TEST(TtmlTilVtt, VarighetStandardOgTak) {
    const struct {
        const char* attributter;
        const char* tidslinje;
    } tilfeller[] = {
        {"00:00:10.000\" dur=\"00:00:00.000", "00:00:10.000 --> 00:00:14.000"},
        {"00:00:10.000", "00:00:10.000 --> 00:00:14.000"},
        {"00:00:10.000\" end=\"00:00:11.000", "00:00:10.000 --> 00:00:14.000"},
        {"00:00:10.000\" dur=\"zz", "00:00:10.000 --> 00:00:14.000"},
        {"00:00:10.000\" dur=\"00:00:12.000", "00:00:10.000 --> 00:00:20.000"},
        {"00:00:10.000\" dur=\"00:00:10.000", "00:00:10.000 --> 00:00:20.000"},
        {"00:00:10.000\" dur=\"00:00:09.999", "00:00:10.000 --> 00:00:19.999"},
        {"1:2:3\" dur=\"00:00:01", "00:00:00.000 --> 00:00:01.000"},
        {"23:59:59.000", "23:59:59.000 --> 00:00:03.000"},
        {"00:01:02.04\" dur=\"00:00:01.5", "00:01:02.040 --> 00:01:03.540"},
    };
    for (const auto& t : tilfeller) {
        const QByteArray vtt = TtmlTilVtt(Dokument(Avsnitt(t.attributter, "Tekst")));
        // Streaming the attributes names the failing case; comparing std::string makes gtest print
        // a readable text diff.
        EXPECT_EQ(vtt.toStdString(), (Hode + "\r\n" + t.tidslinje + "\r\nTekst\r\n").toStdString())
            << t.attributter;
    }
}

TEST(TtmlTilVtt, RenserTekstenOgBeholderBytene) {
    // UTF-8 letters, the italic span, both break forms, a CR LF inside the
    // paragraph, blanks used for indenting, a span of another kind.
    const QByteArray kropp =
        Avsnitt("00:00:01.000\" dur=\"00:00:02.000\" style=\"s1",
                "<span style=\"italic\">Bl\xC3\xA5"
                "b\xC3\xA6r</span> og<br />\r\n   s\xC3\xB8t  "
                "<br />\r\n      Neste linje") +
        Avsnitt("00:00:03.000\" dur=\"00:00:02.000", "   \r\n       ") +
        Avsnitt("00:00:04.000\" dur=\"00:00:02.000", "<span style=\"italic\"> </span><br />") +
        Avsnitt("00:00:05.000\" dur=\"00:00:02.000", "A<br>B &amp; <span tts:color=\"red\">C</span><br />");
    const QByteArray vtt = TtmlTilVtt(Dokument(kropp));
    // Italic span tags go but their text stays; both break forms become CR LF; blanks at the start
    // of a line are dropped and trailing ones are kept. Paragraphs left with only blanks or breaks
    // give no cue, and entities and other spans pass through with only "</span>" removed. A
    // trailing break leaves an empty line, and the UTF-8 bytes come out unchanged.
    EXPECT_EQ(vtt.toStdString(), (Hode + "\r\n00:00:01.000 --> 00:00:03.000\r\n"
                                         "Bl\xC3\xA5"
                                         "b\xC3\xA6r og\r\ns\xC3\xB8t  \r\nNeste linje\r\n"
                                         "\r\n00:00:05.000 --> 00:00:07.000\r\n"
                                         "A\r\nB &amp; <span tts:color=\"red\">C\r\n\r\n")
                                     .toStdString());
}

TEST(TtmlTilVtt, AvsnittUtenSluttMerkeGirIngenReplikk) {
    const QByteArray ttml = "<p begin=\"00:00:01.000\" dur=\"00:00:01.000\">Uten slutt"
                            "<p begin=\"00:00:02.000\" dur=\"00:00:01.000\">Med slutt</p>";
    // The first paragraph is not closed before the second begins: it yields
    // nothing, and the second is read once, on its own.
    EXPECT_EQ(TtmlTilVtt(ttml).toStdString(),
              (Hode + "\r\n00:00:02.000 --> 00:00:03.000\r\nMed slutt\r\n").toStdString());
    // Many paragraphs that are never closed, and many before one "</p>".
    QByteArray mange;
    // 20000 unclosed paragraphs check that the search neither yields cues nor stalls on long
    // input.
    for (int i = 0; i < 20000; ++i)
        mange += "<p begin=\"00:00:01.000\">x";
    EXPECT_EQ(TtmlTilVtt(mange), Hode);
    // One "</p>" after them gives a single cue, the last paragraph's, with the 4 s default (1 →
    // 5).
    EXPECT_EQ(TtmlTilVtt(mange + "</p>").toStdString(),
              (Hode + "\r\n00:00:01.000 --> 00:00:05.000\r\nx\r\n").toStdString());
    EXPECT_EQ(TtmlTilVtt("<p begin=\"00:00:01.000\">Aldri slutt"), Hode);
}

// Fractions of one or two digits are scaled to milliseconds, and longer ones are cut to three
// (4567 → 456). Hours of 24, minutes of 60, "1:2:3", empty text and letters all read as zero.
TEST(TidFraKapittelTekst, LeserKlokkeslett) {
    const struct {
        const char* inn;
        const char* ut;
    } tilfeller[] = {
        {"00:00:01.5", "00:00:01.500"},   {"00:00:01.25", "00:00:01.250"},
        {"00:00:01", "00:00:01.000"},     {"01:02:03.4567", "01:02:03.456"},
        {"1:2:3", "00:00:00.000"},        {"24:00:00.000", "00:00:00.000"},
        {"00:60:00.000", "00:00:00.000"}, {"", "00:00:00.000"},
        {"abc", "00:00:00.000"},
    };
    for (const auto& t : tilfeller)
        EXPECT_EQ(TidTekst(TidFraKapittelTekst(t.inn)).toStdString(), t.ut) << t.inn;
}
