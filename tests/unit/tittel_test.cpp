// The title step and the small rules of the stream list, without a server.

#include "analysis/Kjoring.h"
#include "analysis/Strommer.h"
#include "analysis/Tittel.h"
#include "support/TestVisning.h"
#include "support/Utskrift.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Builds a raw HTTP response, status line and headers included, around a minimal HTML page with
// the given title bytes. This is the form the tests store in SideTekst.
QByteArray Side(const QByteArray& tittel) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<!DOCTYPE html>\n<html><head><title>" + tittel +
           "</title></head><body></body></html>";
}

// One case: the served title bytes, the two options, the page address, an optional second
// argument, and the expected Tittel and TittelUtenKanal.
struct Tittelsak {
    const char* navn;
    QByteArray tittel; // bytes of the title element, as served (UTF-8)
    bool fjernKanal;
    bool leggTilEpisode;
    QString adresse;
    QString argument2;
    QString forventet;
    QString utenKanal;
};

} // namespace

TEST(TittelSteg, TittelFraSiden) {
    const QString tv = QStringLiteral("https://tv.vmt.no/serie/x/");
    // The cases show these rules. Text after " | " is dropped, ':' and '?' become '_', and '/'
    // becomes ", ". Entities are decoded, and blanks and repeated hyphens collapse. FjernKanal
    // removes a channel prefix or a "(radioteater) - ..." tail. LeggtilEpisode adds season and
    // episode or a valid date from the address, or the second argument after a comma.
    // TittelUtenKanal never gets these additions.
    const Tittelsak saker[] = {
        {"strek", "Nyheter 21 | VMT TV", false, false, tv, {}, "Nyheter 21", "Nyheter 21"},
        {"kanal beholdt",
         "VMT TV - Kveldsmagasinet: 12.03",
         false,
         false,
         tv,
         {},
         "VMT TV - Kveldsmagasinet_ 12.03",
         "Kveldsmagasinet_ 12.03"},
        {"kanal fjernet",
         "VMT TV - Kveldsmagasinet: 12.03",
         true,
         false,
         tv,
         {},
         "Kveldsmagasinet_ 12.03",
         "Kveldsmagasinet_ 12.03"},
        {"radioteater",
         "Sj\xc3\xb8"
         "en (radioteater) - VMT Radio",
         true,
         false,
         tv,
         {},
         QStringLiteral("Sjøen"),
         QStringLiteral("Sjøen")},
        {"skråstrek og spørsmål",
         "AC/DC: Hva n\xc3\xa5?",
         false,
         false,
         tv,
         {},
         QStringLiteral("AC, DC_ Hva nå_"),
         QStringLiteral("AC, DC_ Hva nå_")},
        {"blanke og strek",
         "  Ting &amp;  tang  - - del 2 ",
         false,
         false,
         tv,
         {},
         "Ting & tang - del 2",
         "Ting & tang - del 2"},
        {"sesong i adressen",
         "Serien",
         false,
         true,
         QStringLiteral("https://tv.vmt.no/serie/serien/sesong-2/episode-5"),
         {},
         "Serien - sesong 2, episode 5",
         "Serien"},
        {"sesong og episode i dagens adresse",
         "Serien",
         false,
         true,
         QStringLiteral("https://tv.vmt.no/serie/serien/sesong/2/episode/12/MSUS19000219"),
         {},
         "Serien - S02E12",
         "Serien"},
        {"dato i adressen",
         "Dagsrevyen",
         false,
         true,
         QStringLiteral("https://tv.vmt.no/program/24-12-2015"),
         {},
         "Dagsrevyen - 24.12.2015",
         "Dagsrevyen"},
        {"id i adressen",
         "Dagsrevyen",
         false,
         true,
         QStringLiteral("https://tv.vmt.no/program/KOID12345"),
         {},
         "Dagsrevyen",
         "Dagsrevyen"},
        {"ugyldig dato",
         "Dagsrevyen",
         false,
         true,
         QStringLiteral("https://tv.vmt.no/program/31-02-2015"),
         {},
         "Dagsrevyen",
         "Dagsrevyen"},
        {"andre argument", "Dagsrevyen", false, true, tv, QStringLiteral("Del 1: Start"),
         "Dagsrevyen, Del 1_ Start", "Dagsrevyen"},
        {"andre argument uten episodevalg", "Dagsrevyen", false, false, tv, QStringLiteral("Del 1"),
         "Dagsrevyen", "Dagsrevyen"},
        {"sesong og episode",
         "Fjellbygda 3. episode (Sesong 1)",
         false,
         true,
         tv,
         {},
         "Fjellbygda S01E03",
         "Fjellbygda 3. episode (Sesong 1)"},
    };
    // Each case gets a fresh view. The address goes both to the view and to its program, so the
    // title step can read season, episode or date from it.
    for (const Tittelsak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning v;
        v.taAdresse(s.adresse);
        v.program().adresse = s.adresse;
        // args becomes the address followed by the second argument, and is set only when the case
        // has one.
        if (!s.argument2.isEmpty()) v.args = {s.adresse, s.argument2};
        v.settValg(Valg::FjernKanal, s.fjernKanal);
        v.settValg(Valg::LeggtilEpisode, s.leggTilEpisode);
        // The Kjoring takes its options from the view. Its page text is replaced by the built
        // response before TittelSteg reads it.
        Kjoring k = v.kjoring();
        k.SideTekst = Side(s.tittel);
        TittelSteg(k);
        EXPECT_EQ(k.Tittel, s.forventet);
        EXPECT_EQ(k.TittelUtenKanal, s.utenKanal);
    }
}

TEST(TittelSteg, SideUtenTittelelementGirTomTittel) {
    TestVisning v;
    Kjoring k = v.kjoring();
    k.SideTekst = "HTTP/1.1 200 OK\r\n\r\n<!DOCTYPE html>\n<html><body><p>Hei</p></body></html>";
    TittelSteg(k);
    // A page with no title element gives an empty title rather than an error.
    EXPECT_EQ(k.Tittel, QString());
}

TEST(TittelSteg, RaskKuttOgSkraastrekRettes) {
    TestVisning v;
    v.settValg(Valg::RaskHtmlSjekk, true);
    Kjoring k = v.kjoring();
    // A master.m3u8 marker is placed at byte 29999 of a page padded with spaces and z's. With
    // RaskHtmlSjekk on, the page is expected to be cut to 30000 + 10240 bytes.
    k.SideTekst = Side("X") + QByteArray(30000, ' ');
    k.SideTekst.insert(29999, "master.m3u8?a=1");
    k.SideTekst += QByteArray(20000, 'z');
    TittelSteg(k);
    EXPECT_EQ(k.SideTekst.size(), 30000 + 10240);

    // Without any of the three markers, a page below 524288 + 10240 is not cut.
    Kjoring kort = v.kjoring();
    kort.SideTekst = Side("X") + "<a href=\"http:\\u002F\\u002Fvmt.no\\u002Fa\">" + QByteArray(500000, 'y');
    const qsizetype lengde = kort.SideTekst.size();
    TittelSteg(kort);
    EXPECT_TRUE(kort.SideTekst.contains("http://vmt.no/a"));
    EXPECT_EQ(kort.SideTekst.size(), lengde - 3 * 5);

    v.settValg(Valg::RaskHtmlSjekk, false);
    Kjoring lang = v.kjoring();
    lang.SideTekst = Side("X") + QByteArray(600000, 'y');
    // With RaskHtmlSjekk off, even a 600000-byte page with no marker keeps every byte.
    TittelSteg(lang);
    EXPECT_EQ(lang.SideTekst.size(), Side("X").size() + 600000);
}

TEST(LagSesongEpisode, Eksempler) {
    // "N. episode (Sesong M)" becomes SxxEyy with two-digit fields, so 7 gives E07. Without the
    // closing parenthesis the text stays as it was.
    const std::pair<QString, QString> saker[] = {
        {"Fjellbygda 3. episode (Sesong 1)", "Fjellbygda S01E03"},
        {"X 12. episode (Sesong 10)", "X S10E12"},
        {"X 7. episode (Sesong 12)", "X S12E07"},
        {"X 7. episode (Sesong 12", "X 7. episode (Sesong 12"},
        // The two characters before ". episode" never cut a surrogate pair in two.
        {QString::fromUtf8("X \xF0\x9F\x98\x80"
                           "3. episode (Sesong 1)"),
         QString::fromUtf8("X S01E\xF0\x9F\x98\x80"
                           "3")},
    };
    for (const auto& [inn, ut] : saker)
        EXPECT_EQ(LagSesongEpisode(inn), ut) << inn.toStdString();
}

TEST(Stromliste, ValgtekstOgForhandsvalg) {
    // The tag and PROGRAM-ID are dropped, along with one of the two CLOSED-CAPTIONS=NONE. The
    // commas get a following space, and the trailing carriage return stays.
    EXPECT_EQ(StromValgtekst("#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=5,CLOSED-CAPTIONS=NONE,RESOLUTION=1x1,"
                             "CLOSED-CAPTIONS=NONE,AUDIO=\"a\"\r"),
              "BANDWIDTH=5, RESOLUTION=1x1, CLOSED-CAPTIONS=NONE, AUDIO=\"a\"\r");

    const QString r360 = "BANDWIDTH=1, RESOLUTION=640x360", r720 = "BANDWIDTH=2, RESOLUTION=1280x720",
                  r1080 = "BANDWIDTH=3, RESOLUTION=1920x1080", lyd = "BANDWIDTH=4, CODECS=\"mp4a.40.2\"";
    // In these lists the index of the highest resolution is chosen. With two equal 720 entries the
    // later one, index 2, is picked. In a list of audio only, the last entry is picked, and an
    // empty list gives -1.
    EXPECT_EQ(Forhandsvalg({r360, r1080, r720}), 1);
    EXPECT_EQ(Forhandsvalg({r360, r720, lyd}), 1);
    EXPECT_EQ(Forhandsvalg({r720, r360, r720, lyd}), 2);
    EXPECT_EQ(Forhandsvalg({lyd, lyd, lyd}), 2);
    EXPECT_EQ(Forhandsvalg({}), -1);

    // Keeps the scheme and host with a trailing slash. An address with no slash after the host
    // gives an empty string.
    EXPECT_EQ(Serverrot("https://a.b/c/d"), "https://a.b/");
    EXPECT_EQ(Serverrot("http://a"), "");
}
