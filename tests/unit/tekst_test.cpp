/*
 * Tests the text helpers: Windows-1252 decoding and encoding, the staged decoder DekodHtml for
 * entities, escapes and mis-read UTF-8, the cleaning of characters not allowed in file names, temp
 * file names built from a TestVisning view, the last-occurrence search, and writing lines with
 * CRLF endings. Every DekodHtml suite shares the one parameterised fixture DekodHtmlTest. That
 * fixture feeds each DekodTilfelle row to DekodHtml and compares the result with the expected
 * text. feilLest makes the garbled inputs by reading a string's UTF-8 bytes as Windows-1252.
 * TempFilnavnTest sets a title on its view and matches the returned path against a pattern with a
 * timestamp.
 */
#include "support/TestVisning.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Lets the tables hold UTF-16 literals, where a \U escape becomes a surrogate pair inside the
// QString.
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}

// A Unicode text as it arrives from a page: its UTF-8 bytes read through Windows-1252.
QString feilLest(const QString& s) {
    // For example, ø has the UTF-8 bytes C3 B8, and read as Windows-1252 they give the two
    // characters Ã¸. The mojibake rows of DekodHtml expect to turn that back into ø.
    return Win1252(s.toUtf8());
}

} // namespace

// Builds all 256 byte values. ASCII and 0xA0-0xFF must come out as the same code points, and the
// 0x80-0x9F block as the typographic characters of the code page.
TEST(Win1252, TabellenForAttiTilNittiF) {
    QByteArray alle;
    for (int b = 0; b < 256; ++b)
        alle += char(b);
    const QString t = Win1252(alle);
    ASSERT_EQ(t.size(), 256);
    EXPECT_EQ(t[0x41], QChar(u'A'));
    EXPECT_EQ(t[0x80], QChar(u'\u20AC'));
    EXPECT_EQ(t[0x85], QChar(u'\u2026'));
    EXPECT_EQ(t[0x92], QChar(u'\u2019'));
    EXPECT_EQ(t[0x93], QChar(u'\u201C'));
    EXPECT_EQ(t[0x98], QChar(u'\u02DC'));
    EXPECT_EQ(t[0x9F], QChar(u'\u0178'));
    // The five bytes the code page leaves unassigned map to the C1 control with the same number.
    // This is what lets TilWin1252 give them back in the round trip below.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(t[b].unicode(), b) << b;
    EXPECT_EQ(t[0xA0], QChar(u'\u00A0'));
    EXPECT_EQ(t[0xF8], QChar(u'ø'));
    // Every byte survives the round trip.
    EXPECT_EQ(TilWin1252(t), alle);
}

TEST(Win1252, TegnUtenforTegnsettetBlirSporsmalstegn) {
    EXPECT_EQ(TilWin1252(u(u"a\u0100b\u4E2D\U0001F600")), QByteArray("a?b???"));
    // Control characters 0x80-0x9F that Windows-1252 assigns elsewhere have no byte.
    EXPECT_EQ(TilWin1252(u(u"\u0080\u0081")), QByteArray("?\x81"));
}

// Both sides are UTF-16 literals, so rows can carry surrogate pairs and literal backslashes.
struct DekodTilfelle {
    const char16_t* inn;
    const char16_t* ut;
};

class DekodHtmlTest : public testing::TestWithParam<DekodTilfelle> {};

// Each row goes through DekodHtml on its own. The instantiations below differ only in their names
// and rows.
TEST_P(DekodHtmlTest, Dekoder) {
    EXPECT_EQ(DekodHtml(u(GetParam().inn)), u(GetParam().ut));
}

INSTANTIATE_TEST_SUITE_P(
    Tabellen, DekodHtmlTest,
    testing::Values(DekodTilfelle{u"&#216;ya", u"Øya"}, DekodTilfelle{u"bl&aring;b&aelig;r", u"blåbær"},
                    DekodTilfelle{u"&Aelig;&AElig;", u"Æ&AElig;"}, // only the listed spelling
                    DekodTilfelle{u"&quot;Hei&quot; &lt;b&gt;", u"\"Hei\" <b>"},
                    DekodTilfelle{u"Tom&#39;s", u"Tom's"}, DekodTilfelle{u"Sj\u00C3\u00B8en", u"Sjøen"},
                    DekodTilfelle{u"\u00C3\u2026lesund", u"Ålesund"},
                    DekodTilfelle{u"\u00C3\u00A0 la", u"à la"},
                    DekodTilfelle{u"1\u00E2\u20AC\u201C2", u"1-2"}, // en dash becomes a hyphen
                    DekodTilfelle{u"\u00C2\u00ABSitat\u00C2\u00BB", u"«Sitat»"},
                    DekodTilfelle{u"\u00C3\u02DCst \u00C3\u2020re", u"Øst Ære"},
                    DekodTilfelle{u"\\u00e5 \\u00c5 \\u00f8\\u0026\\u2019", u"å Å ø&'"},
                    // Rows run in order over the result of the previous ones.
                    DekodTilfelle{u"\\u0026amp;", u"&"}));

// The general entity step decodes &amp;, decimal references and hex references. The hex marker can
// be x, X or $, so &#$42; gives B. A reference above the basic plane gives a surrogate pair. The
// step is all or nothing: a bare '&', an unknown name, a missing ';' or digits, a value above
// 0x10FFFF, a lone surrogate or too many digits leaves the whole text as it was.
INSTANTIATE_TEST_SUITE_P(
    StandardSteget, DekodHtmlTest,
    testing::Values(DekodTilfelle{u"Ting &amp; tang", u"Ting & tang"},
                    DekodTilfelle{u"Tom&#x27;s &#X41;&#$42;&#67;", u"Tom's ABC"},
                    DekodTilfelle{u"&#x1F600;", u"\U0001F600"}, // surrogate pair
                    DekodTilfelle{u"&amp;lt;", u"&lt;"},        // no second round
                    // Any other ampersand drops the whole step.
                    DekodTilfelle{u"Ting &amp; tang &nbsp;", u"Ting &amp; tang &nbsp;"},
                    DekodTilfelle{u"a?b=1&c=2 &amp;", u"a?b=1&c=2 &amp;"},
                    DekodTilfelle{u"slutt &amp; &", u"slutt &amp; &"},
                    DekodTilfelle{u"&#abc; &amp;", u"&#abc; &amp;"},
                    DekodTilfelle{u"&#65 &amp;", u"&#65 &amp;"}, DekodTilfelle{u"&amp;&#65", u"&amp;&#65"},
                    DekodTilfelle{u"&#; &amp;", u"&#; &amp;"}, DekodTilfelle{u"&#x; &amp;", u"&#x; &amp;"},
                    DekodTilfelle{u"&#1114112; &amp;", u"&#1114112; &amp;"},
                    DekodTilfelle{u"&#xD800; &amp;", u"&#xD800; &amp;"},
                    DekodTilfelle{u"&#99999999999999999999; &amp;", u"&#99999999999999999999; &amp;"},
                    // The table still runs when the step fails.
                    DekodTilfelle{u"&oslash; &nbsp;", u"ø &nbsp;"}));

INSTANTIATE_TEST_SUITE_P(
    UEscapes, DekodHtmlTest,
    testing::Values(DekodTilfelle{u"caf\\u00e9", u"caf_"},
                    DekodTilfelle{u"\\u00E5ker", u"_ker"}, // upper-case hex
                    DekodTilfelle{u"a\\u00e9b\\u00e9c", u"a_b_c"}, DekodTilfelle{u"slutt\\u12", u"slutt_"},
                    DekodTilfelle{u"\\u", u"_"}, DekodTilfelle{u"\\\\u00e9", u"\\_"},
                    // A character outside the basic plane counts as one
                    // character: its surrogate pair is never cut in two.
                    DekodTilfelle{u"\\u123\U0001F600x", u"_x"}, DekodTilfelle{u"\\u123&#128512;x", u"_x"},
                    DekodTilfelle{u"a\\u1\U0001F600\U0001F600bc", u"a_c"},
                    DekodTilfelle{u"\\u\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", u"_\U0001F600"}));

// The text is 20000 copies of a 7-character unit, 140000 characters in all. Each copy must come
// out as "_x".
TEST(DekodHtml, LangeTeksterMedMangeEscapes) {
    // Every escape of a long text replaced, none left behind.
    QString t;
    for (int i = 0; i < 20000; ++i)
        t += QStringLiteral("\\u00e9x");
    const QString d = DekodHtml(t);
    EXPECT_EQ(d, QString(QStringLiteral("_x")).repeated(20000));
}

// Letters the table does not know, as UTF-8 read through Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Utf8Runer, DekodHtmlTest,
    testing::Values(DekodTilfelle{u"\u00C3\u00A4", u"ä"},               // Ã¤
                    DekodTilfelle{u"\u00C3\u2013rebro", u"Örebro"},     // Ã–
                    DekodTilfelle{u"Don\u00E2\u20AC\u2122t", u"Don’t"}, // â€™
                    DekodTilfelle{u"\u00C5\u00A0koda", u"Škoda"},
                    DekodTilfelle{u"\u00E2\u201A\u00AC5", u"€5"},
                    DekodTilfelle{u"\u00F0\u0178\u02DC\u20AC", u"\U0001F600"}, // four bytes
                    DekodTilfelle{u"\u00C3\u0081", u"Á"},                      // unassigned byte 0x81
                    // Incomplete or invalid sequences stay.
                    DekodTilfelle{u"\u00C3", u"\u00C3"}, DekodTilfelle{u"\u00C3x", u"\u00C3x"},
                    DekodTilfelle{u"\u00C2 kr", u"\u00C2 kr"},
                    DekodTilfelle{u"\u00C1\u00A9", u"\u00C1\u00A9"},
                    DekodTilfelle{u"\u00E0\u20AC\u00AF", u"\u00E0\u20AC\u00AF"}, // overlong
                    DekodTilfelle{u"\u00ED\u00A0\u20AC", u"\u00ED\u00A0\u20AC"}, // surrogate
                    DekodTilfelle{u"\u00E2\u20AC", u"\u00E2\u20AC"},             // cut short
                    DekodTilfelle{u"\u00C3\u0100", u"\u00C3\u0100"},             // not in the code page
                    DekodTilfelle{u"Blåbær", u"Blåbær"}, DekodTilfelle{u"Ærlig talt", u"Ærlig talt"},
                    DekodTilfelle{u"", u""}));

TEST(DekodHtml, HeleUtf8TeksterLestSomWin1252) {
    // Only the en dash in the third text changes. The em dash in the fourth text comes back as it
    // was.
    for (const QString& s : {u(u"Smörgåsbord på Östermalm"), u(u"Ça coûte 5 €"), u(u"«Dagsrevyen» – 21"),
                             u(u"Ærø — Æble"), u(u"Ñandú ¿qué?")}) {
        QString forventet = s;
        forventet.replace(u'–', u'-'); // the table's own row wins
        EXPECT_EQ(DekodHtml(feilLest(s)), forventet) << s.toStdString();
    }
}

// The byte overload reads Windows-1252 first. That gives 0x93 and 0x94 as curly quotes, while the
// UTF-8 bytes of ø become Ã¸, which the later steps repair, and &amp; is decoded as well.
TEST(DekodHtml, ByteOverloadLeserWin1252) {
    EXPECT_EQ(DekodHtml(QByteArray("Sj\xC3\xB8"
                                   "en &amp; \x93"
                                   "x\x94")),
              u(u"Sjøen & “x”"));
}

TEST(FjernUlovligeTegn, ErstatterFemTegn) {
    EXPECT_EQ(FjernUlovligeTegn(QStringLiteral("A/B: C?")), QStringLiteral("A_B_ C_"));
    EXPECT_EQ(FjernUlovligeTegn(QStringLiteral("a\\b*c|d\"e<f>")), QStringLiteral("a_b_c|d\"e<f>"));
    EXPECT_EQ(FjernUlovligeTegn(u(u"Blåbær")), u(u"Blåbær"));
}

TEST(FjernUlovligeTegn, ErstatterKontrolltegn) {
    // C0, DEL and C1 controls go like the other illegal characters; the
    // printable characters around them stay.
    QString alle;
    // The bound is exclusive, so the loop covers 0x00 through 0xA0. That also checks that the
    // non-breaking space at 0xA0 is kept.
    for (char16_t c = 0; c < 0x00A1; ++c)
        alle += QChar(c);
    QString forventet;
    for (char16_t c = 0; c < 0x00A1; ++c) {
        // The illegal set: C0 controls below 0x20, DEL 0x7F and C1 0x80-0x9F, plus the five
        // characters from the test above.
        const bool ulovlig = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'?' || c == u'*' || c == u'\\' ||
                             c == u':' || c == u'/';
        forventet += ulovlig ? QChar(u'_') : QChar(c);
    }
    EXPECT_EQ(FjernUlovligeTegn(alle), forventet);
}

// navn sets the view's title and asks StegFra(v) for a temp file with the given suffix. forvent
// matches the whole path: folder, fixed prefix, timestamp, then the expected tail.
class TempFilnavnTest : public testing::Test {
  protected:
    TestVisning v;
    QString navn(const QString& tittel, const QString& suffiks) {
        v.settTittel(tittel);
        return StegFra(v).tempFil(suffiks);
    }
    // The timestamp has a four-digit year, two-digit fields joined by hyphens, a space between
    // date and time, and three-digit milliseconds after a dot. There are no colons in it.
    static QString tid() { return QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.\d{3})"); }
    void forvent(const QString& faktisk, const QString& mappe, const QString& hale) {
        // The folder and tail are escaped, so dots and slashes in them match literally. The
        // pattern is anchored at both ends, so nothing extra may surround them.
        const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(mappe) +
                                    QStringLiteral("/Temp-VmtStr-") + tid() +
                                    QRegularExpression::escape(hale) + QStringLiteral("$"));
        EXPECT_TRUE(re.match(faktisk).hasMatch()) << faktisk.toStdString();
    }
};

TEST_F(TempFilnavnTest, TomTittelGirEnBindestrek) {
    // With no title, the name is the timestamp, one hyphen, then the suffix.
    forvent(navn({}, QStringLiteral("temp-cover.jpg")), v.oppsett().temp, QStringLiteral("-temp-cover.jpg"));
}

TEST_F(TempFilnavnTest, TittelRensesOgParSlasSammen) {
    // The space and å each become '_', and the pair collapses to one, giving Nytt_r_. The '!' also
    // becomes '_'.
    forvent(navn(u(u"Nytt år!"), QStringLiteral("-replay-gain.txt")), v.oppsett().temp,
            QStringLiteral("-Nytt_r_-replay-gain.txt"));
    // Three underscores become two: one pass over non-overlapping pairs.
    forvent(navn(QStringLiteral("a???b"), QStringLiteral("x")), v.oppsett().temp, QStringLiteral("-a__b-x"));
    // In the title, hyphens become underscores too, so four hyphens give four underscores and then
    // two after pairing.
    forvent(navn(QStringLiteral("a----b"), QStringLiteral("x")), v.oppsett().temp, QStringLiteral("-a__b-x"));
    forvent(navn(QStringLiteral("Go-Go"), QStringLiteral("-meta.txt")), v.oppsett().temp,
            QStringLiteral("-Go_Go-meta.txt"));
    // A character outside the BMP is one character, not two.
    forvent(navn(u(u"x\U0001F600y"), QStringLiteral("s")), v.oppsett().temp, QStringLiteral("-x_y-s"));
}

// A title as long as a description: the name is cut to one a file system
// takes, and the file can be written.
TEST_F(TempFilnavnTest, LangTittelKortesTilEtFilnavn) {
    // The temp folder is pointed at the system temp folder so that the file can actually be
    // created.
    v.oppsett().temp = QDir::tempPath();
    for (const QString& suffiks :
         {QStringLiteral("temp-audio.mp3"), QStringLiteral("podcast-manifest.txt")}) {
        // 400 title characters are too long. The name is cut to 255 UTF-8 bytes, and the cut falls
        // inside the title, so the suffix stays whole after "xx-".
        const QString fil = navn(QString(400, QChar(u'x')), suffiks);
        EXPECT_EQ(QFileInfo(fil).fileName().toUtf8().size(), 255) << fil.toStdString();
        EXPECT_TRUE(fil.endsWith(QStringLiteral("xx-") + suffiks));
        QFile f(fil);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << fil.toStdString();
        // Removes the file again so that each pass leaves nothing behind.
        f.remove();
    }
}

TEST_F(TempFilnavnTest, ParIMappenSlasOgsaSammen) {
    // In the folder part, a pair collapses to one of the same character rather than to an
    // underscore. So "--" becomes "-", and three underscores become two.
    v.oppsett().temp = QStringLiteral("/tmp/a__b--c___d");
    forvent(navn(QStringLiteral("T"), QStringLiteral("s")), QStringLiteral("/tmp/a_b-c__d"),
            QStringLiteral("-T-s"));
}

// The tables show a 1-based position of the last match, with 0 for none, and a case-sensitive
// search. An empty needle gives the length of the haystack. Matches may overlap: "aa" in "aaa" is
// found at 2.
TEST(SisteForekomst, Hjorner) {
    struct T {
        const char* nal;
        const char* hoy;
        int pos;
    };
    for (const T& t :
         {T{"/", "a/b/c", 4}, T{"x", "abc", 0}, T{"", "abc", 3}, T{"", "", 0}, T{"a", "", 0},
          T{"abc", "abc", 1}, T{"abcd", "abc", 0}, T{"aa", "aaa", 2}, T{"A", "abca", 0}, T{"c", "abc", 3}}) {
        EXPECT_EQ(SisteForekomst(QByteArray(t.nal), QByteArray(t.hoy)), t.pos) << t.nal << " i " << t.hoy;
        // The same table runs through the QString overload, which must agree with the byte
        // version.
        EXPECT_EQ(SisteForekomst(QString::fromLatin1(t.nal), QString::fromLatin1(t.hoy)), t.pos);
    }
}

class SkrivLinjerTest : public testing::Test {
  protected:
    QTemporaryDir mappe;
    // This initializer uses mappe, so mappe has to stay declared before fil. Members are
    // constructed in declaration order.
    QString fil = mappe.filePath(QStringLiteral("linjer.txt"));
};

// Builds the array with the literal's compile-time length, minus its terminator. Embedded NUL
// bytes are kept, which the const char* constructor would stop at.
template <std::size_t N> QByteArray B(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

// Every LF, lone CR or CRLF becomes CRLF. A last line without a break gets one, and empty input
// writes an empty file.
TEST_F(SkrivLinjerTest, LinjeskiftBlirCrLf) {
    struct T {
        QByteArray inn, ut;
    };
    const T tilfeller[] = {
        {B(""), B("")},
        {B("a"), B("a\r\n")},
        {B("a\r\nb\r\n"), B("a\r\nb\r\n")},
        {B("a\nb"), B("a\r\nb\r\n")},
        {B("a\rb\r"), B("a\r\nb\r\n")},
        {B("a\r\n\r\nb"), B("a\r\n\r\nb\r\n")},
        {B("a\n\rb"), B("a\r\n\r\nb\r\n")}, // LF then a lone CR: two breaks
        {B("\n"), B("\r\n")},
        {B("\r\n\n"), B("\r\n\r\n")},
        {B("x\r\r\n"), B("x\r\n\r\n")},
        // Bytes pass unchanged: byte-order mark, UTF-8, 0x80, NUL.
        {B("\xEF\xBB\xBFSj\xC3\xB8"
           "en\n\x80\x00z"),
         B("\xEF\xBB\xBFSj\xC3\xB8"
           "en\r\n\x80\x00z\r\n")},
    };
    for (const T& t : tilfeller) {
        // Every row writes the same file, so each read only sees the current row's output.
        ASSERT_TRUE(SkrivLinjer(fil, t.inn));
        EXPECT_EQ(LesFil(fil), t.ut) << t.inn.toHex().toStdString();
    }
}

TEST_F(SkrivLinjerTest, ErstatterFilOgFeilerUtenMappe) {
    // Writing 1000 bytes and then "kort" shows that the file is truncated, not overwritten in
    // place. A path in a missing folder returns false and creates nothing.
    ASSERT_TRUE(SkrivLinjer(fil, QByteArray(1000, 'x')));
    ASSERT_TRUE(SkrivLinjer(fil, "kort"));
    EXPECT_EQ(LesFil(fil), QByteArray("kort\r\n"));
    EXPECT_FALSE(SkrivLinjer(mappe.filePath(QStringLiteral("finnes-ikke/f.txt")), "a"));
    EXPECT_TRUE(LesFil(mappe.filePath(QStringLiteral("finnes-ikke/f.txt"))).isEmpty());
}
