// The chapter step: the six sources, which one wins, and the chapter file.
#include "analysis/Kjoring.h"
#include "chapters/Kapitler.h"
#include "chapters/Tid.h"
#include "support/TestVisning.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// UTF-8 byte-order mark. Every expected chapter file starts with these three bytes, so the
// numbering test drops them with mid(3) before splitting into lines.
const QByteArray Bom = "\xEF\xBB\xBF";

// The chapter file as it must read: byte-order mark, CR LF after every line.
QByteArray Fil(std::initializer_list<std::pair<const char*, const char*>> kapitler) {
    // The mark comes first, ahead of the first chapter line.
    QByteArray ut = Bom;
    int n = 0;
    for (const auto& [tid, tittel] : kapitler) {
        // Numbers have at least two digits: chapter 9 becomes "09". rightJustified does not
        // truncate, so 110 stays "110". This matches the expected lines built by hand in the
        // long-list test.
        const QByteArray nn = QByteArray::number(++n).rightJustified(2, '0');
        // Each chapter gives two lines, CHAPTERnn=time and CHAPTERnnNAME=title. Each line ends in
        // CR LF, including the last one.
        ut += "CHAPTER" + nn + "=" + tid + "\r\nCHAPTER" + nn + "NAME=" + tittel + "\r\n";
    }
    return ut;
}

// One run of the chapter step. v is declared before k, so v is already constructed when k's
// initializer calls v.kjoring(). Swapping the two members would call into an unconstructed object.
struct Kjor {
    TestVisning v;
    Kjoring k = v.kjoring();
    explicit Kjor(const QByteArray& side, const QByteArray& dokument = {}) {
        // Only a body is passed in. The step receives it behind the head of an HTTP 200 response,
        // as one text in SideTekst.
        k.SideTekst = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + side;
        k.ProgramDokument = dokument;
    }
    std::string steg() {
        // The returned file name is stored in the programme, where the AvgrensKapitler tests pick
        // it up. The contents are returned as std::string so that gtest prints mismatches
        // readably. When no source yields chapters, the name is empty and the no-chapter test
        // expects "" here.
        v.program().KapFilnavn = KapittelSteg(StegFra(v), k.SideTekst, k.ProgramDokument, k.Tittel);
        return LesFil(v.program().KapFilnavn).toStdString();
    }
    // Files in the temp folder, sorted by name. This lets a test count how many chapter files were
    // written.
    QStringList filer() { return QDir(v.oppsett().temp).entryList(QDir::Files, QDir::Name); }
};

// Chapter menu of the page (source 1).
const QByteArray Meny =
    "<ul class=\"menu-menu chapter-menu\">\n"
    "<li><a href=\"#\" data-ga-action=\"indexpoint\" title=\"0 Velkommen (Spill av)\">Velkommen</a></li>\n"
    "<li><a href=\"#\" data-ga-action=\"indexpoint\" title=\"75.5 Intro (Spill av)\">Intro</a></li>\n"
    "<li><a href=\"#\" data-ga-action=\"indexpoint\" title=\"1:02:03 Sj\xC3\xB8"
    "en &amp;  fjellet (Spill av) (Spill av)\">x</a></li>\n"
    "<li><a href=\"#\" data-ga-action=\"indexpoint\" title=\"3725 Siste\">x</a></li>\n"
    "</ul>\n";

// Index points of a programme document (sources 2 and 3).
QByteArray Dokument(const QByteArray& merke) {
    // The key decides which source reads the list: "shortIndexPoints" for source 2, "indexPoints"
    // for source 3. The entries cover escaped quotes, an entity, padding spaces, fractional
    // seconds and PT1H30S with no minutes.
    return "{\"id\":\"UTPRG1\",\"" + merke +
           "\":[{\"title\":\"Start\",\"startPoint\":\"PT0S\",\"description\":\"\"},"
           "{\"title\":\"Fem\",\"startPoint\":\"PT5S\"},{\"title\":\"F\xC3\xB8rtifem\",\"startPoint\":"
           "\"PT45S\"},"
           "{\"title\":\"Han sa \\\"hei\\\"\",\"startPoint\":\"PT2M5.5S\"},"
           "{\"title\":\"  Sj\xC3\xB8"
           "en &amp; fjellet \",\"startPoint\":\"PT1H30S\"},"
           "{\"title\":\"Slutt\",\"startPoint\":\"PT1H2M3.25S\"}],\"duration\":\"PT1H10M\"}";
}

} // namespace

TEST(KapittelSteg, Kilde1MenyISiden) {
    Kjor kj("<html><body>" + Meny + "</body></html>");
    // Worked values: "75.5" is 75.5 s, so 00:01:15.5, with the fraction kept as written and not
    // padded. "3725" is 1 h 2 min 5 s, so 01:02:05.000. The clock text "1:02:03" passes unchanged
    // apart from ".000". One trailing "(Spill av)" is cut and the second stays. &amp; is decoded
    // and the double space becomes one.
    EXPECT_EQ(kj.steg(), Fil({{"00:00:00.000", "Velkommen"},
                              {"00:01:15.5", "Intro"},
                              {"1:02:03.000", "Sj\xC3\xB8"
                                              "en & fjellet (Spill av)"},
                              {"01:02:05.000", "Siste"}})
                             .toStdString());
    // The suffix of the file name carries the number of the source that produced it.
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters1.txt")));
    // A successful step logs exactly one line, naming the file.
    EXPECT_EQ(kj.v.logg, QStringList{QStringLiteral("Kapitler ") + kj.v.program().KapFilnavn +
                                     QStringLiteral(" lastet ned")});
}

TEST(KapittelSteg, Kilde1StopperVedFoersteUgyldigeTall) {
    Kjor kj("<a data-ga-action=\"indexpoint\" title=\"10 En\">x</a>"
            "<a data-ga-action=\"indexpoint\" title=\"1x Feil\">x</a>"
            "<a data-ga-action=\"indexpoint\" title=\"30 Tre\">x</a>");
    // "1x" is no number, so reading stops there. "30 Tre" after it is never taken, although its
    // time is valid.
    EXPECT_EQ(kj.steg(), Fil({{"00:00:10.000", "En"}}).toStdString());
}

TEST(KapittelSteg, ForsteKildeMedKapitlerVinner) {
    // Source 1 wins over source 4; a later source never writes its own file.
    Kjor kj(Meny + "<script>{\"chapters\":[{\"title\":\"Fire\",\"timeline\":10,\"x\":1}]}</script>",
            Dokument("shortIndexPoints"));
    // The page holds source 1 and source 4 chapters and the document holds source 2 chapters. Only
    // the first source's file may appear.
    kj.steg();
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters1.txt")));
    EXPECT_EQ(kj.filer().size(), 1);
}

TEST(KapittelSteg, Kilde2OgKilde3IsoTiderOgTitler) {
    Kjor kort("", Dokument("shortIndexPoints"));
    // ISO durations are turned into clock text: PT2M5.5S is 125.5 s, so 00:02:05.500, and PT1H30S
    // gives 01:00:30.000. Source 2 trims the padding spaces, decodes &amp; and unescapes the
    // quotes.
    EXPECT_EQ(kort.steg(), Fil({{"00:00:00.000", "Start"},
                                {"00:00:05.000", "Fem"},
                                {"00:00:45.000", "F\xC3\xB8rtifem"},
                                {"00:02:05.500", "Han sa \"hei\""},
                                {"01:00:30.000", "Sj\xC3\xB8"
                                                 "en & fjellet"},
                                {"01:02:03.250", "Slutt"}})
                               .toStdString());
    EXPECT_TRUE(kort.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters2.txt")));

    // Source 3 leaves entities alone and writes the document's own bytes, not
    // the bytes read as Windows-1252 letters and encoded once more.
    Kjor lang("", Dokument("indexPoints"));
    EXPECT_EQ(lang.steg(), Fil({{"00:00:00.000", "Start"},
                                {"00:00:05.000", "Fem"},
                                {"00:00:45.000", "F\xC3\xB8rtifem"},
                                {"00:02:05.500", "Han sa \"hei\""},
                                {"01:00:30.000", "Sj\xC3\xB8"
                                                 "en &amp; fjellet"},
                                {"01:02:03.250", "Slutt"}})
                               .toStdString());
    EXPECT_TRUE(lang.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters3.txt")));
}

TEST(KapittelSteg, KortIndeksUtenTitlerLarKilde3Prove) {
    // An empty shortIndexPoints list counts as no chapters, so the step goes on to indexPoints.
    // PT1M gives 00:01:00.000.
    Kjor kj("", "{\"indexPoints\":[{\"title\":\"Eneste\",\"startPoint\":\"PT1M\"}],\"shortIndexPoints\":[]}");
    EXPECT_EQ(kj.steg(), Fil({{"00:01:00.000", "Eneste"}}).toStdString());
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters3.txt")));
}

TEST(KapittelSteg, Kilde4HeleSekunder) {
    const QByteArray lenke = "\\u003Ca class=\\u0022ch-title\\u0022 href=\\u0022#\\u0022 data-original-title="
                             "\\u0022\\u0022 title=\\u0022\\u0022 style=\\u0022cursor: wait;\\u0022\\u003E";
    Kjor kj("<script>var data = {\"chapters\":[{\"title\":\"Innledning\",\"timeline\":0,\"id\":1},"
            "{\"title\":\"" +
            lenke +
            "Del to\\u003C\\/a\\u003E\",\"timeline\":3725,\"id\":2},"
            "{\"title\":\"Over et d\\u00f8gn\",\"timeline\":90000,\"id\":3}]};</script>");
    EXPECT_EQ(kj.steg(), Fil({{"00:00:00.000", "Innledning"},
                              {"01:02:05.000", "Del to"},
                              {"25:00:00.000", "Over et d\xC3\xB8gn"}})
                             .toStdString());
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters4.txt")));
}

TEST(KapittelSteg, Kilde5TiderMedBokstaver) {
    Kjor kj("<div id=\"indexPoints\" class=\"index-points\"><select>"
            "<option value=\"5\" title=\"5s Fem\">5s Fem</option>"
            "<option value=\"45\" title=\"45s F&oslash;rtifem\">x</option>"
            "<option value=\"125\" title=\"2m5s To  minutter\">x</option>"
            "<option value=\"3723\" title=\"1h2m3s En time\">x</option>"
            "<option value=\"12\" title=\"12.5s Med br\xC3\xB8k\">x</option>"
            "<option>Kapitler</option></select></div>"
            "<p title=\"9s Etter listen\"></p>");
    // Letter-marked times: "2m5s" is 125 s, "1h2m3s" is 3723 s. "12.5s" loses its fraction, giving
    // 00:00:12.000. The list order is kept, so 12 s comes after 3723 s. Reading ends at the option
    // with no title, so the <p> title after the list is never read.
    EXPECT_EQ(kj.steg(), Fil({{"00:00:05.000", "Fem"},
                              {"00:00:45.000", "F\xC3\xB8rtifem"},
                              {"00:02:05.000", "To minutter"},
                              {"01:02:03.000", "En time"},
                              {"00:00:12.000", "Med br\xC3\xB8k"}})
                             .toStdString());
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters5.txt")));
}

TEST(KapittelSteg, Kilde6IndekspunkterISidedata) {
    Kjor kj("<script>window.data = "
            "{\"id\":7,\"indexPoints\":[{\"title\":\"\\u00c5pning\",\"startPoint\":\"PT0S\"},"
            "{\"title\":\"Han sa \\\"hei\\\"\",\"startPoint\":\"PT1M30.5S\"},"
            "{\"title\":\"Slutt\\u003C\\/a\\u003E\",\"startPoint\":\"PT1H2M3S\"}],"
            "\"playlist\":[{\"title\":\"Ikke et kapittel\",\"startPoint\":\"PT9S\"}]};</script>");
    EXPECT_EQ(kj.steg(), Fil({{"00:01:30.500", "Han sa \"hei\""}, {"01:02:03.000", "Slutt"}}).toStdString());
    EXPECT_TRUE(kj.v.program().KapFilnavn.endsWith(QStringLiteral("-temp-chapters6.txt")));
}

TEST(KapittelSteg, Kilde6NormalisererStartpunkter) {
    Kjor kj(",\"indexPoints\":[{\"title\":\"A\",\"startPoint\":\"PT300S\"},"
            "{\"title\":\"B\",\"startPoint\":\"PT90M\"}]");
    // Units past their range carry over: PT300S gives 00:05:00.000 and PT90M gives 01:30:00.000.
    EXPECT_EQ(kj.steg(), Fil({{"00:05:00.000", "A"}, {"01:30:00.000", "B"}}).toStdString());
}

TEST(KapittelSteg, UgyldigeTiderGirKonverteringsfeil) {
    Kjor fire("{\"chapters\":[{\"title\":\"A\",\"timeline\":12.5,\"id\":1}]}");
    // Source 4 accepts only whole seconds, so timeline 12.5 throws.
    EXPECT_THROW(fire.steg(), Konverteringsfeil);
    Kjor seks(",\"indexPoints\":[{\"title\":\"A\",\"startPoint\":\"PT1.5H\"}]");
    EXPECT_THROW(seks.steg(), Konverteringsfeil);
    // The throw leaves steg before the assignment, so no file name is stored.
    EXPECT_TRUE(seks.v.program().KapFilnavn.isEmpty());
}

TEST(KapittelSteg, ElleveKapitlerNummereres) {
    QByteArray side;
    for (int i = 1; i <= 11; ++i)
        side += "<a data-ga-action=\"indexpoint\" title=\"" + QByteArray::number(i * 60) + " Del " +
                QByteArray::number(i) + "\">x</a>\n";
    Kjor kj(side);
    const QByteArray fil = QByteArray::fromStdString(kj.steg());
    // After the mark is dropped, splitting on '\n' leaves the '\r' on each line. Eleven chapters
    // give 22 lines plus an empty tail. Chapter 9's time line is at index (9-1)*2 = 16.
    const QList<QByteArray> linjer = fil.mid(3).split('\n');
    ASSERT_EQ(linjer.size(), 23); // 22 lines and the empty rest after the last CR LF
    EXPECT_EQ(linjer[16], "CHAPTER09=00:09:00.000\r");
    EXPECT_EQ(linjer[17], "CHAPTER09NAME=Del 9\r");
    EXPECT_EQ(linjer[18], "CHAPTER10=00:10:00.000\r");
    EXPECT_EQ(linjer[21], "CHAPTER11NAME=Del 11\r");
    EXPECT_EQ(linjer[22], "");
}

TEST(KapittelSteg, DebugKopiMedSammeInnhold) {
    Kjor kj("<a data-ga-action=\"indexpoint\" title=\"10 En\">x</a>");
    // ':' and '/' cannot stand in a file name. The copy is expected as "Sjø_ del 1_2.txt", with
    // both turned into '_'.
    kj.k.Tittel = QStringLiteral("Sjø: del 1/2");
    kj.v.settValg(Valg::Debug, true);
    const std::string fil = kj.steg();
    // With Debug on, the first log line reports the HTML chapter load.
    EXPECT_EQ(kj.v.logg.value(0), QStringLiteral("Debug: Laster HTML kapitler"));
    EXPECT_EQ(LesFil(kj.v.oppsett().temp + QStringLiteral("/Sjø_ del 1_2.txt")).toStdString(), fil);
}

// A title of 300 bytes: the copy's name is cut to 255 bytes, and the
// chapters are there.
TEST(KapittelSteg, DebugKopiAvLangTittel) {
    Kjor kj("<a data-ga-action=\"indexpoint\" title=\"10 En\">x</a>");
    // Each 'ø' takes 2 bytes in UTF-8, so 150 of them make 300 bytes. 125 of them plus ".txt" make
    // 254 bytes, while 126 would make 256. The expected name is therefore cut to whole characters
    // below the 255-byte limit.
    kj.k.Tittel = QString(150, QChar(u'ø'));
    kj.v.settValg(Valg::Debug, true);
    const std::string fil = kj.steg();
    EXPECT_FALSE(fil.empty());
    EXPECT_EQ(
        LesFil(kj.v.oppsett().temp + u'/' + QString(125, QChar(u'ø')) + QStringLiteral(".txt")).toStdString(),
        fil);
}

TEST(KapittelSteg, IngenKapitlerIngenFil) {
    // No source yields chapters here. The title has no time, the indexPoints div holds no options,
    // and both document lists are empty.
    Kjor kj("<a data-ga-action=\"indexpoint\" title=\"Ingen tid\">x</a>"
            "<div id=\"indexPoints\" class=\"x\"></div>",
            "{\"shortIndexPoints\":[],\"indexPoints\":[]}");
    EXPECT_EQ(kj.steg(), "");
    EXPECT_TRUE(kj.v.program().KapFilnavn.isEmpty());
    EXPECT_TRUE(kj.filer().isEmpty());
    // When nothing is found there is no file, no name and not even a log line.
    EXPECT_TRUE(kj.v.logg.isEmpty());
}

// Long lists, and entries whose markers lie far ahead: each source reads its
// document front to back once and still gives the same chapters.
TEST(KapittelSteg, LangeListerIAlleKilder) {
    // The list has 20000 entries; 20000 s is 05:33:20, which is under a day.
    const int n = 20000;
    QByteArray seks = ",\"indexPoints\":[";
    QByteArray to = "{\"shortIndexPoints\":[";
    QByteArray fire = "{\"chapters\":[";
    QByteArray en = "<ul class=\"menu-menu chapter-menu\">";
    QByteArray forventet = Bom;
    for (int i = 1; i <= n; ++i) {
        const QByteArray s = QByteArray::number(i);
        // Padding below 10 mirrors Fil's two-digit minimum; from 10 upward the number is used as
        // it is.
        const QByteArray nn = i < 10 ? "0" + s : s;
        // QTime can build the expected times here because every i stays below 86400 s.
        const QByteArray tid = QTime(0, 0).addSecs(i).toString("hh:mm:ss").toLatin1() + ".000";
        // Each source 6 entry is followed by a comma, including the last one, and the list closes
        // right after it.
        seks += "{\"title\":\"K" + s + "\",\"startPoint\":\"PT" + s + "S\"},";
        to += QByteArray(i > 1 ? "," : "") + "{\"title\":\"K" + s + "\",\"startPoint\":\"PT" + s + "S\"}";
        fire += "{\"title\":\"K" + s + "\",\"timeline\":" + s + ",\"id\":1},";
        en += "<li data-ga-action=\"indexpoint\" title=\"" + s + " K" + s + "\">x</li>";
        forventet += "CHAPTER" + nn + "=" + tid + "\r\nCHAPTER" + nn + "NAME=K" + s + "\r\n";
    }
    seks += "]";
    to += "]}";
    fire += "]}";
    // Sources 1, 2, 4 and 6 must each turn the same 20000 chapters into the same file.
    for (const auto& [side, dokument] : {std::pair{en, QByteArray()}, std::pair{QByteArray(), to},
                                         std::pair{fire, QByteArray()}, std::pair{seks, QByteArray()}}) {
        Kjor kj(side, dokument);
        const std::string fil = kj.steg();
        // Comparing with == keeps a failure report to the first 400 characters instead of two huge
        // strings.
        EXPECT_TRUE(fil == forventet.toStdString()) << fil.substr(0, 400);
    }
}

TEST(KapittelSteg, Kilde6DelerStartpunktMedSenereTitler) {
    // Titles without a start point of their own take the next one, as before.
    Kjor kj(
        ",\"indexPoints\":[{\"title\":\"A\"},{\"title\":\"B\"},{\"title\":\"C\",\"startPoint\":\"PT5S\"}]");
    // A and B have no start point, so each takes C's PT5S. All three chapters come out at
    // 00:00:05.000.
    EXPECT_EQ(kj.steg(),
              Fil({{"00:00:05.000", "A"}, {"00:00:05.000", "B"}, {"00:00:05.000", "C"}}).toStdString());
}

// A chapter past a day keeps its hours in every source: none wraps round to
// the hour of the day.
TEST(KapittelSteg, TiderOverEttDognGarIkkeRundt) {
    const struct {
        QByteArray side;
        QByteArray dokument;
        const char* tid;
    } tilfeller[] = {
        {"<ul class=\"menu-menu chapter-menu\"><a data-ga-action=\"indexpoint\" title=\"90008 X\">",
         {},
         "25:00:08.000"},
        {{}, "{\"shortIndexPoints\":[{\"title\":\"X\",\"startPoint\":\"PT25H8S\"}]}", "25:00:08.000"},
        {{}, "{\"indexPoints\":[{\"title\":\"X\",\"startPoint\":\"PT24H0M8S\"}]}", "24:00:08.000"},
        {"{\"chapters\":[{\"title\":\"X\",\"timeline\":86408,\"id\":1}]}", {}, "24:00:08.000"},
        {"<div id=\"indexPoints\" class=\"x\"><option title=\"25h0m8s X\"><option>Kapitler</option>",
         {},
         "25:00:08.000"},
        {",\"indexPoints\":[{\"title\":\"X\",\"startPoint\":\"PT24H0M8S\"}]", {}, "24:00:08.000"},
        {",\"indexPoints\":[{\"title\":\"X\",\"startPoint\":\"PT24H\"}]", {}, "24:00:00.000"},
    };
    // Worked cases: 90008 s is 25 h 0 min 8 s, so 25:00:08.000, and 86408 s gives 24:00:08.000.
    // Every source must keep hours past 23.
    for (const auto& t : tilfeller) {
        Kjor kj(t.side, t.dokument);
        EXPECT_EQ(kj.steg(), Fil({{t.tid, "X"}}).toStdString())
            << t.side.constData() << t.dokument.constData();
    }
}

// The chapters are held to the programme's length once it is known: one that
// starts before 0 or at or after the end is left out with a line in the log,
// the rest are numbered anew, and a file left empty goes.
TEST(AvgrensKapitler, KapitlerUtenforProgrammetUtelates) {
    // Against a length of 600 s, 86408 is past the end, 3 is inside, -5 is before 0, and 600 is
    // exactly at the end, which counts as outside.
    Kjor kj("{\"chapters\":[{\"title\":\"D\\u00f8gn\",\"timeline\":86408,\"id\":1},"
            "{\"title\":\"Tre\",\"timeline\":3,\"id\":2},"
            "{\"title\":\"F\\u00f8r\",\"timeline\":-5,\"id\":3},"
            "{\"title\":\"Ved slutten\",\"timeline\":600,\"id\":4}]}");
    kj.steg();
    QString& fil = kj.v.program().KapFilnavn;
    const QString navn = fil;
    // Only "Tre" survives, renumbered as CHAPTER01, and the file keeps its name. The log numbers
    // the dropped chapters by their old positions 1, 3 and 4. The chapter before 0 is logged
    // without the programme length.
    AvgrensKapitler(StegFra(kj.v), fil, 600);
    EXPECT_EQ(fil, navn);
    EXPECT_EQ(LesFil(fil), Fil({{"00:00:03.000", "Tre"}}));
    EXPECT_EQ(kj.v.logg.filter(QStringLiteral("Info: ")),
              (QStringList{
                  QStringLiteral("Info: Kapittel 1 (D\u00f8gn) ved 24:00:08.000 ligger utenfor programmet "
                                 "(lengde 00:10:00.000) og er utelatt"),
                  QStringLiteral("Info: Kapittel 3 (F\u00f8r) ved -00:00:05.000 ligger utenfor programmet og "
                                 "er utelatt"),
                  QStringLiteral("Info: Kapittel 4 (Ved slutten) ved 00:10:00.000 ligger utenfor "
                                 "programmet (lengde 00:10:00.000) og er utelatt")}));

    // A length not known holds back only what starts before 0; a file whose
    // chapters are all inside stays as the source wrote it.
    Kjor ukjent("{\"chapters\":[{\"title\":\"A\",\"timeline\":-1,\"id\":1},"
                "{\"title\":\"B\",\"timeline\":86408,\"id\":2}]}");
    ukjent.steg();
    // A length of 0 counts as unknown. Only the chapter at -1 s goes; the one at 86408 s stays.
    AvgrensKapitler(StegFra(ukjent.v), ukjent.v.program().KapFilnavn, 0);
    EXPECT_EQ(LesFil(ukjent.v.program().KapFilnavn), Fil({{"24:00:08.000", "B"}}));
    const QByteArray forHold = LesFil(ukjent.v.program().KapFilnavn);
    // With a length of 90000 s every chapter lies inside, and the file must stay byte for byte as
    // it was.
    AvgrensKapitler(StegFra(ukjent.v), ukjent.v.program().KapFilnavn, 90000);
    EXPECT_EQ(LesFil(ukjent.v.program().KapFilnavn), forHold);

    // Nothing left: no chapter file.
    Kjor alle("{\"chapters\":[{\"title\":\"A\",\"timeline\":700,\"id\":1}]}");
    alle.steg();
    const QString alleFil = alle.v.program().KapFilnavn;
    // The only chapter, at 700 s, lies past 600 s. The file is deleted and the stored name is
    // cleared.
    AvgrensKapitler(StegFra(alle.v), alle.v.program().KapFilnavn, 600);
    EXPECT_TRUE(alle.v.program().KapFilnavn.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(alleFil));
}

// The chapter file's lines, as post-processing reads them: numbering anew
// keeps the names, also ones that hold "=" and past chapter 99.
TEST(AvgrensKapitler, NummererPaNyttOgBeholderNavn) {
    QStringList linjer;
    for (int i = 0; i < 120; ++i)
        linjer << QStringLiteral("CHAPTER%1=%2")
                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                      .arg(QString::fromLatin1(KlokkeTekst(i * 1000)))
               << QStringLiteral("CHAPTER%1NAME=a = %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i);
    QStringList utelatt;
    // Times and limit are in the same unit. Chapters i = 0..109 lie below 110000 and stay, giving
    // 110 × 2 = 220 lines. i = 110..119 go, which is 10 omitted. The names keep everything after
    // the first '=' ("a = 109"), and numbering reaches three digits.
    const QStringList ut = KapitlerInnenfor(linjer, 110000, utelatt);
    ASSERT_EQ(ut.size(), 220);
    EXPECT_EQ(utelatt.size(), 10);
    EXPECT_EQ(ut[0], QStringLiteral("CHAPTER01=00:00:00.000"));
    EXPECT_EQ(ut[219], QStringLiteral("CHAPTER110NAME=a = 109"));
    // A time that is no clock text cannot be judged and stays.
    const QStringList rar{QStringLiteral("CHAPTER01=abc.000"), QStringLiteral("CHAPTER01NAME=X")};
    // "abc" is no clock text, so the lines come back unchanged even against a limit.
    EXPECT_EQ(KapitlerInnenfor(rar, 1000, utelatt), rar);
}

// A chapter listed out of order (3 s after 12 s) comes in its place in time,
// numbered anew, the file rewritten; a time that is no clock text keeps its
// place after the chapter before it.
TEST(AvgrensKapitler, KapitlerIRekkefolgeEtterTid) {
    Kjor kj("{\"chapters\":[{\"title\":\"Tolv\",\"timeline\":12,\"id\":1},"
            "{\"title\":\"Tre\",\"timeline\":3,\"id\":2},"
            "{\"title\":\"Tjue\",\"timeline\":20,\"id\":3}]}");
    kj.steg();
    // The chapters listed at 12, 3 and 20 s are sorted to 3, 12 and 20 and renumbered. None is out
    // of range, so no Info line is logged.
    AvgrensKapitler(StegFra(kj.v), kj.v.program().KapFilnavn, 600);
    EXPECT_EQ(LesFil(kj.v.program().KapFilnavn),
              Fil({{"00:00:03.000", "Tre"}, {"00:00:12.000", "Tolv"}, {"00:00:20.000", "Tjue"}}));
    EXPECT_TRUE(kj.v.logg.filter(QStringLiteral("Info: ")).isEmpty());

    QStringList utelatt;
    const QStringList linjer{"CHAPTER01=00:00:09.000", "CHAPTER01NAME=Ni",       "CHAPTER02=rar",
                             "CHAPTER02NAME=Rar",      "CHAPTER03=00:00:01.000", "CHAPTER03NAME=En"};
    // Length 0 means unknown. "rar" stays right after "Ni", the chapter it followed, while "En" at
    // 1 s moves to the front.
    EXPECT_EQ(KapitlerInnenfor(linjer, 0, utelatt),
              (QStringList{"CHAPTER01=00:00:01.000", "CHAPTER01NAME=En", "CHAPTER02=00:00:09.000",
                           "CHAPTER02NAME=Ni", "CHAPTER03=rar", "CHAPTER03NAME=Rar"}));
}
