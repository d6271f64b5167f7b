// Searching VMT and SVT Play: the readers of the search documents (what they
// keep and what they drop), the search through the fake services, and the
// window-less "--sok TEKST" with its output and exit status, one hit of which
// is then saved by the program as its argument.

#include "analysis/Sok.h"
#include "app/Soking.h"
#include "support/FalskTjener.h"
#include "support/Programkjoring.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "web/Endepunkter.h"
#include "web/Steg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vmt;

namespace {

// Each hit becomes one line "slag TAB title TAB address", with the lines joined by newlines and no
// newline after the last, so a whole list compares with one string. An empty list gives the empty
// string.
QString Linjer(const QList<Treff>& treff) {
    QStringList ut;
    for (const Treff& t : treff)
        ut << SlagNavn(t.slag) + QLatin1Char('\t') + t.tittel + QLatin1Char('\t') + t.adresse;
    return ut.join(QLatin1Char('\n'));
}

// The endpoints' standard values, whatever an earlier test set.
struct Standardendepunkter {
    // The variable is unset first so that the re-read that follows finds no override. The
    // endpoints then return to their standard hosts even after a fixture has pointed them at the
    // fake server.
    Standardendepunkter() {
        qunsetenv("VMT_STRIMHENT_ENDEPUNKTER");
        lesEndepunkterPaNytt();
    }
};

} // namespace

// Tabs, line breaks, bell and other control characters come out as single spaces, and the ends are
// trimmed. Bidirectional marks vanish without leaving a space, so "Snudd ", U+202E, "tekst",
// U+2066, "!" gives "Snudd tekst!". "&amp;" is decoded, a blank title becomes "uten tittel", and
// non-ASCII letters and the dash are kept as they are.
TEST(SokTittel, KontrolltegnOgLinjeskiftBlirMellomrom) {
    struct Sak {
        const char* inn;
        const char* ut;
    };
    for (const Sak& s : {
             Sak{"Kveld\tmed\nlinjeskift\r\n", "Kveld med linjeskift"},
             Sak{"Bjelle\x07 og NUL\x01 her", "Bjelle og NUL her"},
             Sak{"Snudd \xE2\x80\xAE"
                 "tekst\xE2\x81\xA6!",
                 "Snudd tekst!"},                            // U+202E, U+2066
             Sak{"Linje\xE2\x80\xA8skille", "Linje skille"}, // U+2028
             Sak{"Tom &amp; Jerry", "Tom & Jerry"},
             Sak{"   ", "uten tittel"},
             Sak{"Blåbær – ære", "Blåbær – ære"},
         }) {
        // Printing the raw input shows which case failed.
        EXPECT_EQ(RensTittel(QString::fromUtf8(s.inn)), QString::fromUtf8(s.ut)) << s.inn;
    }
    // A title of 500 letters is cut to 200 characters.
    EXPECT_EQ(RensTittel(QString(500, QLatin1Char('a'))).size(), 200);
}

// Each reader keeps what its document offers on the service's own hosts, in
// the document's order, and drops identifiers and addresses that could lead
// anywhere else.
TEST(SokLesere, BeholderEgneAdresserOgDropperResten) {
    const Standardendepunkter standard;
    struct Sak {
        const char* hva;
        // Every reader shares this shape: the raw document in, hits appended to the list, and
        // success returned.
        bool (*leser)(const QByteArray&, QList<Treff>&);
        const char* dokument;
        QStringList forventet;
    };
    // Identifiers holding a slash, a query, a space or nothing are dropped, and so are unknown
    // types. For SVT, relative paths get the service's host, and file:, javascript:, look-alike
    // hosts, user-info and ".." paths are dropped. An unknown type is still kept as "program" when
    // its path is a /klipp/ path.
    const QList<Sak> saker = {
        {"programme API",
         LesVmtProgramSok,
         R"({"hits":[{"type":"serie","hit":{"seriesId":"dagsrevyen","title":"Dagsrevyen"}},
            {"type":"episode","hit":{"programId":"DAGS24000103","title":"Episode 3"}},
            {"type":"program","hit":{"programId":"a/b","title":"Sti"}},
            {"type":"program","hit":{"programId":"","title":"Tom"}},
            {"type":"ukjent","hit":{"programId":"X","title":"Ukjent"}},
            {"type":"program","hit":{"programId":"DAGS24000106","title":"Film"}}]})",
         {"serie\tDagsrevyen\thttps://tv.vmt.no/serie/dagsrevyen",
          "episode\tEpisode 3\thttps://tv.vmt.no/program/DAGS24000103",
          "program\tFilm\thttps://tv.vmt.no/program/DAGS24000106"}},
        {"web search",
         LesVmtWebSok,
         R"({"hits":[{"type":"channel","id":"vmt1","title":"VMT1"},
            {"type":"series","id":"x?y=1","title":"Spørring"},
            {"type":"program","id":"DAGS24000106","title":"Film"}]})",
         {"kanal\tVMT1\thttps://tv.vmt.no/direkte/vmt1",
          "program\tFilm\thttps://tv.vmt.no/program/DAGS24000106"}},
        {"radio",
         LesVmtRadioSok,
         R"({"results":{"series":{"results":[{"seriesId":"p3morgen","type":"series","title":"P3 morgen"},
            {"seriesId":"podden","type":"podcast","title":"Podden"},
            {"seriesId":"custom","type":"customSeason","title":"Egen"}]},
            "episodes":{"results":[{"episodeId":"l_1","seriesId":"podden","type":"podcast","title":"Ep 1"},
            {"episodeId":"MSPO1","seriesId":"p3morgen","type":"series","title":"Morgen"},
            {"episodeId":"x y","seriesId":"podden","type":"podcast","title":"Mellomrom"}]}}})",
         {"serie\tP3 morgen\thttps://radio.vmt.no/serie/p3morgen",
          "podkast\tPodden\thttps://radio.vmt.no/podkast/podden",
          "episode\tEp 1\thttps://radio.vmt.no/podkast/podden/l_1",
          "episode\tMorgen\thttps://radio.vmt.no/serie/p3morgen/MSPO1"}},
        {"SVT GraphQL",
         LesSvtSok,
         R"({"data":{"searchPage":{"flat":{"hits":[
            {"teaser":{"heading":"Serie","item":{"__typename":"TvSeries","urls":{"svtplay":"/serien"}}}},
            {"teaser":{"heading":"Fil","item":{"__typename":"Single","urls":{"svtplay":"file:///etc/passwd"}}}},
            {"teaser":{"heading":"Javascript","item":{"__typename":"Single","urls":{"svtplay":"javascript:void"}}}},
            {"teaser":{"heading":"Fremmed","item":{"__typename":"Single","urls":{"svtplay":"https://www.svtplay.se.evil.example/video/1"}}}},
            {"teaser":{"heading":"Bruker","item":{"__typename":"Single","urls":{"svtplay":"https://x@www.svtplay.se/video/1"}}}},
            {"teaser":{"heading":"Opp","item":{"__typename":"Single","urls":{"svtplay":"/video/../../x"}}}},
            {"teaser":{"heading":"Absolutt","item":{"__typename":"Episode","urls":{"svtplay":"https://www.svtplay.se/video/jA1/serien"}}}},
            {"teaser":{"heading":"Ukjent","item":{"__typename":"Ukjent","urls":{"svtplay":"/noe"}}}},
            {"teaser":{"heading":"Klipp","item":{"__typename":"Ukjent","urls":{"svtplay":"/klipp/123/x"}}}},
            {"teaser":{"heading":"SVT1","item":{"__typename":"TvChannel","urls":{"svtplay":"/kanaler/svt1"}}}}]}}}})",
         {"serie\tSerie\thttps://www.svtplay.se/serien",
          "episode\tAbsolutt\thttps://www.svtplay.se/video/jA1/serien",
          "program\tKlipp\thttps://www.svtplay.se/klipp/123/x",
          "kanal\tSVT1\thttps://www.svtplay.se/kanaler/svt1"}},
        {"SVT search page",
         LesSvtSok,
         "<html><script>window.URQL_DATA = {\"1\":{\"data\":\"{}\"},\"2\":{\"data\":\"{\\\"searchPage\\\":"
         "{\\\"flat\\\":{\\\"hits\\\":[{\\\"teaser\\\":{\\\"heading\\\":\\\"Serie\\\",\\\"item\\\":"
         "{\\\"__typename\\\":\\\"TvSeries\\\",\\\"urls\\\":{\\\"svtplay\\\":\\\"/serien\\\"}}}}]}}}\"}};"
         "</script></html>",
         {"serie\tSerie\thttps://www.svtplay.se/serien"}},
    };
    for (const Sak& s : saker) {
        QList<Treff> treff;
        // The reader must report success before its hits are compared, line by line and in order.
        EXPECT_TRUE(s.leser(QByteArray(s.dokument), treff)) << s.hva;
        EXPECT_EQ(Linjer(treff), s.forventet.join(QLatin1Char('\n'))) << s.hva;
    }
}

// A document that is no answer of its kind is a failure, not "no hits";
// an answer with an empty list is no hits.
TEST(SokLesere, DokumentUtenListeErFeil) {
    struct Sak {
        bool (*leser)(const QByteArray&, QList<Treff>&);
        const char* dokument;
        bool ok;
    };
    // Each case tells apart a document that is not an answer at all (HTML, "{}", a bare array,
    // missing lists, broken embedded JSON) from an empty result list, which succeeds.
    for (const Sak& s :
         {Sak{LesVmtProgramSok, "<html>feil</html>", false}, Sak{LesVmtProgramSok, "{}", false},
          Sak{LesVmtProgramSok, R"({"hits":[]})", true}, Sak{LesVmtWebSok, "[]", false},
          Sak{LesVmtRadioSok, R"({"count":0})", false}, Sak{LesVmtRadioSok, R"({"results":{}})", true},
          Sak{LesSvtSok, "{\"data\":{}}", false}, Sak{LesSvtSok, "<html>ingen data</html>", false},
          Sak{LesSvtSok, "<script>URQL_DATA = {\"1\":{\"data\":\"{ikke json\"}}</script>", false}}) {
        QList<Treff> treff;
        EXPECT_EQ(s.leser(QByteArray(s.dokument), treff), s.ok) << s.dokument;
        // The list stays empty in every case, so a failing reader leaves no partial hits behind.
        EXPECT_TRUE(treff.isEmpty()) << s.dokument;
    }
}

// Pictures are kept only on the service's own hosts, the one nearest the
// list's size.
TEST(SokLesere, BildeBareFraTjenestensVerter) {
    const Standardendepunkter standard;
    QList<Treff> treff;
    // Hit A offers widths 1920 and 320, and the 320 one is kept. B, C and D offer only a foreign
    // host, a file: address and a host that merely begins with "vmt.no".
    ASSERT_TRUE(LesVmtWebSok(R"({"hits":[
        {"type":"series","id":"a","title":"A","images":[{"url":"https://gfx.vmt.no/a/1920","width":1920},
                                                        {"url":"https://gfx.vmt.no/a/300","width":320}]},
        {"type":"series","id":"b","title":"B","images":[{"url":"https://gfx.evil.example/b","width":300}]},
        {"type":"series","id":"c","title":"C","images":[{"url":"file:///etc/passwd","width":300}]},
        {"type":"series","id":"d","title":"D","images":[{"url":"https://vmt.no.evil.example/d","width":300}]}]})",
                             treff));
    // All four hits survive; only their pictures are dropped.
    ASSERT_EQ(treff.size(), 4);
    EXPECT_EQ(treff[0].bilde, QStringLiteral("https://gfx.vmt.no/a/300"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(treff[i].bilde.isEmpty()) << treff[i].bilde.toStdString();
}

// Words are searched for; what looks like an address goes to the intake,
// which takes it or names it as no programme address.
TEST(SokAdresser, HvaSomErSoketekst) {
    const Standardendepunkter standard;
    struct Sak {
        const char* tekst;
        bool sok;
    };
    // Plain words, spaces, a slash inside a word and padded text are searched. Blank text is not
    // searched. Anything with a scheme, or starting with a host name, goes to the intake instead,
    // even foreign hosts and ftp.
    for (const Sak& s :
         {Sak{"dagsrevyen", true}, Sak{"dagsnytt i går", true}, Sak{"AC/DC", true}, Sak{"  Skam  ", true},
          Sak{"", false}, Sak{"   ", false}, Sak{"https://tv.vmt.no/program/DAGS24000106", false},
          Sak{"https://eksempel.localhost/video/1", false}, Sak{"ftp://tv.vmt.no/x", false},
          Sak{"tv.vmt.no/program/DAGS24000106", false}, Sak{"www.svtplay.se/fjallbacka", false}}) {
        EXPECT_EQ(ErSoketekst(QString::fromUtf8(s.tekst)), s.sok) << s.tekst;
    }
}

TEST(SokAdresser, SoketekstenKodes) {
    const Standardendepunkter standard;
    // Every character here that has a meaning in a URL is percent-encoded, and ø is encoded as its
    // UTF-8 bytes %C3%B8.
    const QString tekst = QStringLiteral("a&b=c ø/#?");
    EXPECT_EQ(VmtWebSokAdresse(tekst),
              QStringLiteral("https://search.tv.api.vmt.no/v2/search?q=a%26b%3Dc%20%C3%B8%2F%23%3F"));
    EXPECT_EQ(
        VmtRadioSokAdresse(QStringLiteral("x y")),
        QStringLiteral("https://psapi.vmt.no/radio/search/search?q=x%20y&take=100&skip=0&page=1&type="));
    // The text goes inside JSON before encoding, so the quote is escaped. The value "\"}" becomes
    // {"querystring":"\"}"}, which encodes to the string shown, so the text cannot close the JSON
    // string.
    EXPECT_EQ(SvtGraphqlSokAdresse(QStringLiteral("\"}")),
              QStringLiteral("https://api.svt.se/contento/graphql?operationName=SearchPage&variables="
                             "%7B%22querystring%22%3A%22%5C%22%7D%22%7D"));
    EXPECT_EQ(SvtSideSokAdresse(QStringLiteral("x y")), QStringLiteral("https://www.svtplay.se/sok?q=x%20y"));
}

namespace {

// Sets up a fake server for the search tests and points the program's endpoints at it.
class SokTjener : public testing::Test {
  protected:
    // Members are built in declaration order, so this object exists before the server and outlives
    // it.
    TestVisning v; // the application object before anything else
    // Held by pointer so a test can replace the server with one that serves more folders.
    std::unique_ptr<FalskTjener> tjener;

    // Serves the catalogue and search folders and stops the test if the server is not running.
    // Only then are the endpoints redirected to it.
    void SetUp() override {
        tjener = std::make_unique<FalskTjener>(QStringList{QStringLiteral(KILDEMAPPE "/tests/fake/katalog"),
                                                           QStringLiteral(KILDEMAPPE "/tests/fake/sok")});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
    }
    // Builds the address a hit should carry on the fake server: the server's address for the named
    // host, followed by the path.
    QString vmt(const char* vert, const char* sti) const {
        return tjener->adresse(QLatin1String(vert)) + QLatin1String(sti);
    }
    // What the whole search for "kveld" finds: the broadcaster's TV and radio,
    // then SVT's; the hostile hits are gone and the bell-ringing title is clean.
    QStringList kveld() const {
        // VMT TV gives three hits and a channel, VMT radio gives three, and SVT gives three, ten
        // lines in all. The first seven are VMT's.
        return {
            QStringLiteral("serie\tKveldsserien\t") + vmt("tv.vmt.localhost", "/serie/kveldsserie"),
            QStringLiteral("program\tKveldsfilmen\t") + vmt("tv.vmt.localhost", "/program/KOSP10000112"),
            QStringLiteral("episode\tKveld med linjeskift og bjelle snudd\t") +
                vmt("tv.vmt.localhost", "/program/KOSP10000212"),
            QStringLiteral("kanal\tVMT1\t") + vmt("tv.vmt.localhost", "/direkte/vmt1"),
            QStringLiteral("serie\tKveldsradio\t") + vmt("radio.vmt.localhost", "/serie/kveldsradio"),
            QStringLiteral("podkast\tLyttepodden\t") + vmt("radio.vmt.localhost", "/podkast/lyttepodden"),
            QStringLiteral("episode\tKveldsprat\t") +
                vmt("radio.vmt.localhost", "/podkast/lyttepodden/l_7a7a7a7a-0000-4000-8000-000000000001"),
            QStringLiteral("serie\tFjällbacka\t") + vmt("www.svtplay.localhost", "/fjallbacka"),
            QStringLiteral("episode\tFjällbacka – avsnitt 1\t") +
                vmt("www.svtplay.localhost", "/video/jKO11/fjallbacka"),
            QStringLiteral("kanal\tSVT1\t") + vmt("www.svtplay.localhost", "/kanaler/svt1"),
        };
    }
    // Runs the built program with "--sok" and the text, allowing 60 seconds and an optional
    // environment.
    Programutfall sok(const QString& tekst, const QProcessEnvironment& miljo = QProcessEnvironment()) const {
        return KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {QStringLiteral("--sok"), tekst}, 60000, miljo);
    }
};

} // namespace

TEST_F(SokTjener, AlleTjenesteneIRekkefolge) {
    // Searches in-process through the test display, whose log is printed if anything failed.
    const Sokeresultat r = Sok(v, QStringLiteral("kveld"));
    EXPECT_TRUE(r.feilet.isEmpty()) << v.logg.join('\n').toStdString();
    EXPECT_EQ(Linjer(r.treff), kveld().join(QLatin1Char('\n')));
    EXPECT_EQ(r.treff[0].tjeneste, QStringLiteral("VMT"));
    EXPECT_EQ(r.treff[0].bilde, vmt("bilder.vmt.localhost", "/sok/kveldsserie.jpg"));
    // The picture is dropped because the fake document gives this hit an image on a host outside
    // the service's own.
    EXPECT_TRUE(r.treff[1].bilde.isEmpty()); // on a foreign host
    EXPECT_EQ(r.treff.last().tjeneste, QStringLiteral("SVT Play"));
    // The programme API's own search is asked only when the web's fails.
    for (const QString& f : tjener->vertOgSti())
        EXPECT_FALSE(f.startsWith(QLatin1String("psapi.vmt.localhost /search"))) << f.toStdString();
}

// The web's search host failing, the programme API answers for TV; SVT's API
// failing, its search page does. Both services count as searched.
TEST_F(SokTjener, ReserveDokumenterNarForsteFeiler) {
    // The web search host answers 500 and SVT's GraphQL answers 503. The titles in the fallback
    // documents differ, for example "(API)", which shows which document answered.
    tjener->settRegler(
        QJsonArray{QJsonObject{{"path", "/v2/search"}, {"answer", "status"}, {"code", 500}},
                   QJsonObject{{"path", "/contento/graphql"}, {"answer", "status"}, {"code", 503}}});
    const Sokeresultat r = Sok(v, QStringLiteral("kveld"));
    EXPECT_TRUE(r.feilet.isEmpty()) << v.logg.join('\n').toStdString();
    const QString linjer = Linjer(r.treff);
    EXPECT_TRUE(linjer.startsWith(QStringLiteral("serie\tKveldsserien (API)\t") +
                                  vmt("tv.vmt.localhost", "/serie/kveldsserie")))
        << linjer.toStdString();
    EXPECT_TRUE(linjer.contains(QStringLiteral("episode\tKveldsepisoden\t")));
    EXPECT_TRUE(linjer.endsWith(QStringLiteral("serie\tFjällbacka & skärgården\t") +
                                vmt("www.svtplay.localhost", "/fjallbacka")))
        << linjer.toStdString();
    // The fallback documents also carry hostile hits, and none may survive.
    EXPECT_FALSE(linjer.contains(QLatin1String("evil")));
}

// The query reaches every service percent-encoded, as one parameter.
TEST_F(SokTjener, SporringenKodesPaVeien) {
    // The text is trimmed and its inner run of spaces becomes one, so "  a&b  ø " reaches each
    // service as a%26b%20%C3%B8.
    Sok(v, QStringLiteral("  a&b  ø "));
    QStringList stier;
    for (const QString& f : tjener->vertOgSti())
        stier << f;
    EXPECT_TRUE(stier.contains(QStringLiteral("sok.vmt.localhost /v2/search?q=a%26b%20%C3%B8")))
        << stier.join('\n').toStdString();
    EXPECT_TRUE(stier.contains(QStringLiteral(
        "psapi.vmt.localhost /radio/search/search?q=a%26b%20%C3%B8&take=100&skip=0&page=1&type=")));
    EXPECT_TRUE(stier.contains(QStringLiteral("www.svtplay.localhost /sok?q=a%26b%20%C3%B8")));
}

TEST_F(SokTjener, KommandolinjenSkriverTreffene) {
    Programutfall u = sok(QStringLiteral("kveld"));
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    // Standard output carries each hit line followed by a newline.
    EXPECT_EQ(u.ut, kveld().join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // No hits is still success: nothing is written to standard output, and the notice goes to the
    // error stream.
    u = sok(QStringLiteral("ingenting"));
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    EXPECT_EQ(u.ut, QString());
    EXPECT_TRUE(u.feil.contains(QLatin1String("Ingen treff"))) << u.feil.toStdString();

    // SVT down: VMT's hits still printed, the failure named, status 1.
    tjener->settRegler(
        QJsonArray{QJsonObject{{"path", "/contento/graphql"}, {"answer", "status"}, {"code", 500}},
                   QJsonObject{{"path", "/sok"}, {"answer", "status"}, {"code", 500}}});
    u = sok(QStringLiteral("kveld"));
    EXPECT_EQ(u.status, 1) << u.feil.toStdString();
    // Only VMT's seven lines are printed; the failure turns the exit status to 1 and names SVT
    // alone.
    EXPECT_EQ(u.ut, kveld().mid(0, 7).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_TRUE(u.feil.contains(QStringLiteral("Feil! Kunne ikke søke hos SVT Play")))
        << u.feil.toStdString();
    EXPECT_FALSE(u.feil.contains(QStringLiteral("Kunne ikke søke hos VMT")));

    // Blank text is refused with status 1.
    u = sok(QStringLiteral("   "));
    EXPECT_EQ(u.status, 1);
    EXPECT_TRUE(u.feil.contains(QStringLiteral("Søketeksten er tom"))) << u.feil.toStdString();
}

// A hit's address as the program's argument saves that programme.
TEST_F(SokTjener, TreffetsAdresseLagresSomArgument) {
    // The test media are needed for the download that follows.
    ASSERT_TRUE(Testmedier::hent().klar);
    // The fixture's server is dropped before the replacement starts. The replacement also serves
    // the media and today's folders, so the chosen programme can be fetched.
    tjener.reset();
    tjener = std::make_unique<FalskTjener>(QStringList{
        Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
        QStringLiteral(KILDEMAPPE "/tests/fake/katalog"), QStringLiteral(KILDEMAPPE "/tests/fake/sok")});
    ASSERT_TRUE(tjener->kjorer());
    tjener->brukSomEndepunkter();

    const Programutfall funnet = sok(QStringLiteral("kveld"));
    ASSERT_EQ(funnet.status, 0) << funnet.feil.toStdString();
    QString adresse;
    // The loop keeps overwriting the address, so the last "program" line wins. In the "kveld"
    // result that is the only one, Kveldsfilmen.
    for (const QString& linje : funnet.ut.split(QLatin1Char('\n')))
        if (linje.startsWith(QLatin1String("program\t"))) adresse = linje.section(QLatin1Char('\t'), 2);
    ASSERT_FALSE(adresse.isEmpty()) << funnet.ut.toStdString();

    QTemporaryDir mappe;
    const QString ut = mappe.path() + QStringLiteral("/Video");
    const QString config = mappe.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile ini(config + QStringLiteral("/VMT-strimhent.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Debug on: the log is written to the temporary folder at the end, to show a failure.
    ini.write(QStringLiteral("[Sti]\nUt=%1\nTemp=%2\nffmpeg.exe=%3\n[Valg]\nDebug=1\n")
                  .arg(ut, mappe.path() + QStringLiteral("/temp"),
                       QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
                  .toUtf8());
    ini.close();
    QProcessEnvironment miljo;
    // XDG_CONFIG_HOME makes the program read this settings file, and XDG_DATA_HOME keeps its data
    // inside the temporary folder.
    miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    miljo.insert(QStringLiteral("XDG_DATA_HOME"), mappe.path() + QStringLiteral("/data"));
    miljo.insert(QStringLiteral("QT_QPA_PLATFORM"),
                 QStringLiteral("offscreen")); // an address opens the window
    // The program gets only the address as its argument, with two minutes to download and save.
    const Programutfall u = KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {adresse}, 120000, miljo);
    const QString temp = mappe.path() + QStringLiteral("/temp");
    QString logg;
    // All log files in the temp folder are gathered, so a failing status or file count can print
    // them.
    for (const QString& navn : QDir(temp).entryList({QStringLiteral("Logg-*.txt")}, QDir::Files)) {
        QFile f(temp + QLatin1Char('/') + navn);
        if (f.open(QIODevice::ReadOnly)) logg += QString::fromUtf8(f.readAll());
    }
    EXPECT_EQ(u.status, 0) << logg.toStdString();
    const QStringList filer = QDir(ut).entryList({QStringLiteral("*.mkv")}, QDir::Files);
    // Exactly one .mkv file in the output folder shows that the programme was saved once.
    EXPECT_EQ(filer.size(), 1) << logg.toStdString();
}
