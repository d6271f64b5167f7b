// The services as they serve programmes today: pages that carry only an
// identifier, the programme API's manifest and metadata documents, SVT's
// video API and the video platform's asset document over HTTPS. Whole runs
// against the fake services (world tests/fake/idag plus generated media), some
// of them to a finished file with the real ffmpeg and mkvpropedit.

#include "analysis/Dagens.h"
#include "analysis/DagensJson.h"
#include "analysis/DagensProgram.h"
#include "analysis/DagensSvt.h"
#include "analysis/DagensVg.h"
#include "analysis/DagensVmt.h"
#include "app/Styring.h"
#include "download/Nedlasting.h"
#include "support/FalskTjener.h"
#include "support/SammeKjoring.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"
#include "web/Endepunkter.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace vmt;

namespace {

// The one fake server shared by every test in this file. It is made in the environment's SetUp
// before any test and deleted in TearDown; tests empty its request log instead of restarting it.
FalskTjener* tjener = nullptr;
// Holds the rewritten endpoints file. It must live as long as the environment variable points at
// it, so it is deleted only in TearDown.
QTemporaryDir* endepunktMappe = nullptr;

// The fake services, with the video platform's API host on the HTTPS port:
// plain HTTP to it fails, as it does at the real service.
class Tjenermiljo : public ::testing::Environment {
  public:
    void SetUp() override {
        TestVisning forApp;
        ASSERT_TRUE(Testmedier::hent().klar);
        // Serves two trees: the generated test media and the fixed tests/fake/idag world.
        tjener = new FalskTjener({Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag")});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
        tjener->stolPaSertifikat();
        // Reads the endpoints file that the variable names after brukSomEndepunkter. The copy
        // written below adds a VideoApi line pointing svp.vg.localhost at the HTTPS port.
        QFile inn(qEnvironmentVariable("VMT_STRIMHENT_ENDEPUNKTER"));
        ASSERT_TRUE(inn.open(QIODevice::ReadOnly));
        endepunktMappe = new QTemporaryDir;
        const QString ini = endepunktMappe->path() + QStringLiteral("/endepunkter.ini");
        QFile ut(ini);
        ASSERT_TRUE(ut.open(QIODevice::WriteOnly));
        ut.write(inn.readAll() + "VideoApi=svp.vg.localhost:" + QByteArray::number(tjener->httpsPort()) +
                 "\n");
        ut.close();
        qputenv("VMT_STRIMHENT_ENDEPUNKTER", QFile::encodeName(ini)); // restored by the server's destructor
        // The endpoints are read again so that the added VideoApi line takes effect for the code
        // under test.
        lesEndepunkterPaNytt();
    }
    // The server is deleted before the folder that holds the rewritten file.
    void TearDown() override {
        delete tjener;
        delete endepunktMappe;
    }
};
// Registering during static initialisation lets gtest run SetUp before the first test of the
// binary. gtest takes ownership of the environment object.
const auto* const miljo = ::testing::AddGlobalTestEnvironment(new Tjenermiljo);

// Builds an address on the fake server for a named host, with the path appended as UTF-8.
QString Adr(const char* vert, const char* sti) {
    return tjener->adresse(QString::fromLatin1(vert)) + QString::fromUtf8(sti);
}

// Fills "{{PORT}}" with the plain HTTP port, the one the expected messages and request lines
// quote. "host:{{PORT}}/x" becomes "host:<port>/x".
QString MedPort(QString tekst) {
    return tekst.replace(QStringLiteral("{{PORT}}"), QString::number(tjener->port()));
}

// "host path" of every request since the log was emptied.
QStringList Foresporsler() {
    return tjener->vertOgSti();
}

class Dagens : public ::testing::Test {
  protected:
    // Each test starts with an empty request log, so request checks see only its own runs. Tests
    // that run several analyses empty it again where they need to.
    void SetUp() override {
        ASSERT_TRUE(tjener && tjener->kjorer());
        tjener->tomLogg();
    }
    // Lists the files in the output folder, for failure messages when the expected file is
    // missing.
    QStringList utFiler(const TestVisning& w) const { return QDir(w.ut).entryList(QDir::Files); }
};

const char* const Episode = "/serie/dagsnytt/sesong/1/episode/3/DAGS24000103";
const char* const Podkast = "/podkast/dagspodden/l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b";

} // namespace

// --- Readers that need no server

TEST(DagensLesere, Identifikatorer) {
    // The page carries both the programme's prfId and a selected episode. The extra "t" field
    // holds braces and an escaped quote inside a string, so the reader has to parse the JSON
    // rather than cut at the first closing brace. The episode's id is the one expected.
    const QByteArray sidedata = "<script id=\"pageData\" type=\"application/json\">"
                                "{\"initialState\":{\"program\":{\"prfId\":\"MSUS19000219\"},"
                                "\"selectedEpisodePrfId\":\"MSUS19000220\",\"t\":\"}{\\\"\"}}</script>";
    const QByteArray bareProgram =
        "<script id=\"pageData\" "
        "type=\"application/json\">{\"initialState\":{\"program\":{\"prfId\":\"KMTE10001021\"}}}"
        "</script>";
    // id is what VmtIdentifikator must return; "" means none found.
    struct Sak {
        const char* adresse;
        QByteArray side;
        const char* id;
    } const vmt[] = {
        {"https://tv.vmt.no/serie/x/sesong/1/episode/2/MSUS19000219", {}, "MSUS19000219"},
        {"https://tv.vmt.no/program/MSUS19000219?autoplay", {}, "MSUS19000219"},
        {"https://radio.vmt.no/podkast/p/l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b",
         {},
         "l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b"},
        {"https://tv.vmt.no/serie/x", sidedata, "MSUS19000220"}, // the episode wins over the series
        {"https://tv.vmt.no/program/film", bareProgram, "KMTE10001021"},
        {"https://tv.vmt.no/MSUS1900021/x", {}, ""}, // seven digits
        {"https://tv.vmt.no/serie/x", "<script id=\"pageData\">{ikke json</script>", ""},
        {"https://tv.vmt.no/serie/x",
         "<script id=\"pageData\">{\"initialState\":{\"selectedEpisodePrfId\":\"../../x\"}}</script>", ""},
    };
    // Identifiers come from the address's last path segment, with the query ignored, or from the
    // pageData JSON. The four letters and eight digits of MSUS19000219 pass, but with seven digits
    // nothing is found. Broken JSON gives "", and a value holding "../" is refused.
    for (const Sak& s : vmt)
        EXPECT_EQ(VmtIdentifikator(QString::fromLatin1(s.adresse), s.side), QString::fromLatin1(s.id))
            << s.adresse;

    // Here "data" is a JSON string holding escaped JSON, behind "window." and blanks.
    const QByteArray escapet = "<script>window.URQL_DATA = {\"1\":{\"data\":\"{\\\"detailsPageByPath\\\":"
                               "{\\\"smartStart\\\":{\\\"videoSvtId\\\":\\\"e4Rk9x\\\"}}}\"}};</script>";
    // Here "data" is a plain object, after an entry whose data is null; the reader must skip the
    // null entry.
    const QByteArray rett = "<script>URQL_DATA={\"2\":{\"data\":null},\"3\":{\"data\":{\"detailsPageByPath\":"
                            "{\"smartStart\":{\"videoSvtId\":\"jP3w\"}}}}}</script>";
    EXPECT_EQ(SvtVideoId(QStringLiteral("https://www.svtplay.se/video/a/b?type=embed"), escapet), "e4Rk9x");
    EXPECT_EQ(SvtVideoId(QStringLiteral("https://www.svtplay.se/video/a/b"), rett), "jP3w");
    // With nothing in the page, the id query parameter is used, even with a second '?' after it.
    // "%2F" decodes to '/', so an id of "../x" is refused.
    EXPECT_EQ(SvtVideoId(QStringLiteral("https://www.svtplay.se/video/a/b?id=K9z&x=1?type=embed"), "<html>"),
              "K9z");
    EXPECT_EQ(SvtVideoId(QStringLiteral("https://www.svtplay.se/video/a/b?type=embed"), "<html>"), "");
    EXPECT_EQ(SvtVideoId(QStringLiteral("https://www.svtplay.se/video/a/b?id=..%2Fx"), "<html>"), "");

    // VgVideoId takes the number from "/video/<n>", with or without a slug. Otherwise it takes the
    // page's data-videoid attribute, and with neither it gives "".
    EXPECT_EQ(VgVideoId(QStringLiteral("https://tv.vg.no/video/283615/slug"), {}), "283615");
    EXPECT_EQ(VgVideoId(QStringLiteral("https://tv.vg.no/video/283615"), {}), "283615");
    EXPECT_EQ(VgVideoId(QStringLiteral("https://tv.vg.no/"), "<div data-videoid=\"77\">"), "77");
    EXPECT_EQ(VgVideoId(QStringLiteral("https://tv.vg.no/"), "<div>"), "");
}

TEST(DagensLesere, VarighetOgUndertekstvalg) {
    // PT1H2M3.25S is 3600 + 120 + 3.25 s = 3723250 ms, and P1DT1M is 86400 + 60 s = 86460000 ms. A
    // comma works as the decimal mark, so 12,5 s is 12500 ms.
    EXPECT_EQ(IsoVarighetMs(QStringLiteral("PT1H2M3.25S")), 3723250);
    EXPECT_EQ(IsoVarighetMs(QStringLiteral("PT0S")), 0);
    EXPECT_EQ(IsoVarighetMs(QStringLiteral("P1DT1M")), 86460000);
    EXPECT_EQ(IsoVarighetMs(QStringLiteral("PT12,5S")), 12500);
    // 999999999 s is 999999999000 ms, beyond 32 bits, so the result must be 64-bit. The strings
    // that follow must give an empty optional: no fields, a clock time, an unknown unit, a sign,
    // an exponent, and fields large enough for the sum to overflow.
    EXPECT_EQ(IsoVarighetMs(QStringLiteral("PT999999999S")), qint64(999999999) * 1000);
    // Fields too large for any programme, which would overflow the sum.
    for (const char* feil : {"", "P", "PT", "1:02:03", "PT1X", "PT-1S", "P9999999999999999999DT1S",
                             "PT99999999999999999H", "PT1e300S", "PT1234567890.5S"})
        EXPECT_FALSE(IsoVarighetMs(QString::fromLatin1(feil)).has_value()) << feil;

    // Seconds as JSON numbers: hostile values give 0, not a negative or wrapped length.
    EXPECT_EQ(JsonSekunder(QJsonValue(1800.7)), 1800);
    // 1800.7 gives 1800 above, the fraction dropped. A negative number, 1e300, a string and
    // infinity all give 0.
    for (const QJsonValue& feil : {QJsonValue(-5), QJsonValue(1e300), QJsonValue(QStringLiteral("x")),
                                   QJsonValue(std::numeric_limits<double>::infinity())})
        EXPECT_EQ(JsonSekunder(feil), 0) << feil.toVariant().toString().toStdString();

    // Only paa has its last field true. ValgtUndertekst returns an index into its list. The entry
    // with that field true wins (2), else the "ttv" entry (1); a lone "nor" gives 0, and an empty
    // list gives -1.
    const DagensUndertekst nor{"a", "nor", "nb", "Norsk", false};
    const DagensUndertekst ttv{"b", "ttv", "nb", "Teksting", false};
    const DagensUndertekst paa{"c", "nor", "nb", "Norsk", true};
    EXPECT_EQ(ValgtUndertekst({nor, ttv, paa}), 2);
    EXPECT_EQ(ValgtUndertekst({nor, ttv}), 1);
    EXPECT_EQ(ValgtUndertekst({nor}), 0);
    EXPECT_EQ(ValgtUndertekst({}), -1);
}

// --- Whole analysis runs to a stream list

namespace {
// One route: the page's host and path, the requests expected after the page in order, the title,
// the stream count, and a piece of the pre-selected entry.
struct Rute {
    const char* navn;
    const char* vert;
    const char* sti;
    QStringList foresporsler; // in order, after the page; {{PORT}} allowed
    QString tittel;
    int strommer;
    const char* valgt; // a piece of the pre-selected item
};
} // namespace

// Each service's route from its page to the stream list; every request of a
// route to the programme API carries the web player's media type, no other
// request does.
TEST_F(Dagens, RuterTilStromliste) {
    // The VMT routes reach the manifest either from the address or from pageData. The VG route's
    // asset request carries the fixed query shown. The last route reaches the cmaf master through
    // a resolve request.
    const Rute ruter[] = {
        {"VMT-episode, identifikator i adressen",
         "tv.vmt.localhost",
         Episode,
         {"psapi.vmt.localhost /playback/manifest/program/DAGS24000103",
          "psapi.vmt.localhost /playback/metadata/program/DAGS24000103", "127.0.0.1 /medier/cover.jpg",
          "127.0.0.1 /idag/ttv.vtt", "127.0.0.1 /idag/vmt-master.m3u8?adap=large"},
         QStringLiteral("Dagsnytt Åtte"),
         3,
         "1920x1080"},
        {"VMT-program, prfId først i pageData",
         "tv.vmt.localhost",
         "/program/dagens-film",
         {"psapi.vmt.localhost /playback/manifest/program/DAGS24000104",
          "psapi.vmt.localhost /playback/metadata/program/DAGS24000104", "127.0.0.1 /idag/vmt-master.m3u8"},
         QStringLiteral("Dagens film"),
         3,
         "1920x1080"},
        {"barnesidene, valgt episode i pageData",
         "tv.vmtsuper.localhost",
         "/serie/barnas/idag",
         {"psapi.vmt.localhost /playback/manifest/program/DAGS24000105", "127.0.0.1 /idag/vmt-master.m3u8"},
         QStringLiteral("Barnas dag"),
         3,
         "1920x1080"},
        {"VMT-radio",
         "radio.vmt.localhost",
         "/serie/dagsradio/DAGR24000101",
         {"psapi.vmt.localhost /playback/manifest/program/DAGR24000101", "127.0.0.1 /idag/radio-master.m3u8"},
         QStringLiteral("Dagsradio"),
         1,
         "BANDWIDTH=64000"},
        {"VGTV på tv.vg",
         "tv.vg.localhost",
         "/video/98765/dagens-klipp",
         {"svp.vg.localhost /svp/api/v1/vgtv/assets/"
          "98765?additional=settings|chapters|cuePoints|externalId|barrels|externalCategoryId|nextAsset&"
          "appName="
          "vgtv-website",
          "127.0.0.1 /idag/vmt-master.m3u8"},
         QStringLiteral("VGTV_ Dagens 'klipp'_"),
         3,
         "1920x1080"},
        {"SVT Play over http, cmaf-strøm via resolve",
         "www.svtplay.localhost",
         "/video/jDAG1/dokument-inifran?type=embed",
         {"api.svt.localhost /video/DAGSVT1", "api.svt.localhost /resolve/DAGSVT1-cmaf",
          "127.0.0.1 /idag/svt-sv.vtt", "127.0.0.1 /medier/fmp4/master.m3u8"},
         QStringLiteral("Dokument inifrån - Del 1_ Tiden"),
         2,
         "1280x720"},
    };
    // The Accept value that requests to the programme API must carry.
    const QByteArray accept = ProgramApiAccept;
    // The log is emptied for each route, so the Accept check below covers only this route's
    // requests.
    for (const Rute& r : ruter) {
        SCOPED_TRACE(r.navn);
        tjener->tomLogg();
        TestVisning w;
        {
            // The guard lives only while settUrl runs. The request list this run gives is kept as
            // enEtterEn and later passed to ForventSammeMedForhandshenting with the same view.
            const UtenForhandshenting enEtterEn;
            w.settUrl(Adr(r.vert, r.sti));
        }
        // The expected lines get the real port before they are compared.
        QStringList forventet;
        for (const QString& f : r.foresporsler)
            forventet << MedPort(f);
        const QStringList enEtterEn = Foresporsler();
        // IRekkefolge compares the logged requests with the route's expected ones in the order
        // given.
        EXPECT_TRUE(IRekkefolge(enEtterEn, forventet));
        EXPECT_EQ(w.tittelTekst, r.tittel);
        EXPECT_EQ(int(w.strommer.size()), r.strommer) << w.logg.join("\n").toStdString();
        // The pre-selected entry must contain the route's marker, "1920x1080" for the video routes
        // and "BANDWIDTH=64000" for radio.
        EXPECT_TRUE(w.strommer.value(w.valgt).contains(QLatin1String(r.valgt)))
            << w.strommer.value(w.valgt).toStdString();
        EXPECT_FALSE(w.loggHar(QStringLiteral("Feil!"))) << w.logg.join("\n").toStdString();
        // The Accept check is tied to the host in both directions. Every psapi.vmt.localhost
        // request must carry exactly that value, and no other request may.
        for (const QJsonObject& f : tjener->foresporsler()) {
            const bool api =
                f.value(QStringLiteral("host")).toString() == QLatin1String("psapi.vmt.localhost");
            EXPECT_EQ(FalskTjener::hode(f, QStringLiteral("Accept")) == QString::fromLatin1(accept), api)
                << f.value(QStringLiteral("path")).toString().toStdString();
        }
        // The route is run again through ForventSammeMedForhandshenting, with the first run's view
        // and request list to compare against.
        ForventSammeMedForhandshenting(*tjener, Adr(r.vert, r.sti), w, enEtterEn);
    }
}

// The old VGTV address: the plain-HTTP asset request fails, the HTTPS one
// gives the stream.
TEST_F(Dagens, VgtvAssetOverHttpsNaarHttpFeiler) {
    // The old host leads on to the asset request. At least two requests must be logged, and one
    // must go to svp.vg.localhost over https, the only port where that host answers.
    TestVisning w;
    w.settUrl(Adr("www.vgtv.localhost", "/video/98765/dagens-klipp"));
    const QList<QJsonObject> f = tjener->foresporsler();
    ASSERT_GE(f.size(), 2);
    EXPECT_EQ(int(w.strommer.size()), 3) << w.logg.join("\n").toStdString();
    EXPECT_EQ(w.tittelTekst, QStringLiteral("VGTV_ Dagens 'klipp'_"));
    // https becomes true once any logged request matches; the order is not checked.
    bool https = false;
    for (const QJsonObject& o : f)
        https = https || (o.value(QStringLiteral("host")).toString() == QLatin1String("svp.vg.localhost") &&
                          o.value(QStringLiteral("scheme")).toString() == QLatin1String("https"));
    EXPECT_TRUE(https);
}

// --- Runs that end in a message

namespace {
// melding is one whole log line, compared exactly once the port is filled in.
struct Meldingssak {
    const char* navn;
    const char* vert;
    const char* sti;
    QString melding; // {{PORT}} allowed
};
} // namespace

// Where the service gives no file, the run says why, empties the URL field,
// and a command-line run ends with status 1.
TEST_F(Dagens, MeldingerAvslutterKjoringen) {
    const Meldingssak saker[] = {
        {"ikke tilgjengelig", "tv.vmt.localhost", "/program/DAGS24000198",
         QStringLiteral(
             "Feil! Programmet kan ikke spilles av: Dette programmet er ikke tilgjengelig i ditt område.")},
        {"felt mangler", "tv.vmt.localhost", "/program/DAGS24000199",
         QStringLiteral("Feil! Fant ikke playable.assets i "
                        "http://psapi.vmt.localhost:{{PORT}}/playback/manifest/program/DAGS24000199")},
        {"medieadresse som ikke er en nettadresse", "tv.vmt.localhost", "/program/DAGS24000197",
         QStringLiteral("Feil! Tjenesten oppga en ugyldig medieadresse: file:///etc/passwd")},
        {"sidedata uten identifikator", "tv.vmt.localhost", "/program/tom-sidedata",
         QStringLiteral(
             "Feil! Fant ikke initialState.selectedEpisodePrfId eller initialState.program.prfId i "
             "http://tv.vmt.localhost:{{PORT}}/program/tom-sidedata")},
        {"URQL_DATA uten video", "www.svtplay.localhost", "/video/jTOM/tom?type=embed",
         QStringLiteral("Feil! Fant ikke detailsPageByPath.smartStart.videoSvtId i "
                        "http://www.svtplay.localhost:{{PORT}}/video/jTOM/tom?type=embed")},
        {"SVT-side uten avspilling (smartStart null)", "www.svtplay.localhost",
         "/video/jUTG/utgangen?type=embed",
         QStringLiteral("Feil! Programmet er ikke tilgjengelig hos SVT (utløpt eller ikke sendt ennå)")},
        {"SVT-video uten videoReferences", "www.svtplay.localhost", "/video/jREF/utan-referenser?type=embed",
         QStringLiteral("Feil! Programmet er ikke tilgjengelig hos SVT (utløpt eller ikke sendt ennå)")},
        {"direktekanal på TV", "tv.vmt.localhost", "/direkte/vmt1",
         QStringLiteral(
             "Feil! Adressen er en direktesendt kanal (vmt1), og en direktesending kan ikke lagres som et "
             "program. Ta den opp fra kommandolinjen (vmt-strimhent [--minutter N] ADRESSE), eller "
             "åpne programmet på kanalens programside eller i sendeplanen, og kopier adressen derfra.")},
        {"direktekanal i radio", "radio.vmt.localhost", "/direkte/p1?autoplay=1",
         QStringLiteral(
             "Feil! Adressen er en direktesendt kanal (p1), og en direktesending kan ikke lagres som et "
             "program. Ta den opp fra kommandolinjen (vmt-strimhent [--minutter N] ADRESSE), eller "
             "åpne programmet på kanalens programside eller i sendeplanen, og kopier adressen derfra.")},
        {"SVT-kanal", "www.svtplay.localhost", "/kanaler/svt1?type=embed",
         QStringLiteral(
             "Feil! Adressen er en direktesendt kanal (svt1), og en direktesending kan ikke lagres som et "
             "program. Ta den opp fra kommandolinjen (vmt-strimhent [--minutter N] ADRESSE), eller "
             "åpne programmet på kanalens programside eller i sendeplanen, og kopier adressen derfra.")},
        {"podkastens RSS-strøm", "podkast.vmt.localhost", "/program/dagspodden.rss",
         QStringLiteral(
             "Feil! Adressen er en podkasts RSS-strøm, som ikke lagres herfra. Åpne podkastens side, "
             "radio.vmt.localhost:{{PORT}}/podkast/dagspodden, og kopier adressen derfra.")},
        {"SVT-adresse som ber om en synstolket versjon som ikke finnes", "www.svtplay.localhost",
         "/video/jDAG2/tva-texter?accessService=audioDescription?type=embed",
         QStringLiteral("Feil! Programmet finnes ikke i synstolket versjon hos SVT "
                        "(accessService=audioDescription)")},
        {"SVT-adresse med ukjent tilgjengelighetsversjon", "www.svtplay.localhost",
         "/video/jDAG5/tolkat?accessService=lettlast?type=embed",
         QStringLiteral("Feil! Ukjent tilgjengelighetsversjon i adressen: accessService=lettlast")},
        {"DRM hos SVT", "www.svtplay.localhost", "/video/jDRM/laast?type=embed",
         QStringLiteral("Feil! Programmet er kopibeskyttet (DRM) hos SVT og kan ikke lagres.")},
        {"Öppet arkiv", "www.oppetarkiv.localhost", "/video/1234567/gammel-serie?type=embed",
         QStringLiteral(
             "Feil! Öppet arkiv og SVT Flow finnes ikke lenger som egne nettsteder, programmene ligger nå "
             "i SVT Play. Finn programmet på SVT Play og kopier adressen derfra.")},
    };
    // Each case runs twice: once in the window, and once as a command line with the address as its
    // only argument.
    for (const Meldingssak& s : saker) {
        SCOPED_TRACE(s.navn);
        for (const bool kommandolinje : {false, true}) {
            TestVisning w;
            const QString adresse = Adr(s.vert, s.sti);
            if (kommandolinje) w.args = {adresse};
            w.settUrl(adresse);
            // The message must be one complete line of the log, not part of one.
            EXPECT_TRUE(w.logg.contains(MedPort(s.melding))) << w.logg.join("\n").toStdString();
            // The run must not go on to report a missing manifest.f4m.
            EXPECT_FALSE(w.loggHar(QStringLiteral("fant ikke manifest.f4m")));
            EXPECT_EQ(w.urlTekst, QString());
            EXPECT_EQ(int(w.strommer.size()), 0);
            // The command line ends with exit code 1; in the window the code stays -1.
            EXPECT_EQ(w.avsluttKode, kommandolinje ? 1 : -1);
            // Start stays active, timer1 is set, and no file is left in the temporary folder.
            EXPECT_TRUE(w.startErAktiv);
            EXPECT_TRUE(w.timer1);
            EXPECT_TRUE(QDir(w.temp).entryList(QDir::Files).isEmpty())
                << QDir(w.temp).entryList().join(" ").toStdString();
        }
    }
}

// --- To a finished file

// The command-line run as the program makes it, without a window: the
// orchestrator takes the first argument at the URL timer's first tick (the
// clipboard empty), analyses it, downloads the pre-selected stream by itself,
// tells the view of the finished file and asks to end with status 0.
TEST_F(Dagens, KommandolinjenGjennomStyringenUtenVindu) {
    TestVisning w;
    const QString adresse = Adr("tv.vmt.localhost", Episode);
    w.args = {adresse};
    // t records whether the argument has been taken from the command line.
    UrlTimerTilstand t;
    // The clipboard is passed as std::nullopt. This one call carries the whole run to the finished
    // file, with analysis, download and notice, before the checks below.
    taUtklipp(w, std::nullopt, t);
    EXPECT_TRUE(t.argumentTatt);
    EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
    // Exactly one finished file is reported, and the log line names the same path.
    ASSERT_EQ(w.varslet.size(), 1);
    EXPECT_TRUE(QFile::exists(w.varslet[0]));
    EXPECT_TRUE(w.logg.contains(QStringLiteral("Nedlasting og remuxing fullført - ") + w.varslet[0] +
                                QStringLiteral(" opprettet")));
    // The window given back: no address at hand, nothing running.
    EXPECT_EQ(w.fase, Fase::Ledig);
    EXPECT_TRUE(w.urlTekst.isEmpty());
    EXPECT_FALSE(w.styring().jobber().kjorer());
}

// A VMT episode from the command line: the full ladder's best video with the
// separate audio, the default-on subtitles, the chapters and the title with
// season and episode.
TEST_F(Dagens, VmtEpisodeTilMkv) {
    TestVisning w;
    // LeggtilEpisode adds " - S01E03" to the file name, as the path below shows.
    w.settValg(Valg::LeggtilEpisode, true);
    const QString adresse = Adr("tv.vmt.localhost", Episode);
    w.args = {adresse};
    w.settUrl(adresse);
    EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
    const QString fil = w.ut + QStringLiteral("/Dagsnytt Åtte - Episode 3 - S01E03.mkv");
    ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
    const QJsonObject info = Ffprobe(fil);
    EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1);
    EXPECT_EQ(FfprobeStrommer(info, "audio").size(), 1);
    // Both offered tracks, the service's default-on one flagged default.
    const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
    // Two subtitle tracks: the first has language "nor", and the second is flagged default.
    ASSERT_EQ(tekst.size(), 2);
    EXPECT_EQ(tekst[0].toObject().value("tags").toObject().value("language").toString(), "nor");
    EXPECT_EQ(tekst[1].toObject().value("disposition").toObject().value("default").toInt(), 1);
    const QJsonArray kapitler = info.value("chapters").toArray();
    // Two chapters. The second, "Været", starts at 2.5 s, which ffprobe prints as "2.500000".
    ASSERT_EQ(kapitler.size(), 2);
    EXPECT_EQ(kapitler[1].toObject().value("tags").toObject().value("title").toString(),
              QStringLiteral("Været"));
    EXPECT_EQ(kapitler[1].toObject().value("start_time").toString(), "2.500000");
    // The "nor" track was fetched as well, so both offered tracks came from the server.
    EXPECT_TRUE(Foresporsler().contains(MedPort("127.0.0.1 /idag/nor.vtt")));
}

// The tracks of a programme that offers two subtitle kinds and two audio
// renditions: every subtitle track with its language and label, the default
// by the preferred kind, forced on the default only; with "Alle lydspor"
// every rendition, the DEFAULT=YES one first and flagged default.
TEST_F(Dagens, SporIMkv) {
    // Each case sets the preferred subtitle kind, whether all audio renditions go in, and
    // UndertekstAutoPaa, then gives the expected audio titles and the index of the default
    // subtitle track.
    struct Sak {
        const char* navn;
        ForetrukketTeksting teksting;
        bool alleLydspor, forced;
        QStringList lydnavn; // in track order
        int standardTekst;   // index of the default subtitle track
    } const saker[] = {
        {"tjenestens valg, ett lydspor", ForetrukketTeksting::Tjenesten, false, true, {}, 1},
        {"ttv foretrukket, alle lydspor", ForetrukketTeksting::Ttv, true, false, {"Norsk", "Synstolk"}, 0},
        {"nor foretrukket", ForetrukketTeksting::Nor, false, true, {}, 1},
        {"nor foretrukket, uten automatisk teksting", ForetrukketTeksting::Nor, false, false, {}, 1},
    };
    // Reads s[o][f] from an ffprobe stream object, such as disposition.default.
    const auto felt = [](const QJsonValue& s, const char* o, const char* f) {
        return s.toObject().value(QLatin1String(o)).toObject().value(QLatin1String(f));
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning w;
        // spor takes the preferred kind and the all-audio switch.
        w.oppsett().spor = {s.teksting, s.alleLydspor};
        w.settValg(Valg::UndertekstAutoPaa, s.forced);
        const QString adresse = Adr("tv.vmt.localhost", "/program/DAGS24000106");
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
        const QString fil = w.ut + QStringLiteral("/Sporprogrammet.mkv");
        ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
        const QJsonObject info = Ffprobe(fil);
        const QJsonArray video = FfprobeStrommer(info, "video");
        ASSERT_EQ(video.size(), 1);
        EXPECT_EQ(felt(video[0], "disposition", "default").toInt(), 1);
        const QJsonArray lyd = FfprobeStrommer(info, "audio");
        // When no names are listed, exactly one audio track is expected.
        ASSERT_EQ(lyd.size(), s.lydnavn.isEmpty() ? 1 : s.lydnavn.size());
        for (int i = 0; i < lyd.size(); ++i) {
            // Only the first audio track is default. When names are given, titles and language
            // "nor" are checked in track order.
            EXPECT_EQ(felt(lyd[i], "disposition", "default").toInt(), i == 0 ? 1 : 0) << i;
            if (s.lydnavn.isEmpty()) continue;
            EXPECT_EQ(felt(lyd[i], "tags", "title").toString(), s.lydnavn[i]);
            EXPECT_EQ(felt(lyd[i], "tags", "language").toString(), "nor");
        }
        const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
        ASSERT_EQ(tekst.size(), 2);
        // Track 0 is always the hearing-impaired text and track 1 the plain one. The default moves
        // with the preference: Ttv gives 0, while Nor and the service's choice give 1.
        EXPECT_EQ(felt(tekst[0], "tags", "title").toString(),
                  QStringLiteral("Norsk (teksting for hørselshemmede)"));
        EXPECT_EQ(felt(tekst[1], "tags", "title").toString(), QStringLiteral("Norsk"));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(felt(tekst[i], "tags", "language").toString(), "nor");
            EXPECT_EQ(felt(tekst[i], "disposition", "default").toInt(), i == s.standardTekst ? 1 : 0) << i;
            // forced is set only on the default track, and only when UndertekstAutoPaa is on.
            EXPECT_EQ(felt(tekst[i], "disposition", "forced").toInt(),
                      i == s.standardTekst && s.forced ? 1 : 0)
                << i;
        }
        // After the run, no .srt or temp-audio file is left in the temporary folder.
        EXPECT_TRUE(
            QDir(w.temp).entryList({QStringLiteral("*.srt"), QStringLiteral("*temp-audio*")}).isEmpty())
            << QDir(w.temp).entryList().join(" ").toStdString();
    }
}

// Times past what a programme can hold: a chapter a day and 8 s into a
// programme of 4 s is left out (it wrapped to 00:00:08 once) and the one at
// 3 s stays; a length of a million days counts as unknown.
TEST_F(Dagens, TiderUtoverProgrammet) {
    // DAGS24000107 lasts 4 s. Its chapter at 3 s is kept, and the one a day and 8 s in is dropped
    // with an info line.
    TestVisning w;
    w.settUrl(Adr("tv.vmt.localhost", "/program/DAGS24000107"));
    ASSERT_FALSE(w.strommer.isEmpty()) << w.logg.join("\n").toStdString();
    EXPECT_EQ(w.program().Sekunder, 4);
    ASSERT_FALSE(w.program().KapFilnavn.isEmpty()) << w.logg.join("\n").toStdString();
    // The chapter file must match byte for byte: its three leading bytes, "\r\n" line ends, and
    // only the kept chapter, renumbered 01.
    EXPECT_EQ(LesFil(w.program().KapFilnavn), QByteArray("\xEF\xBB\xBF"
                                                         "CHAPTER01=00:00:03.000\r\nCHAPTER01NAME=Tre\r\n"));
    EXPECT_TRUE(w.loggHar(QStringLiteral("Info: Kapittel 1 (Døgn) ved 24:00:08.000 ligger utenfor programmet "
                                         "(lengde 00:00:04.000) og er utelatt")))
        << w.logg.join("\n").toStdString();

    // DAGS24000108 gives a length no programme can have. Sekunder becomes 0 and the log says why,
    // but streams are still found.
    TestVisning u;
    u.settUrl(Adr("tv.vmt.localhost", "/program/DAGS24000108"));
    ASSERT_FALSE(u.strommer.isEmpty()) << u.logg.join("\n").toStdString();
    EXPECT_EQ(u.program().Sekunder, 0);
    EXPECT_TRUE(u.loggHar(
        QStringLiteral("Info: Programlengden 86399999913600 s kan ikke stemme, regner lengden som ukjent")));
}

// Podcast episodes as MP3 with their cover: today's episode address, and the
// old page shapes whose manifest now names the file in capitals.
TEST_F(Dagens, PodkastTilMp3) {
    // Each case gives the MP3 name expected in the output folder.
    struct Sak {
        const char* navn;
        const char* sti;
        QString fil;
    } const saker[] = {
        {"episode i adressen", Podkast, QStringLiteral("Dagspodden_ Om ærfugl.mp3")},
        {"store bokstaver i manifestet", "/podkast/dagspodden/DAGEPMP3",
         QStringLiteral("Dagspodden store bokstaver.mp3")},
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.navn);
        tjener->tomLogg();
        TestVisning w;
        // ReplayGain is off for these runs.
        w.settValg(Valg::ReplayGain, false);
        const QString adresse = Adr("radio.vmt.localhost", s.sti);
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
        // A podcast episode run never logs a stream count.
        EXPECT_FALSE(w.loggHar(QStringLiteral("streams funnet")));
        const QString fil = w.ut + QLatin1Char('/') + s.fil;
        ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
        const QJsonObject info = Ffprobe(fil);
        EXPECT_EQ(FfprobeStrommer(info, "audio").size(), 1);
        // The MP3 holds one audio stream, and the cover counts as one video stream.
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1); // the cover
    }
}

// SVT's fragmented-MP4 HLS with its separate audio group, from the command
// line: the 1280x720 variant, the audio rendition and the Swedish subtitles.
TEST_F(Dagens, SvtFmp4TilMkv) {
    TestVisning w;
    const QString adresse = Adr("www.svtplay.localhost", "/video/jDAG1/dokument-inifran?type=embed");
    w.args = {adresse};
    w.settUrl(adresse);
    EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
    // The audio group is fetched in a step of its own, logged as "KUN AUDIO".
    EXPECT_TRUE(w.loggHar(QStringLiteral("Starter nedlasting av KUN AUDIO")));
    const QString fil = w.ut + QStringLiteral("/Dokument inifrån - Del 1_ Tiden.mkv");
    ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
    const QJsonObject info = Ffprobe(fil);
    // The file must hold one h264 video, one AAC audio, one Swedish subtitle, and last longer than
    // 3.5 s.
    const QJsonArray video = FfprobeStrommer(info, "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].toObject().value("codec_name").toString(), "h264");
    const QJsonArray lyd = FfprobeStrommer(info, "audio");
    ASSERT_EQ(lyd.size(), 1);
    EXPECT_EQ(lyd[0].toObject().value("codec_name").toString(), "aac");
    const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
    ASSERT_EQ(tekst.size(), 1);
    EXPECT_EQ(tekst[0].toObject().value("tags").toObject().value("language").toString(), "swe");
    EXPECT_GT(info.value("format").toObject().value("duration").toString().toDouble(), 3.5);
}

// Live channels are known by their address alone; other addresses with
// similar words are not channels.
TEST_F(Dagens, DirekteKanalFraAdressen) {
    // kanal is QString() when the address is no live channel; "" means a live address without a
    // channel name.
    struct Sak {
        const char* vert;
        const char* sti;
        QString kanal; // null: no live channel
    } const saker[] = {
        {"tv.vmt.localhost", "/direkte/vmt1", QStringLiteral("vmt1")},
        {"radio.vmt.localhost", "/direkte/p1/", QStringLiteral("p1")},
        {"tv.vmt.localhost", "/direkte", QStringLiteral("")},
        {"www.svtplay.localhost", "/kanaler/svt2?type=embed", QStringLiteral("svt2")},
        {"tv.vmt.localhost", "/direktesending/vmt1", QString()},
        {"tv.vmt.localhost", "/serie/direkte/sesong/1", QString()},
        {"www.svtplay.localhost", "/video/jDAG1/kanaler?type=embed", QString()},
        {"tv.vmt.localhost", "/program/DAGS24000107?fra=/direkte/vmt1", QString()},
    };
    // Taken in, so that the analysis can say why nothing is saved.
    for (const char* kanal : {"/kanaler/svt1", "/kanaler/svt1?type=embed"})
        EXPECT_EQ(StottetAdresse(Adr("www.svtplay.localhost", kanal)),
                  Adr("www.svtplay.localhost", "/kanaler/svt1?type=embed"));
    // A radio live address counts as supported, so the analysis can report it as a channel.
    EXPECT_FALSE(StottetAdresse(Adr("radio.vmt.localhost", "/direkte/p1")).isEmpty());
    // PodkastStromNavn takes the name before ".rss" in either case and ignores the query. A
    // podcast page, or ".rss" on another host, gives a null string.
    EXPECT_EQ(PodkastStromNavn(Adr("podkast.vmt.localhost", "/program/dagspodden.RSS?x=1")), "dagspodden");
    EXPECT_TRUE(PodkastStromNavn(Adr("radio.vmt.localhost", "/podkast/dagspodden")).isNull());
    EXPECT_TRUE(PodkastStromNavn(Adr("www.svtplay.localhost", "/video/a.rss")).isNull());
    for (const Sak& s : saker) {
        const QString adresse = Adr(s.vert, s.sti);
        EXPECT_EQ(DirekteKanal(adresse), s.kanal) << adresse.toStdString();
        // QString's == holds between a null and an empty string, so nullness is checked on its
        // own. This is what separates "/direkte" ("") from "/direktesending/vmt1" (null).
        EXPECT_EQ(DirekteKanal(adresse).isNull(), s.kanal.isNull()) << adresse.toStdString();
    }
}

// An SVT programme with both Swedish subtitle kinds, in either order, and a
// master that names its audio rendition's URI before its GROUP-ID: video,
// the Swedish audio, both tracks named by their labels (foreign speech
// first), the default by the preferred kind, forced with it; the page's
// highlights as chapters in time order.
TEST_F(Dagens, SvtBeggeSvenskeTeksterOgKapitler) {
    // Each case sets the preference and expects a default track index, a file name and chapter
    // titles. autoPa and tvungenTekst default to automatic subtitles on, with the default track
    // forced.
    struct Sak {
        const char* navn;
        const char* sti;
        ForetrukketTeksting teksting;
        int standardTekst; // 0 = "Svenska", 1 = "Svenska (allt tal)"
        QString fil;
        QStringList kapitler;
        bool autoPa = true;    // UndertekstAutoPaa
        int tvungenTekst = -2; // the forced track; -1 none, -2 the default one
    } const saker[] = {
        {"tjenestens valg",
         "/video/jDAG2/tva-texter?type=embed",
         ForetrukketTeksting::Tjenesten,
         0,
         QStringLiteral("Rapport - Kiruna.mkv"),
         {QStringLiteral("Inledning"), QStringLiteral("Stadsflytten"), QStringLiteral("Gruvan")}},
        {"allt tal foretrukket",
         "/video/jDAG2/tva-texter?type=embed",
         ForetrukketTeksting::Ttv,
         1,
         QStringLiteral("Rapport - Kiruna.mkv"),
         {QStringLiteral("Inledning"), QStringLiteral("Stadsflytten"), QStringLiteral("Gruvan")}},
        {"omvendt rekkefølge, bare fremmed tale",
         "/video/jDAG3/omvand-ordning?type=embed",
         ForetrukketTeksting::Nor,
         0,
         QStringLiteral("Rapport - Malmö.mkv"),
         {}},
        {"omvendt rekkefølge, allt tal",
         "/video/jDAG3/omvand-ordning?type=embed",
         ForetrukketTeksting::Ttv,
         1,
         QStringLiteral("Rapport - Malmö.mkv"),
         {}},
        // Without UndertekstAutoPaa only the foreign-speech track chosen by the preference is forced.
        {"bare fremmed tale foretrukket, uten automatisk teksting",
         "/video/jDAG3/omvand-ordning?type=embed",
         ForetrukketTeksting::Nor,
         0,
         QStringLiteral("Rapport - Malmö.mkv"),
         {},
         false,
         0},
        {"allt tal foretrukket, uten automatisk teksting",
         "/video/jDAG3/omvand-ordning?type=embed",
         ForetrukketTeksting::Ttv,
         1,
         QStringLiteral("Rapport - Malmö.mkv"),
         {},
         false,
         -1},
        {"tjenestens valg, uten automatisk teksting",
         "/video/jDAG3/omvand-ordning?type=embed",
         ForetrukketTeksting::Tjenesten,
         0,
         QStringLiteral("Rapport - Malmö.mkv"),
         {},
         false,
         -1},
    };
    // Reads s[o][f] from an ffprobe stream object.
    const auto felt = [](const QJsonValue& s, const char* o, const char* f) {
        return s.toObject().value(QLatin1String(o)).toObject().value(QLatin1String(f));
    };
    // The log is not emptied inside this loop, so the request checks after it cover all seven
    // runs.
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning w;
        w.oppsett().spor = {s.teksting, false};
        w.settValg(Valg::UndertekstAutoPaa, s.autoPa);
        const QString adresse = Adr("www.svtplay.localhost", s.sti);
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
        const QString fil = w.ut + QLatin1Char('/') + s.fil;
        ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
        const QJsonObject info = Ffprobe(fil);
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1);
        const QJsonArray lyd = FfprobeStrommer(info, "audio");
        ASSERT_EQ(lyd.size(), 1);
        EXPECT_EQ(lyd[0].toObject().value("codec_name").toString(), "aac");
        const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
        ASSERT_EQ(tekst.size(), 2);
        // The labels are tied to positions, "Svenska" first and "Svenska (allt tal)" second,
        // whichever order the service lists them in.
        EXPECT_EQ(felt(tekst[0], "tags", "title").toString(), QStringLiteral("Svenska"));
        EXPECT_EQ(felt(tekst[1], "tags", "title").toString(), QStringLiteral("Svenska (allt tal)"));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(felt(tekst[i], "tags", "language").toString(), "swe") << i;
            EXPECT_EQ(felt(tekst[i], "disposition", "default").toInt(), i == s.standardTekst ? 1 : 0) << i;
            // -2 means the forced flag follows the default track. -1 matches no index, so no track
            // is forced.
            const int tvungen = s.tvungenTekst == -2 ? s.standardTekst : s.tvungenTekst;
            EXPECT_EQ(felt(tekst[i], "disposition", "forced").toInt(), i == tvungen ? 1 : 0) << i;
        }
        const QJsonArray kapitler = info.value("chapters").toArray();
        ASSERT_EQ(kapitler.size(), s.kapitler.size());
        for (int i = 0; i < kapitler.size(); ++i)
            EXPECT_EQ(felt(kapitler[i], "tags", "title").toString(), s.kapitler[i]) << i;
        // Only the jDAG2 programme has chapters. Their start times of 1.0 and 2.5 s show they come
        // out sorted by time.
        if (kapitler.size() == 3) {
            EXPECT_EQ(kapitler[1].toObject().value("start_time").toString(), "1.000000");
            EXPECT_EQ(kapitler[2].toObject().value("start_time").toString(), "2.500000");
        }
    }
    // The English track and the SRT copy are not fetched.
    EXPECT_FALSE(Foresporsler().contains(MedPort("127.0.0.1 /idag/svt-en.vtt")));
    EXPECT_FALSE(Foresporsler().contains(MedPort("127.0.0.1 /idag/svt3/sv-2.srt")));
}

// One subtitle track beside two audio renditions: with "Alle lydspor" every
// rendition goes in, and the subtitle stays as it does without.
TEST_F(Dagens, AlleLydsporBeholderUndertekstene) {
    // Runs once with one audio rendition and once with all of them.
    for (const bool alle : {false, true}) {
        SCOPED_TRACE(alle ? "alle lydspor" : "ett lydspor");
        TestVisning w;
        w.oppsett().spor = {ForetrukketTeksting::Tjenesten, alle};
        const QString adresse = Adr("www.svtplay.localhost", "/video/jDAG4/tva-ljudspar?type=embed");
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, 0) << w.logg.join("\n").toStdString();
        const QString fil = w.ut + QStringLiteral("/Två ljudspår.mkv");
        ASSERT_TRUE(QFile::exists(fil)) << utFiler(w).join(" ").toStdString();
        const QJsonObject info = Ffprobe(fil);
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1);
        const QJsonArray lyd = FfprobeStrommer(info, "audio");
        // With both renditions, the first is named "Norsk".
        ASSERT_EQ(lyd.size(), alle ? 2 : 1);
        if (alle) EXPECT_EQ(lyd[0].toObject().value("tags").toObject().value("title").toString(), "Norsk");
        const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
        // The single Swedish subtitle stays in both runs, flagged default.
        ASSERT_EQ(tekst.size(), 1);
        EXPECT_EQ(tekst[0].toObject().value("tags").toObject().value("language").toString(), "swe");
        EXPECT_EQ(tekst[0].toObject().value("disposition").toObject().value("default").toInt(), 1);
    }
}

// An SVT programme whose video document lists an audio-described and a
// sign-interpreted version, each with its own resolve address and a master
// whose audio group has the same name as the programme's: their streams
// follow the programme's in the stream choice under their names, the
// pre-selection stays on the programme; with "Alle lydspor" the described
// sound goes along as a named track; an address's accessService picks a
// version. Each file's sound is the one its version's playlists name.
TEST_F(Dagens, SvtTolkedeVersjoner) {
    {
        // A window run with no arguments. It lists four entries, with the described and
        // sign-interpreted versions at 2 and 3 carrying bandwidths 310000 and 320000, and leaves
        // the pre-selection on entry 1.
        TestVisning w;
        w.settUrl(Adr("www.svtplay.localhost", "/video/jDAG5/tolkat?type=embed"));
        ASSERT_EQ(w.strommer.size(), 4) << w.logg.join("\n").toStdString();
        EXPECT_TRUE(w.strommer[2].startsWith(QStringLiteral("Synstolket: ")) &&
                    w.strommer[2].contains(QStringLiteral("BANDWIDTH=310000")))
            << w.strommer[2].toStdString();
        EXPECT_TRUE(w.strommer[3].startsWith(QStringLiteral("Tegnspråktolket: ")) &&
                    w.strommer[3].contains(QStringLiteral("BANDWIDTH=320000")))
            << w.strommer[3].toStdString();
        EXPECT_EQ(w.valgt, 1);
        EXPECT_FALSE(w.loggHar(QStringLiteral("Feil!"))) << w.logg.join("\n").toStdString();
    }
    struct Sak {
        const char* navn;
        const char* sti;
        bool alleLydspor;
        int valg; // the entry pressed; -1: the command line takes the pre-selected one
        QString fil;
        // An empty list means one unnamed audio track.
        QStringList lydnavn; // in track order; empty: one track, unnamed
        int strommer;
        QStringList lydlister, ikkeLydlister; // audio playlists ffmpeg asked for, and did not
    } const saker[] = {
        {"programmet, alle lydspor",
         "/video/jDAG5/tolkat?type=embed",
         true,
         -1,
         QStringLiteral("Tolkat program.mkv"),
         {QStringLiteral("Svenska"), QStringLiteral("Synstolket")},
         4,
         {QStringLiteral("/medier/fmp4/lyd.m3u8"), QStringLiteral("/medier/fmp4/lyd-st.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd-tt.m3u8")}},
        {"programmet, ett lydspor",
         "/video/jDAG5/tolkat?type=embed",
         false,
         -1,
         QStringLiteral("Tolkat program.mkv"),
         {},
         4,
         {QStringLiteral("/medier/fmp4/lyd.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd-st.m3u8"), QStringLiteral("/medier/fmp4/lyd-tt.m3u8")}},
        {"synstolket valgt i listen, alle lydspor",
         "/video/jDAG5/tolkat?type=embed",
         true,
         2,
         QStringLiteral("Tolkat program.mkv"),
         {},
         4,
         {QStringLiteral("/medier/fmp4/lyd-st.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd.m3u8")}},
        {"tegnspråktolket valgt i listen",
         "/video/jDAG5/tolkat?type=embed",
         false,
         3,
         QStringLiteral("Tolkat program.mkv"),
         {},
         4,
         {QStringLiteral("/medier/fmp4/lyd-tt.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd.m3u8")}},
        {"accessService=audioDescription",
         "/video/jDAG5/tolkat?accessService=audioDescription?type=embed",
         false,
         -1,
         QStringLiteral("Tolkat program - Synstolket.mkv"),
         {},
         1,
         {QStringLiteral("/medier/fmp4/lyd-st.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd.m3u8")}},
        {"accessService=signInterpretation, alle lydspor",
         "/video/jDAG5/tolkat?accessService=signInterpretation?type=embed",
         true,
         -1,
         QStringLiteral("Tolkat program - Tegnspråktolket.mkv"),
         {},
         1,
         {QStringLiteral("/medier/fmp4/lyd-tt.m3u8")},
         {QStringLiteral("/medier/fmp4/lyd.m3u8"), QStringLiteral("/medier/fmp4/lyd-st.m3u8")}},
    };
    const auto felt = [](const QJsonValue& s, const char* o, const char* f) {
        return s.toObject().value(QLatin1String(o)).toObject().value(QLatin1String(f));
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning w;
        w.oppsett().spor = {ForetrukketTeksting::Tjenesten, s.alleLydspor};
        const QString adresse = Adr("www.svtplay.localhost", s.sti);
        // A negative valg runs as a command line, which downloads the pre-selected entry.
        // Otherwise the window run lists the streams, and the entry is chosen and started below.
        if (s.valg < 0) w.args = {adresse};
        // The log is emptied right before the run, so the playlist checks see only this run.
        tjener->tomLogg();
        w.settUrl(adresse);
        // The count in the message is 4 for the programme and 1 when accessService picks a
        // version.
        ASSERT_TRUE(w.logg.contains(
            QStringLiteral("%1 ulike streams funnet, velg en for nedlasting.").arg(s.strommer)))
            << w.logg.join("\n").toStdString();
        if (s.valg >= 0) {
            w.settValgtStrom(s.valg);
            startNedlasting(w);
        }
        // Only the command line asks to exit, with 0; the window run leaves -1.
        EXPECT_EQ(w.avsluttKode, s.valg < 0 ? 0 : -1) << w.logg.join("\n").toStdString();
        const QString fil = w.ut + QLatin1Char('/') + s.fil;
        ASSERT_TRUE(QFile::exists(fil))
            << utFiler(w).join(" ").toStdString() << w.logg.join("\n").toStdString();
        const QJsonObject info = Ffprobe(fil);
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1);
        const QJsonArray lyd = FfprobeStrommer(info, "audio");
        ASSERT_EQ(lyd.size(), s.lydnavn.isEmpty() ? 1 : s.lydnavn.size());
        // When names are given, each audio track is Swedish and only the first is default.
        for (int i = 0; i < s.lydnavn.size(); ++i) {
            EXPECT_EQ(felt(lyd[i], "tags", "title").toString(), s.lydnavn[i]) << i;
            EXPECT_EQ(felt(lyd[i], "tags", "language").toString(), "swe") << i;
            EXPECT_EQ(felt(lyd[i], "disposition", "default").toInt(), i == 0 ? 1 : 0) << i;
        }
        const QJsonArray tekst = FfprobeStrommer(info, "subtitle");
        ASSERT_EQ(tekst.size(), 1);
        EXPECT_EQ(felt(tekst[0], "tags", "language").toString(), "swe");
        // The audio playlists requested show which version's sound went into the file: lyd.m3u8
        // for the programme, lyd-st.m3u8 for the described version, lyd-tt.m3u8 for the
        // sign-interpreted one.
        const QStringList spurt = Foresporsler();
        for (const QString& liste : s.lydlister)
            EXPECT_TRUE(spurt.contains(QStringLiteral("127.0.0.1 ") + liste)) << liste.toStdString();
        for (const QString& liste : s.ikkeLydlister)
            EXPECT_FALSE(spurt.contains(QStringLiteral("127.0.0.1 ") + liste)) << liste.toStdString();
    }
}

// Today's programme: the metadata comes in beside the manifest, then the
// cover, both subtitle tracks and the master playlist at once. Every answer
// takes 300 ms here.
TEST(DagensSamtidig, UavhengigeDokumenterHentesSamtidig) {
    // A slower server of its own, with every answer delayed 300 ms. brukSomEndepunkter points the
    // endpoints at it instead of the shared one.
    FalskTjener treg({Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag")},
                     {QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(treg.kjorer());
    treg.brukSomEndepunkter();
    TestVisning w;
    w.settUrl(treg.adresse(QStringLiteral("tv.vmt.localhost")) + QString::fromLatin1(Episode));
    EXPECT_EQ(w.strommer.size(), 3) << w.logg.join('\n').toStdString();
    EXPECT_EQ(w.program().undertekstspor.size(), 2);
    const QString manifest = QStringLiteral("psapi.vmt.localhost /playback/manifest/program/DAGS24000103");
    // Spredning over the manifest and the metadata must stay under 0.25 while each answer takes
    // 0.3 s, which holds only if both are requested together.
    EXPECT_LT(Spredning(treg, {manifest, QStringLiteral(
                                             "psapi.vmt.localhost /playback/metadata/program/DAGS24000103")}),
              0.25);
    const QString master = QStringLiteral("127.0.0.1 /idag/vmt-master.m3u8?adap=large");
    // The same holds for the cover, both subtitle files and the master playlist.
    EXPECT_LT(Spredning(treg, {QStringLiteral("127.0.0.1 /medier/cover.jpg"),
                               QStringLiteral("127.0.0.1 /idag/ttv.vtt"),
                               QStringLiteral("127.0.0.1 /idag/nor.vtt"), master}),
              0.25);
    // The master arrives at least 0.29 s after the manifest, since it can only be requested once
    // the manifest has answered.
    EXPECT_GE(Ankomst(treg, master) - Ankomst(treg, manifest), 0.29);
}
