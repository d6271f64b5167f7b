// The subtitle sources against the fake services: which source fills the
// WebVTT slot, the files byte for byte, and the subtitle page converted to SRT.
#include "analysis/Kjoring.h"
#include "chapters/Tid.h"
#include "subtitles/UndertekstKilder.h"
#include "support//FalskTjener.h"
#include "support/TestVisning.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// KILDEMAPPE expands to a string literal, so it joins the path at compile time; the fixtures lie
// below this folder under one folder per fake host.
const QString Verden = QStringLiteral(KILDEMAPPE "/tests/fake/undertekst");
// Every subtitle file written starts with these bytes, so each expected file is built with them in
// front.
const QByteArray Bom = "\xEF\xBB\xBF";

// The path starts with the host folder, as in "undertekst.vmt.localhost/ut-vtt/UTPRG1.vtt", so a
// saved file can be compared byte for byte with what the server sent.
QByteArray Fixtur(const QString& sti) {
    return LesFil(Verden + u'/' + sti);
}

class Undertekst : public ::testing::Test {
  protected:
    // The view's address points at a programme page on the fake tv host, and the Referer check in
    // Kilde1VinnerOgKonvertererTtml compares against that address.
    Undertekst() : tjener({Verden}) {
        tjener.brukSomEndepunkter();
        v.taAdresse(tjener.adresse(QStringLiteral("tv.vmt.localhost")) +
                    QStringLiteral("/serie/ut-serie/UTPRG1"));
    }
    // Kept as Latin-1 bytes because it is spliced straight into the JSON text of the programme
    // document or the manifest.
    QByteArray adresse(const char* sti) {
        return tjener.adresse(QStringLiteral("undertekst.vmt.localhost")).toLatin1() + sti;
    }
    // ttml() gives the "subtitlesUrlPath" member that source 1 reads, and vtt() the "webVtt"
    // member. Their defaults name existing fixtures, so passing a missing path is how a test makes
    // a source fail.
    QByteArray ttml(const char* sti = "/ut-ttml/UTPRG1.ttml") {
        return "\"subtitlesUrlPath\":\"" + adresse(sti) + "\"";
    }
    QByteArray vtt(const char* sti = "/ut-vtt/UTPRG1.vtt") { return "\"webVtt\":\"" + adresse(sti) + "\""; }
    // Sorted by name, so a test can compare the whole leftover list, for example to show the TTML
    // file was removed.
    QStringList filer() { return QDir(v.oppsett().temp).entryList(QDir::Files, QDir::Name); }
    // The request paths the fake server logged, in order, showing which sources actually asked for
    // something.
    QStringList stier() {
        QStringList ut;
        for (const QJsonObject& f : tjener.foresporsler())
            ut << f.value(QStringLiteral("path")).toString();
        return ut;
    }
    // Runs source 1 before source 2 on the same VTT slot. The tests show source 2 sends no request
    // once source 1 has filled the slot.
    void programDokumentSteg() {
        TtmlFraProgramDokument(steg(), k.ProgramDokument, v.program().VttFilnavn);
        VttFraProgramDokument(steg(), k.ProgramDokument, v.program().VttFilnavn);
    }
    // Copies the view's URL text into the programme's address before building the step.
    Steg steg(TestVisning& w) {
        w.program().adresse = w.urlTekst;
        return StegFra(w);
    }
    Steg steg() { return steg(v); }
    // Takes the view as a parameter, so a test can use a second view and get a fresh, empty SRT
    // slot.
    void side(TestVisning& w) { UndertekstSide(steg(w), k.SideTekst, k.Tittel, w.program().SrtFilnavn); }

    FalskTjener tjener;
    TestVisning v;
    // Members are initialised in declaration order, so k must stay below v, whose kjoring() it is
    // built from.
    Kjoring k = v.kjoring();
};

// The converted TTML fixture, as the file must read.
const QByteArray KonvertertTtml = Bom +
                                  "WEBVTT\r\n"
                                  "\r\n00:00:02.120 --> 00:00:05.600\r\nHva skjer p\xC3\xA5 Fjellstua?\r\n"
                                  "\r\n00:00:06.000 --> 00:00:16.000\r\nVi g\xC3\xA5r opp\r\ntil toppen.\r\n"
                                  "\r\n00:00:19.040 --> 00:00:23.040\r\n\xC3\x86sj, s\xC3\xA5 bratt!\r\n"
                                  "\r\n00:00:30.500 --> 00:00:34.500\r\nBl\xC3\xA5"
                                  "b\xC3\xA6r og\r\n  multer.\r\n";

} // namespace

// With both markers present, only the TTML is fetched. It is converted into the VTT slot and then
// deleted, the request carries the view's address as Referer, and without Debug nothing is logged.
TEST_F(Undertekst, Kilde1VinnerOgKonvertererTtml) {
    k.ProgramDokument = "{\"id\":\"UTPRG1\"," + ttml() + "," + vtt() + "}";
    programDokumentSteg();
    const QString fil = v.program().VttFilnavn;
    EXPECT_TRUE(fil.endsWith(QStringLiteral("-temp-subs.vtt")));
    EXPECT_EQ(LesFil(fil).toStdString(), KonvertertTtml.toStdString());
    EXPECT_EQ(stier(), QStringList{QStringLiteral("/ut-ttml/UTPRG1.ttml")}); // source 2 never asked
    EXPECT_EQ(FalskTjener::hode(tjener.foresporsler().value(0), QStringLiteral("Referer")), v.url());
    EXPECT_EQ(filer(), QStringList{QFileInfo(fil).fileName()}); // the TTML file is gone
    EXPECT_TRUE(v.logg.isEmpty());
}

TEST_F(Undertekst, Kilde1MedDebugBeholderTtml) {
    v.settValg(Valg::Debug, true);
    k.ProgramDokument = "{" + ttml() + "}";
    TtmlFraProgramDokument(steg(), k.ProgramDokument, v.program().VttFilnavn);
    ASSERT_EQ(v.logg.size(), 2);
    // Cutting off the fixed log prefix leaves the path of the raw TTML file, which Debug keeps.
    const QString ttmlFil = v.logg[0].mid(QStringLiteral("Debug: Lagrer subs ttml 1 til ").size());
    EXPECT_TRUE(ttmlFil.endsWith(QStringLiteral("-temp-subs.ttml")));
    EXPECT_EQ(LesFil(ttmlFil), Fixtur(QStringLiteral("undertekst.vmt.localhost/ut-ttml/UTPRG1.ttml")));
    EXPECT_EQ(v.logg[1],
              QStringLiteral("Debug: Lagrer subs ttml konvertert til vtt 1 til ") + v.program().VttFilnavn);
}

// Two JSON objects joined together: the last "subtitlesUrlPath" names a missing file, so source 1
// fails and logs it. Source 2 then uses the last "webVtt", the existing one, and not the missing
// one from the first object.
TEST_F(Undertekst, FeiletKilde1LarKilde2Prove) {
    // The last marker counts, also after a second document was appended.
    k.ProgramDokument = "{" + ttml("/ut-ttml/UTPRG1.ttml") + "," + vtt("/ut-vtt/finnes-ikke.vtt") + "}{" +
                        ttml("/ut-ttml/finnes-ikke.ttml") + "," + vtt() + "}";
    v.settValg(Valg::Debug, true);
    programDokumentSteg();
    EXPECT_EQ(stier(), (QStringList{QStringLiteral("/ut-ttml/finnes-ikke.ttml"),
                                    QStringLiteral("/ut-vtt/UTPRG1.vtt")}));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: Nedlasting av subs ttml 1 \"") +
                          adresse("/ut-ttml/finnes-ikke.ttml") + QStringLiteral("\" feilet")));
    const QString fil = v.program().VttFilnavn;
    EXPECT_TRUE(fil.endsWith(QStringLiteral("-temp-subs.vtt")));
    EXPECT_EQ(LesFil(fil), Fixtur(QStringLiteral("undertekst.vmt.localhost/ut-vtt/UTPRG1.vtt")));
    EXPECT_EQ(v.logg.last(), QStringLiteral("Debug: Lagrer subs vtt 2 til ") + fil);
    // The failed TTML download leaves no file behind; only the VTT remains.
    EXPECT_EQ(filer().size(), 1);
}

TEST_F(Undertekst, Kilde3FyllerBareEnLedigPlass) {
    k.ManifestTekst = "{\"playable\":{" + vtt() + "}}";
    VttFraManifest(steg(), k.ManifestTekst, v.program().VttFilnavn);
    EXPECT_EQ(LesFil(v.program().VttFilnavn),
              Fixtur(QStringLiteral("undertekst.vmt.localhost/ut-vtt/UTPRG1.vtt")));

    // A slot already filled is left alone.
    const QString forrige = v.program().VttFilnavn;
    // The request log is cleared first, so the empty check below proves the second call made no
    // request at all.
    tjener.tomLogg();
    VttFraManifest(steg(), k.ManifestTekst, v.program().VttFilnavn);
    EXPECT_EQ(v.program().VttFilnavn, forrige);
    EXPECT_TRUE(tjener.foresporsler().isEmpty());
}

// An empty response counts as a failed download: the slot stays empty and Debug logs the failure
// under source 2.
TEST_F(Undertekst, TomtSvarErIngenUndertekst) {
    v.settValg(Valg::Debug, true);
    k.ProgramDokument = "{" + vtt("/ut-vtt/tom.vtt") + "}";
    VttFraProgramDokument(steg(), k.ProgramDokument, v.program().VttFilnavn);
    EXPECT_TRUE(v.program().VttFilnavn.isEmpty());
    EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: Nedlasting av subs vtt 2 \"") + adresse("/ut-vtt/tom.vtt") +
                          QStringLiteral("\" feilet")));
}

TEST_F(Undertekst, SidekildeGirSrt) {
    k.SideTekst = "<a href=\"/programsubtitles/feil/UT\">x</a>"
                  "<div data-subtitlesurl=\"/programsubtitles/html/ut-serie/UTSRT01\"></div>";
    side(v);
    // The request goes to the data-subtitlesurl path with its "/html" segment removed, not to the
    // earlier link.
    EXPECT_EQ(stier(), QStringList{QStringLiteral("/programsubtitles/ut-serie/UTSRT01")});
    const QString srt = v.program().SrtFilnavn;
    EXPECT_TRUE(srt.endsWith(QStringLiteral("-temp-subs.srt")));
    // The SRT has cues numbered from 1, a comma before the milliseconds, a blank line after each
    // cue, and end times that wrap past midnight.
    EXPECT_EQ(LesFil(srt).toStdString(), (Bom + "1\r\n00:00:01,000 --> 00:00:03,500\r\nHei\r\n\r\n"
                                                "2\r\n00:00:04,200 --> 00:00:07,200\r\n<i>Bl\xC3\xA5"
                                                "b\xC3\xA6r</i> og\r\ns\xC3\xB8t & sur.\r\n\r\n"
                                                "3\r\n00:00:08,000 --> 00:00:10,000\r\nNull varighet\r\n\r\n"
                                                "4\r\n00:00:10,000 --> 00:00:14,000\r\n\r\n\r\n"
                                                "5\r\n23:59:59,000 --> 00:00:03,000\r\nOver midnatt\r\n\r\n")
                                             .toStdString());
    EXPECT_EQ(v.logg, QStringList{QStringLiteral("Undertekst ") + srt + QStringLiteral(" lastet ned")});
}

TEST_F(Undertekst, SidekildeDataBeginOgManglendeVarighet) {
    k.SideTekst = "<a href=\"/programsubtitles/ut-serie/UTSRT02\">";
    side(v);
    EXPECT_EQ(LesFil(v.program().SrtFilnavn).toStdString(),
              (Bom + "1\r\n00:00:01,500 --> 00:00:02,500\r\nF\xC3\xB8rste\r\n\r\n"
                     "2\r\n00:00:03,000 --> 00:00:04,000\r\nAndre\r\n\r\n")
                  .toStdString());

    // A second view gives the next page its own empty SRT slot.
    TestVisning v2;
    // A bare quoted path is enough for the address to be found.
    k.SideTekst = "\"/programsubtitles/ut-serie/UTSRT05\"";
    side(v2);
    EXPECT_EQ(LesFil(v2.program().SrtFilnavn).toStdString(),
              (Bom + "1\r\n00:00:05,000 --> 00:00:07,000\r\nUten varighet\r\n\r\n").toStdString());
}

TEST_F(Undertekst, SidekildeFjernerBareForsteHtml) {
    k.SideTekst = "data-subtitlesurl=\"/programsubtitles/html/ut-serie/html/UTSRT01\"";
    k.Tittel = QStringLiteral("Fjellstua");
    v.settValg(Valg::Debug, true);
    side(v);
    // Only the first "/html" is removed, so the path keeps its second one. The server has no such
    // file, no SRT is written, and the title is named in the error line.
    EXPECT_EQ(stier(), QStringList{QStringLiteral("/programsubtitles/ut-serie/html/UTSRT01")});
    EXPECT_TRUE(v.program().SrtFilnavn.isEmpty());
    EXPECT_EQ(v.logg.last(), QStringLiteral("Feil! Fjellstua.srt finnes ikke - hva skjer?"));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: Rå undertekst lagret i ")));
}

// A page without paragraphs leaves no file in the temp folder and logs only the error line.
TEST_F(Undertekst, SidekildeUtenAvsnittGirIngenFil) {
    k.SideTekst = "\"/programsubtitles/ut-serie/UTSRT04\"";
    k.Tittel = QStringLiteral("Fjellstua");
    side(v);
    EXPECT_TRUE(v.program().SrtFilnavn.isEmpty());
    EXPECT_TRUE(filer().isEmpty());
    EXPECT_EQ(v.logg, QStringList{QStringLiteral("Feil! Fjellstua.srt finnes ikke - hva skjer?")});
}

TEST_F(Undertekst, SidekildeMedDebugLagrerRaSide) {
    v.settValg(Valg::Debug, true);
    k.SideTekst = "\"/programsubtitles/ut-serie/UTSRT04\"";
    side(v);
    ASSERT_GE(v.logg.size(), 2);
    EXPECT_EQ(v.logg[0], QStringLiteral("Debug: Laster undertekst"));
    const QString f = v.logg[1].mid(QStringLiteral("Debug: Rå undertekst lagret i ").size());
    EXPECT_TRUE(f.endsWith(QStringLiteral("-debug-subs.txt")));
    const QByteArray innhold = LesFil(f);
    // The saved raw file holds the response header lines first, then an empty line and the body.
    EXPECT_TRUE(innhold.contains("Content-Type: ")) << innhold.constData(); // the header lines come first
    EXPECT_TRUE(innhold.endsWith("\r\n\r\n<div class=\"subtitles\">Ingen avsnitt</div>\r\n"));
}

TEST_F(Undertekst, UleseligTidIUndertekstsidenGirKonverteringsfeil) {
    k.SideTekst = "\"/programsubtitles/ut-serie/UTSRT03\"";
    // The unreadable time escapes from UndertekstSide as Konverteringsfeil, and the slot stays
    // empty.
    EXPECT_THROW(side(v), Konverteringsfeil);
    EXPECT_TRUE(v.program().SrtFilnavn.isEmpty());
}

// The subtitle page's conversion on its own: long pages, and paragraphs whose
// duration stands in a later paragraph.
TEST(SrtFraUndertekstside, LangSideOgDeltVarighet) {
    // The raw response, with its status line and blank line, is passed as it is, so the conversion
    // must skip the headers.
    QByteArray side = "HTTP/1.1 200 OK\r\n\r\n<div>";
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        side += "<p begin=\"00:00:01.000\">T" + QByteArray::number(i) + "</p>";
    side += "<p begin=\"00:00:01.000\" dur=\"00:00:03.000\">Siste</p></div>";
    const QList<QByteArray> l = SrtFraUndertekstside(side);
    // Three entries per cue (number, time line, text ending in CR LF): 20001 cues give 60003
    // entries.
    ASSERT_EQ(l.size(), 3 * (n + 1));
    // Every paragraph takes the first "dur=" after it: here the last one's.
    EXPECT_EQ(l[0], "1");
    EXPECT_EQ(l[1], "00:00:01,000 --> 00:00:04,000");
    EXPECT_EQ(l[2], "T0\r\n");
    // 3n + 2 is the text of the last cue, number n + 1.
    EXPECT_EQ(l[3 * n + 2], "Siste\r\n");
    // A paragraph without "</p>" before the next one has no text.
    const QList<QByteArray> u = SrtFraUndertekstside(
        "<p begin=\"00:00:01.000\" dur=\"00:00:01.000\">Uten slutt<p begin=\"00:00:02.000\">Med</p>");
    // The unclosed first paragraph keeps its own 1 s dur (1 → 2) but gets empty text. The second
    // has no dur after it and falls back to 2 s (2 → 4), where the TTML converter falls back to 4
    // s.
    EXPECT_EQ(u, (QList<QByteArray>{"1", "00:00:01,000 --> 00:00:02,000", "\r\n", "2",
                                    "00:00:02,000 --> 00:00:04,000", "Med\r\n"}));
}
