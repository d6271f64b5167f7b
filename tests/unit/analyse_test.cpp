// Whole analysis runs against the fake services: a programme page in, the
// title, the requests made, the stream list and the messages out.

#include "chapters/Tid.h"
#include "support//FalskTjener.h"
#include "support/SammeKjoring.h"
#include "support/TestVisning.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// One fake server serves every test in the executable. The global environment creates it before
// the first test and deletes it after the last, so each test empties its request log itself.
FalskTjener* tjener = nullptr;

class Tjenermiljo : public ::testing::Environment {
  public:
    void SetUp() override {
        // The view dies at the end of SetUp, but the application object it made stays, since app()
        // never deletes it.
        TestVisning forApp; // makes the application object the server launcher needs
        tjener = new FalskTjener();
        tjener->brukSomEndepunkter();
    }
    void TearDown() override { delete tjener; }
};
// The namespace-scope initializer registers the environment before main runs the tests, and Google
// Test takes ownership of the object.
const auto* const miljo = ::testing::AddGlobalTestEnvironment(new Tjenermiljo);

QString Port() {
    return QString::number(tjener->port());
}
QString Adr(const QString& vert, const QString& sti) {
    return tjener->adresse(vert) + sti;
}
QString MedPort(QString tekst) {
    return tekst.replace(QStringLiteral("{{PORT}}"), Port());
}

// "host path" of every request since the log was emptied.
QStringList Foresporsler() {
    return tjener->vertOgSti();
}

// Plain file names matching one wildcard, sorted by name; folders are left out.
QStringList Filer(const QString& mappe, const QString& monster) {
    return QDir(mappe).entryList({monster}, QDir::Files, QDir::Name);
}

class Analyse : public ::testing::Test {
  protected:
    // The ASSERT stops each test at once when the shared server did not start. Emptying the log
    // makes Foresporsler hold only this test's requests.
    void SetUp() override {
        ASSERT_TRUE(tjener && tjener->kjorer());
        tjener->tomLogg();
    }
    // The checks right after settUrl rely on the analysis having finished within the call. The
    // request list is taken at that moment.
    void Kjor(const QString& adresse) {
        v.settUrl(adresse);
        foresporsler = Foresporsler();
    }
    // The window as every run leaves it.
    void ForventSluttsteg() {
        // These four are the values settFase sets on entering Ledig, so together they show the run
        // returned to the idle phase.
        EXPECT_TRUE(v.timer1);
        EXPECT_TRUE(v.slippmal);
        EXPECT_TRUE(v.startErAktiv);
        EXPECT_FALSE(v.opptatt);
    }
    TestVisning v;
    QStringList foresporsler;
};

struct Runde {
    const char* navn;
    const char* vert;
    const char* sti;
    // The page's own request is not listed; the loop adds it in front.
    QStringList foresporsler; // after the page itself; {{PORT}} allowed
    QString tittel;
    // The expected number of stream items; valgt is the expected preselected index.
    int strommer;
    int valgt;
    const char* fraver = nullptr; // text no request may hold
};

} // namespace

// One run per identifier rule and per media-address rule; each ends in a
// stream list read from the master playlist the rules lead to.
TEST_F(Analyse, RegleneForIdentifikatorOgMedieadresse) {
    // Master playlist requests shared by several rounds, in the "host path" form Foresporsler
    // returns.
    const QString f4mMaster = QStringLiteral("media.vmt.localhost /ianalyse/f4m/prog.csmil/master.m3u8");
    const QString lfMaster = QStringLiteral("media.vmt.localhost /analyse/lf/master.m3u8");
    const QString lydMaster = QStringLiteral("media.vmt.localhost /analyse/hls/playlist.m3u8");
    const Runde runder[] = {
        {"programId med apiBaseUrl, mediaUrl, F4M-id",
         "tv.vmt.localhost",
         "/analyse/programid",
         {"psapi-we.vmt.localhost /mediaelement/ANAPID01", "bilder.vmt.localhost /analyse/cover.jpg?kilde=2b",
          "media.vmt.localhost /analyse/f4m/manifest.f4m?hdcore=3.7.0", f4mMaster},
         "Nyheter 21",
         3,
         2,
         "ANAIGNOR"},
        {"data-vmt-id uten apiBaseUrl, streamUrl, sti fra informasjonskapsel",
         "tv.vmt.localhost",
         "/analyse/vmt-id",
         {"psapi-ne.vmt.localhost /mediaelement/ANAVMT01", "bilder.vmt.localhost /analyse/cover.jpg?kilde=2",
          "media.vmt.localhost /analyse/lf/manifest.f4m?hdcore=3.7.0", lfMaster},
         "Dagsrevyen",
         3,
         1},
        {"KOID i adressen, assets foran mediaUrl",
         "tv.vmt.localhost",
         "/analyse/KOIDANA01/episode-1",
         {"psapi.vmt.localhost /programs/KOIDANA01?includeIndexPoints=true",
          "bilder.vmt.localhost /analyse/cover.jpg?kilde=2b",
          "media.vmt.localhost /analyse/manifest-json?x=1?hdcore=3.7.0", f4mMaster},
         "Fjellbygda 3. episode (Sesong 1)",
         3,
         2,
         "ANAIGNOR"},
        {"TVEpisode, dokument uten medieadresse, avspilling via siste ledd",
         "tv.vmt.localhost",
         "/analyse/serie/ANATVE01",
         {"psapi-ne.vmt.localhost /mediaelement/ANATVE01?includeIndexPoints=true",
          "psapi-ne.vmt.localhost /playback/metadata/program/ANATVE01",
          "psapi-ne.vmt.localhost /playback/manifest/program/ANATVE01?hdcore=3.7.0", lfMaster},
         "Kveldsmagasinet",
         3,
         1,
         "ANNEN01"},
        {"program-id, relativ manifests-href, andre dokument",
         "tv.vmt.localhost",
         "/analyse/meta",
         {"psapi.vmt.localhost "
          "/playback/metadata/program/ANAMETA1?eea-portability=true&includeIndexPoints=true",
          "psapi.vmt.localhost /mediaelement/ANAMETA1?includeIndexPoints=true",
          "bilder.vmt.localhost /analyse/cover.jpg?kilde=2",
          "psapi.vmt.localhost /playback/manifest/program/ANAMETA1?hdcore=3.7.0", lydMaster},
         "VMT TV - Kveldsmagasinet_ 12.03",
         2,
         1,
         "ANAIGNOR"},
        {"prfId, absolutt default-manifest, andre dokument",
         "tv.vmt.localhost",
         "/analyse/prfid",
         {"psapi-we.vmt.localhost /mediaelement/ANAPRF01?includeIndexPoints=true",
          "psapi-we.vmt.localhost /mediaelement/ANAPRF01?includeIndexPoints=true",
          "psapi-we.vmt.localhost /playback/manifest/program/ANAPRF01?hdcore=3.7.0", lfMaster},
         "Debatten",
         3,
         1},
        {"og:url, master.m3u8 med spørring kuttes",
         "tv.vmt.localhost",
         "/analyse/ogurl",
         {"psapi.vmt.localhost "
          "/playback/metadata/program/ANAOGU01?eea-portability=true&includeIndexPoints=true",
          "media.vmt.localhost /analyse/hls/master.m3u8?hdcore=3.7.0",
          "media.vmt.localhost /analyse/hls/master.m3u8"},
         "AC, DC i Oslo",
         2,
         0,
         "bitrate"},
        {"data-hls-media går foran dokumentet",
         "tv.vmt.localhost",
         "/analyse/hls-attributt",
         {"psapi.vmt.localhost /playback/metadata/program/ANAOGU01*", lydMaster},
         "Konsert",
         2,
         1,
         "hdcore"},
        {"radio, avspillingsdokument med bare self-href, omslag 4",
         "radio.vmt.localhost",
         "/analyse/program/ANASELF1",
         {"psapi.vmt.localhost /playback/metadata/program/ANASELF1",
          "bilder.vmt.localhost /analyse/cover.jpg?kilde=4",
          "psapi.vmt.localhost /playback/manifest/program/ANASELF1?hdcore=3.7.0", lydMaster},
         QStringLiteral("Radioteatret_ Sjøen (radioteater)"),
         2,
         1},
        {"VGTV, asset med escapet hls og tittel",
         "www.vgtv.localhost",
         "/video/ANA456/hopp-i-holmenkollen",
         {"svp.vg.localhost /svp/api/v1/vgtv/assets/ANA456?additional=settings*",
          "media.vg.localhost /analyse/vgtv/playlist.m3u8?a=1&b=2"},
         "Nyheter_ 'Bra'_ Del/1",
         1,
         0,
         "psapi"},
        {"Aftenposten, asset til F4M",
         "www.aftenposten.localhost",
         "/webtv/video/ANA123/debatt",
         {"svp.vg.localhost /svp/api/v1/ap/assets/ANA123?additional=settings*",
          "media.vg.localhost /analyse/ap/manifest.f4m?hdcore=3.7.0",
          "media.vg.localhost /ianalyse/ap/prog.csmil/master.m3u8"},
         "Debatt om skatt",
         1,
         0,
         "psapi"},
        {"SVT Play, spilleliste i siden",
         "www.svtplay.localhost",
         "/video/ANASVT1/sportnytt?type=embed",
         {"media.svt.localhost /analyse/svt/master.m3u8?hdcore=3.7.0",
          "media.svt.localhost /analyse/svt/master.m3u8"},
         "Sportnytt SVT Play",
         1,
         0,
         "alt=1"},
        {"SVT Flow, HTML-escapet JSON",
         "www.svtflow.localhost",
         "/video/ANAFLOW1?type=embed",
         {"media.svt.localhost /analyse/flow/master.m3u8?hdcore=3.7.0",
          "media.svt.localhost /analyse/flow/master.m3u8"},
         "Flow",
         1,
         0,
         "flow.jpg"},
        {"Öppet arkiv, HDS-adressen etter programmets tittel",
         "www.oppetarkiv.localhost",
         "/video/ANAHDS1?type=embed",
         {"media.svt.localhost /analyse/hds/rapport/manifest.f4m?hdcore=3.7.0",
          "media.svt.localhost /ianalyse/hds/rapport.csmil/master.m3u8"},
         "Rapport",
         1,
         0,
         "aktuellt"},
    };
    for (const Runde& r : runder) {
        SCOPED_TRACE(r.navn);
        // Each round empties the log and gets a fresh view, so no requests, address, title or
        // stream list carry over; the fixture's v is not used.
        tjener->tomLogg();
        TestVisning w;
        const QString adresse = Adr(QString::fromLatin1(r.vert), QString::fromUtf8(r.sti));
        {
            // The guard lives only for the run, so fetching ahead is switched back on when the
            // block ends, even if the run stops early.
            const UtenForhandshenting enEtterEn;
            w.settUrl(adresse);
        }
        const QStringList faktiske = Foresporsler();
        ForventSammeMedForhandshenting(*tjener, adresse, w, faktiske);

        // The page is the first request of every round, so it heads the expected list before the
        // round's own entries.
        QStringList forventet{QString::fromLatin1(r.vert) + QLatin1Char(' ') + QString::fromUtf8(r.sti)};
        for (const QString& f : r.foresporsler)
            forventet << MedPort(f);
        EXPECT_TRUE(IRekkefolge(faktiske, forventet));
        // Every request made, not only the expected ones, is checked for the text that must be
        // absent.
        if (r.fraver)
            for (const QString& f : faktiske)
                EXPECT_FALSE(f.contains(QLatin1String(r.fraver))) << f.toStdString();

        // Title, address, stream count and selection are what the orchestrator wrote back through
        // visAdresse and visProgram.
        EXPECT_EQ(w.tittelTekst, r.tittel);
        EXPECT_EQ(w.urlTekst, adresse);
        EXPECT_EQ(int(w.strommer.size()), r.strommer);
        EXPECT_EQ(w.valgt, r.valgt);
        EXPECT_TRUE(w.stromvalgErAktiv);
        EXPECT_TRUE(w.startErAktiv);
        EXPECT_TRUE(w.timer1);
        EXPECT_TRUE(w.meldinger.isEmpty());
        // The final count line must carry the same number as the stream list.
        EXPECT_TRUE(
            w.loggHar(QStringLiteral("%1 ulike streams funnet, velg en for nedlasting.").arg(r.strommer)));
    }
}

// CR LF playlist with relative variants, an audio group and attributes that
// the items leave out.
TEST_F(Analyse, StromlisteFraCrLfMedRelativeAdresser) {
    Kjor(Adr("tv.vmt.localhost", "/analyse/programid"));
    // t only names a reference to the programme for the checks below.
    struct {
        Program& program;
    } t{v.program()};
    // The HTTP header lines and the body share one list. The body starts at the first "#EXTM3U\r"
    // entry, after at least one header line and the empty "\r" line, so start must be above 0.
    const qsizetype start = t.program.ParamListe.indexOf(QStringLiteral("#EXTM3U\r"));
    ASSERT_GT(start, 0) << t.program.ParamListe.join("|").toStdString();
    EXPECT_EQ(t.program.ParamListe[start - 1], "\r"); // the empty line between headers and body
    EXPECT_TRUE(t.program.ParamListe[0].endsWith(QLatin1Char('\r')));

    // Relative addresses get this prefix, which the test expects with the double slash after the
    // port. The prefix also stands before the EXT-X-MEDIA line in the stored list.
    const QString base = MedPort("http://media.vmt.localhost:{{PORT}}//ianalyse/f4m/prog.csmil/");
    const QStringList kropp = {
        "#EXTM3U\r",
        "#EXT-X-VERSION:3\r",
        base + "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"Norsk\",DEFAULT=YES,AUTOSELECT=YES,LANGUAGE="
               "\"nor\","
               "URI=\"lyd/index.m3u8\"\r",
        "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=540000,RESOLUTION=640x360,CODECS=\"avc1.77.30,mp4a.40.2\","
        "AUDIO=\"aac\"\r",
        base + "v1/index.m3u8\r",
        "#EXT-X-STREAM-INF:BANDWIDTH=1500000,CLOSED-CAPTIONS=NONE,RESOLUTION=1280x720,AUDIO=\"aac\"\r",
        base + "v2/index.m3u8\r",
        "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1920x1080,CLOSED-CAPTIONS=NONE,PROGRAM-ID=1,AUDIO="
        "\"aac\"\r",
        base + "v3/index.m3u8?token=abc\r",
    };
    EXPECT_EQ(t.program.ParamListe.mid(start), kropp);

    // Each item is the tag's attributes with a space after every comma, including the one inside
    // the CODECS quotes. PROGRAM-ID and CLOSED-CAPTIONS are dropped wherever they stand, the
    // remaining order is kept, and the trailing CR stays.
    const QStringList valg = {
        "BANDWIDTH=540000, RESOLUTION=640x360, CODECS=\"avc1.77.30, mp4a.40.2\", AUDIO=\"aac\"\r",
        "BANDWIDTH=1500000, RESOLUTION=1280x720, AUDIO=\"aac\"\r",
        "BANDWIDTH=3000000, RESOLUTION=1920x1080, AUDIO=\"aac\"\r",
    };
    EXPECT_EQ(v.strommer, valg);
    // Index 2, the 1920x1080 entry, is preselected here; forhandsvalg below holds the same index.
    EXPECT_EQ(v.valgt, 2);
    // Each entry knows its line, also where removed attributes stood between others,
    // and carries what the download needs of it.
    const QVector<StromOppforing>& e = t.program.strommer;
    ASSERT_EQ(e.size(), 3);
    QVector<int> linjer;
    for (const StromOppforing& o : e)
        linjer << o.linje;
    // Counted from #EXTM3U at start, VERSION is start+1 and MEDIA start+2, so the three
    // EXT-X-STREAM-INF tags sit at start+3, +5 and +7, each followed by its address.
    EXPECT_EQ(linjer, (QVector<int>{int(start) + 3, int(start) + 5, int(start) + 7}));
    // The entry's address has lost the trailing CR that its ParamListe line keeps.
    EXPECT_EQ(e[2].adresse, base + "v3/index.m3u8?token=abc");
    EXPECT_EQ(e[0].lydgruppe, "aac");
    EXPECT_EQ(e[1].opplosning, "1280x720");
    EXPECT_EQ(e[1].bandbredde, 1500000);
    EXPECT_EQ(t.program.forhandsvalg, 2);

    EXPECT_TRUE(IRekkefolge(v.logg, {"Ser ut som en gyldig url, forsøker å laste ned siden...",
                                     "Fikk noe HTML, leter etter media...",
                                     "Gyldig side, henter liste over ulike streams (master.m3u8)...",
                                     "3 ulike streams funnet, velg en for nedlasting."}));
    // Without the Debug option no debug line reaches the log.
    EXPECT_FALSE(v.loggHar(QStringLiteral("Debug")));
    ForventSluttsteg();
}

TEST_F(Analyse, StromlisteFraLfMedAbsoluttAdresserOgSporringMedHttp) {
    Kjor(Adr("tv.vmt.localhost", "/analyse/vmt-id"));
    const QStringList& p = v.program().ParamListe;
    const qsizetype start = p.indexOf(QStringLiteral("#EXTM3U"));
    ASSERT_GT(start, 0);
    // KILDEMAPPE is the source folder, so the world file itself is the reference. With its port
    // filled in and empty lines dropped, it must equal the stored body, so absolute addresses pass
    // through unchanged.
    QFile fil(QStringLiteral(KILDEMAPPE "/tests/fake/world/media.vmt.localhost/analyse/lf/master.m3u8"));
    ASSERT_TRUE(fil.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.mid(start), MedPort(QString::fromLatin1(fil.readAll())).split('\n', Qt::SkipEmptyParts));
    EXPECT_EQ(v.strommer[1], "BANDWIDTH=900000, RESOLUTION=1280x720, AUDIO=\"lyd\"");

    // A relative reference with "http" in its query is left alone.
    TestVisning w;
    // A separate view runs the second page.
    w.settUrl(Adr("tv.vmt.localhost", "/analyse/ogurl"));
    EXPECT_TRUE(w.program().ParamListe.contains(QStringLiteral("v720/index.m3u8?cdn=http%3A%2F%2Fkant")));
    // Beside the reference left relative, the other relative reference in the same list did get
    // the base prefix.
    EXPECT_TRUE(w.program().ParamListe.contains(
        MedPort("http://media.vmt.localhost:{{PORT}}//analyse/hls/v360/index.m3u8")));
}

// The order of the requests and which of them carry the page as referer.
TEST_F(Analyse, ForesporslerOgReferer) {
    const QString adresse = Adr("tv.vmt.localhost", "/analyse/meta");
    {
        const UtenForhandshenting enEtterEn;
        Kjor(adresse);
    }
    const QStringList forventet = {
        "tv.vmt.localhost /analyse/meta",
        "psapi.vmt.localhost "
        "/playback/metadata/program/ANAMETA1?eea-portability=true&includeIndexPoints=true",
        "psapi.vmt.localhost /mediaelement/ANAMETA1?includeIndexPoints=true",
        "bilder.vmt.localhost /analyse/cover.jpg?kilde=2",
        "psapi.vmt.localhost /playback/manifest/program/ANAMETA1?hdcore=3.7.0",
        "media.vmt.localhost /analyse/hls/playlist.m3u8",
    };
    // Exact equality works here because, with fetching ahead off, the requests arrive in a fixed
    // order.
    EXPECT_EQ(foresporsler, forventet);
    const QList<QJsonObject> f = tjener->foresporsler();
    ASSERT_EQ(f.size(), forventet.size());
    const QString utenReferer = QString();
    // Expected Referer per request: the page and the manifest go without one, while both
    // documents, the cover and the final playlist carry the page's address.
    const QString referere[] = {utenReferer, adresse, adresse, adresse, utenReferer, adresse};
    for (int i = 0; i < f.size(); ++i)
        EXPECT_EQ(FalskTjener::hode(f[i], QStringLiteral("Referer")), referere[i])
            << forventet[i].toStdString();

    // The second document is saved even without Debug; nothing else is.
    EXPECT_EQ(Filer(v.temp, "*-debug-mediaelement2.txt").size(), 1);
    EXPECT_EQ(Filer(v.temp, "*debug*").size(), 1);
    // The saving is also logged as a Debug line, even though the Debug option is off.
    EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: Lagrer mediaelement 2 ") +
                          Adr("psapi.vmt.localhost", "/mediaelement/ANAMETA1?includeIndexPoints=true") +
                          QStringLiteral(" fra nettsiden til ")));
}

TEST_F(Analyse, DebugfilerMedDebug) {
    v.settValg(Valg::Debug, true);
    Kjor(Adr("tv.vmt.localhost", "/analyse/ogurl"));
    // With Debug, each of the six stages saves exactly one file named Temp-VmtStr-<time
    // stamp>-<suffix> in temp.
    for (const char* suffiks : {"debug-html.txt", "debug-html-rask.txt", "debug-mediaelement.txt",
                                "debug-manifest.txt", "debug-master.txt", "debug-paramliste.txt"})
        EXPECT_EQ(Filer(v.temp, QStringLiteral("Temp-VmtStr-*-") + QLatin1String(suffiks)).size(), 1)
            << suffiks;
    // Named while the title field is empty: no title part.
    const QStringList html = Filer(v.temp, "*-debug-html.txt");
    ASSERT_EQ(html.size(), 1);
    // Nothing stands between the time stamp and "-debug-html.txt", which is where a title part
    // would go.
    EXPECT_TRUE(QRegularExpression(
                    "^Temp-VmtStr-\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.\\d{3}-debug-html\\.txt$")
                    .match(html[0])
                    .hasMatch())
        << html[0].toStdString();

    // Reads the saved list, or an empty array when the file is missing, which then fails the
    // checks below.
    const QByteArray liste = [&] {
        QFile f(v.temp + QLatin1Char('/') + Filer(v.temp, "*-debug-paramliste.txt").value(0));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The saved list ends with the last variant address and one newline.
    EXPECT_TRUE(liste.endsWith("v360/index.m3u8\n"));
    EXPECT_FALSE(liste.mid(liste.indexOf("#EXTM3U")).contains('\r')); // entries joined with LF only
    EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: 2 streams funnet.")));
}

namespace {
struct Feilsak {
    const char* navn;
    const char* sti;
    // The log line the failure must produce; tittelTom says whether the title field must end up
    // empty.
    QString melding;
    bool tittelTom;
};
} // namespace

TEST_F(Analyse, FeilSomTommerUrlFeltet) {
    const Feilsak saker[] = {
        {"siden finnes ikke", "/analyse/finnes-ikke", "Feil! Greide ikke å laste ned siden.", true},
        {"ingen medieadresse", "/analyse/ingen", "Feil! Ikke en gyldig url, fant ikke manifest.f4m", true},
        {"manifest mangler", "/analyse/mangler-manifest",
         "Feil! Greide ikke å laste ned manifest.m3u8, ikke rettigheter. Er du i feil land?", true},
        {"master mangler", "/analyse/mangler-master",
         "Feil! Greide ikke å laste ned master.m3u8, ikke rettigheter. Er du i feil land?", true},
    };
    for (const Feilsak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning w;
        w.settUrl(Adr("tv.vmt.localhost", QString::fromLatin1(s.sti)));
        ASSERT_FALSE(w.logg.isEmpty());
        EXPECT_TRUE(w.loggHar(s.melding)) << w.logg.join("\n").toStdString();
        // The fetcher's own line comes before the run's message.
        if (s.melding.contains(QLatin1String("laste ned"))) {
            // indexOf needs the message as a whole log line, and above 0 so that a line before it
            // exists.
            const qsizetype feil = w.logg.indexOf(s.melding);
            ASSERT_GT(feil, 0);
            EXPECT_TRUE(w.logg[feil - 1].startsWith(QLatin1String("Feil: ")));
        }
        // The failed run clears the field through visAdresse.
        EXPECT_EQ(w.urlTekst, QString());
        EXPECT_EQ(w.analyser, 1); // emptying the field starts no run
        if (s.tittelTom) EXPECT_EQ(w.tittelTekst, QString());
        EXPECT_EQ(int(w.strommer.size()), 0);
        EXPECT_EQ(w.valgt, -1);
        EXPECT_TRUE(w.startErAktiv);
        EXPECT_TRUE(w.timer1);
        EXPECT_TRUE(w.slippmal);
        EXPECT_FALSE(w.opptatt);
        EXPECT_TRUE(w.meldinger.isEmpty());
    }
}

// A run that finds a cover but no streams removes the cover at its end,
// unless Debug and DebugFiler keep it.
TEST_F(Analyse, OmslagOgKapitlerSlettesNaarIngenStrommerFinnes) {
    // The cover is fetched, but the run finds no streams.
    Kjor(Adr("tv.vmt.localhost", "/analyse/ingen"));
    EXPECT_TRUE(IRekkefolge(foresporsler, {"bilder.vmt.localhost /analyse/cover.jpg?kilde=3"}));
    EXPECT_FALSE(v.program().BildeFilnavn.isEmpty());
    EXPECT_FALSE(v.program().KapFilnavn.isEmpty());
    // The programme keeps both file names after the run, while the files themselves are gone and
    // temp is empty.
    EXPECT_FALSE(QFile::exists(v.program().BildeFilnavn));
    EXPECT_FALSE(QFile::exists(v.program().KapFilnavn));
    EXPECT_TRUE(Filer(v.temp, "*").isEmpty());

    TestVisning w;
    w.settValg(Valg::Debug, true);
    w.settValg(Valg::DebugFiler, true);
    w.settUrl(Adr("tv.vmt.localhost", "/analyse/ingen"));
    for (const QString& fil : {w.program().KapFilnavn, w.program().BildeFilnavn}) {
        EXPECT_TRUE(QFile::exists(fil)) << fil.toStdString();
        // Each kept file is named in its own Debug line.
        EXPECT_TRUE(w.loggHar(QStringLiteral("Debug: ") + fil + QStringLiteral(" ble ikke slettet")));
    }

    // With streams the cover stays for the download.
    TestVisning x;
    x.settUrl(Adr("radio.vmt.localhost", "/analyse/program/ANASELF1"));
    EXPECT_EQ(int(x.strommer.size()), 2);
    // The cover file still exists after a run that listed two streams.
    EXPECT_TRUE(QFile::exists(x.program().BildeFilnavn));
}

TEST_F(Analyse, SkrivetestStopperKjoringen) {
    const QString adresse = Adr("tv.vmt.localhost", "/analyse/programid");
    // v.temp aliases the orchestrator's temp setting, so pointing it at a folder that does not
    // exist makes the write check fail.
    v.temp = v.rot.path() + QStringLiteral("/finnes-ikke");
    Kjor(adresse);
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! Manger skrivetilgang til katalogen ") + v.temp));
    // No request at all: the check runs before the page is fetched.
    EXPECT_TRUE(foresporsler.isEmpty());
    EXPECT_EQ(v.urlTekst, adresse);
    // The address still lands in the field and as the intake's last address, though no analysis
    // ran.
    EXPECT_EQ(v.styring().inntak().sisteUrl(), adresse);
    // The folder written before the failure keeps no test file.
    EXPECT_EQ(QDir(v.ut).entryList({QStringLiteral("skrivetest*")}, QDir::AllEntries | QDir::System),
              QStringList());
    ForventSluttsteg();

    // A good run leaves no test file behind.
    TestVisning w;
    w.settUrl(adresse);
    // Covers every folder the write test may touch: ut, temp and prog.
    for (const QString& mappe : {w.ut, w.temp, w.progMappe})
        EXPECT_EQ(QDir(mappe).entryList({QStringLiteral("skrivetest*")}, QDir::AllEntries | QDir::System),
                  QStringList())
            << mappe.toStdString();
}

// A test file's name that someone left as a link to a file of the user's
// (in a temporary folder others could write to): the write test makes a
// name of its own and the user's file stays as it was.
TEST_F(Analyse, SkrivetestSkriverIkkeGjennomLenke) {
    const QString adresse = Adr("tv.vmt.localhost", "/analyse/programid");
    const QString bruker = v.rot.path() + QStringLiteral("/dagbok.txt");
    {
        QFile f(bruker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hemmelig");
    }
    QDir().mkpath(v.temp);
    // A symbolic link named skrivetest.txt in temp points at the user's file. Writing through that
    // name would replace the file's content.
    ASSERT_TRUE(QFile::link(bruker, v.temp + QStringLiteral("/skrivetest.txt")));
    Kjor(adresse);
    // The run must still pass the write check although that name is taken.
    EXPECT_FALSE(v.loggHar(QStringLiteral("Feil! Manger skrivetilgang"))) << v.logg.join('\n').toStdString();
    QFile f(bruker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold exactly the bytes written above.
    EXPECT_EQ(f.readAll(), QByteArray("hemmelig"));
}

// An error no stage handles ends the run: the end steps run, then the
// message box shows the error.
TEST_F(Analyse, KonverteringsfeilGirMeldingsboks) {
    const QString adresse = Adr("tv.vmt.localhost", "/analyse/varighet-feil");
    Kjor(adresse);
    ASSERT_EQ(v.meldinger.size(), 1);
    // The log line is the dialog's text after "Feil! ".
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! ") + v.meldinger[0]));
    EXPECT_TRUE(IRekkefolge(foresporsler, {"bilder.vmt.localhost /analyse/cover.jpg?kilde=3"}));
    // No playlist was requested, so the failure stopped the run before the master playlist.
    for (const QString& f : foresporsler)
        EXPECT_FALSE(f.contains(QLatin1String("playlist.m3u8")));
    EXPECT_FALSE(v.loggHar(QStringLiteral("streams funnet")));
    EXPECT_EQ(v.urlTekst, adresse);
    EXPECT_FALSE(QFile::exists(v.program().BildeFilnavn)); // end steps ran
    ForventSluttsteg();

    // The next address is analysed normally.
    v.settUrl(Adr("tv.vmt.localhost", "/analyse/vmt-id"));
    EXPECT_EQ(int(v.strommer.size()), 3);
    // Still one message: the second run shows no dialog of its own.
    EXPECT_EQ(v.meldinger.size(), 1);
}

TEST_F(Analyse, DebugfilSomIkkeKanLagesGirMeldingsboks) {
    v.settValg(Valg::Debug, true);
    // The folder goes once the write test has passed.
    v.vedLogg = [this](const QString& linje) {
        // The hook runs inside LoggLinje before the event pump, so the changed folder is in place
        // before the next stage runs.
        if (linje.startsWith(QLatin1String("Ser ut som en gyldig url")))
            v.oppsett().temp = v.rot.path() + QStringLiteral("/finnes-ikke");
    };
    Kjor(Adr("tv.vmt.localhost", "/analyse/programid"));
    // Cleared so that no later log line runs the hook again.
    v.vedLogg = {};
    ASSERT_EQ(v.meldinger.size(), 1);
    EXPECT_TRUE(v.meldinger[0].contains(QLatin1String("finnes-ikke"))) << v.meldinger[0].toStdString();
    EXPECT_EQ(foresporsler.size(), 1); // stopped right after the page
    ForventSluttsteg();
}

namespace {
struct Podkastsak {
    const char* navn;
    const char* sti;
    QStringList foresporsler;
    const char* fraver;
    // True when the page's address is also the sole command-line argument.
    bool kommandolinje;
};
} // namespace

// A podcast page ends with the window given back, and the program asked to end
// when the address came from the command line.
TEST_F(Analyse, PodkastGirVinduetTilbake) {
    const Podkastsak saker[] = {
        {"lydadresse i siden",
         "/podkast/analyse-pod/ANAEP01",
         {"bilder.vmt.localhost /analyse/cover.jpg?kilde=1b"},
         "psapi",
         false},
        {"lydadresse i siden, fra kommandolinjen",
         "/podkast/analyse-pod/ANAEP01",
         {"bilder.vmt.localhost /analyse/cover.jpg?kilde=1b"},
         "psapi",
         true},
        {"episode i programgrensesnittet",
         "/podkast/analyse-pod/ANAEP02",
         {"bilder.vmt.localhost /analyse/cover.jpg?kilde=1a",
          "psapi.vmt.localhost /playback/manifest/podcast/ANAEP02?eea-portability=true",
          "media.vmt.localhost /analyse/pod/episode.mp3"},
         "kilde=1b",
         false},
    };
    for (const Podkastsak& s : saker) {
        SCOPED_TRACE(s.navn);
        tjener->tomLogg();
        TestVisning w;
        const QString adresse = Adr("radio.vmt.localhost", QString::fromLatin1(s.sti));
        // args aliases the orchestrator's start-up arguments, so this makes the address the
        // command line's.
        if (s.kommandolinje) w.args = {adresse};
        w.settUrl(adresse);
        const QStringList faktiske = Foresporsler();
        EXPECT_TRUE(IRekkefolge(faktiske, s.foresporsler));
        // The kilde=1c cover is never requested in any case.
        for (const QString& f : faktiske)
            EXPECT_FALSE(f.contains(QLatin1String("kilde=1c")));
        // The page leaves the window as before the run: empty fields, every control enabled, no
        // streams, no cover and no playlist lines.
        EXPECT_EQ(w.urlTekst, QString());
        EXPECT_EQ(w.tittelTekst, QString());
        EXPECT_TRUE(w.urlErAktiv);
        EXPECT_TRUE(w.tittelErAktiv);
        EXPECT_TRUE(w.stromvalgErAktiv);
        EXPECT_EQ(int(w.strommer.size()), 0);
        EXPECT_TRUE(w.program().BildeFilnavn.isEmpty());
        EXPECT_TRUE(w.program().ParamListe.isEmpty());
        EXPECT_TRUE(w.oppsettAktiv);
        EXPECT_FALSE(w.timer2);
        EXPECT_FALSE(w.fremdriftSynlig);
        EXPECT_TRUE(w.timer1);
        EXPECT_TRUE(w.slippmal);
        EXPECT_TRUE(w.startErAktiv);
        // 0 means a clean end was asked for, only in the command-line case; -1 means no end was
        // asked for.
        EXPECT_EQ(w.avsluttKode, s.kommandolinje ? 0 : -1);
        EXPECT_FALSE(w.loggHar(QStringLiteral("streams funnet")));
    }
}

// A podcast run from the command line that leaves no final file ends with
// exit status 1, so scripts can tell.
TEST_F(Analyse, PodkastUtenSluttfilGirFeilstatus) {
    TestVisning w;
    const QString adresse = Adr("radio.vmt.localhost", QStringLiteral("/podkast/analyse-pod/ANAEP03"));
    w.args = {adresse};
    w.settUrl(adresse);
    // The log reports the missing final file.
    EXPECT_TRUE(w.loggHar(QStringLiteral("ble ikke opprettet!")));
    EXPECT_EQ(w.avsluttKode, 1);
}

namespace {
struct Startsak {
    const char* navn;
    const char* vert;
    const char* sti;      // the URL field
    // Only the path is given; the loop puts it on the same host as the URL field.
    const char* argument; // first command-line argument
    bool starter;
};
} // namespace

// Started with the page as its first argument, a run that lists streams starts
// the download by itself. An SVT argument counts as the intake repaired it.
TEST_F(Analyse, AutomatiskStartNaarArgumentetErAdressen) {
    const Startsak saker[] = {
        {"samme adresse", "tv.vmt.localhost", "/analyse/vmt-id", "/analyse/vmt-id", true},
        {"annen adresse", "tv.vmt.localhost", "/analyse/vmt-id", "/analyse/programid", false},
        {"SVT-argument uten embed", "www.svtplay.localhost", "/video/ANASVT1/sportnytt?type=embed",
         "/video/ANASVT1/sportnytt", true},
    };
    // The test takes this info line as the sign that the download started.
    const QString startet = QStringLiteral("Info: Fant ikke lengde på programmet, gjetter på 90 miunutter");
    for (const Startsak& s : saker) {
        SCOPED_TRACE(s.navn);
        TestVisning w;
        const QString vert = QString::fromLatin1(s.vert);
        // args holds only the argument, which may differ from the address put in the URL field
        // below.
        w.args = {Adr(vert, QString::fromLatin1(s.argument))};
        w.settUrl(Adr(vert, QString::fromLatin1(s.sti)));
        EXPECT_TRUE(w.loggHar(QStringLiteral("ulike streams funnet, velg en for nedlasting.")));
        EXPECT_EQ(w.loggHar(startet), s.starter);
    }
}

// A master playlist without streams is a failure the log names, and a
// command-line run that comes to nothing ends by itself where no one can see
// the window, with status 1 after writing its log.
TEST_F(Analyse, TomSpillelisteOgMislyktKommandolinjekjoringUtenSkjerm) {
    const QString tom = Adr("tv.vmt.localhost", "/analyse/tom-master");
    TestVisning w;
    w.settUrl(tom);
    // Even an empty master logs the count line, with 0.
    EXPECT_TRUE(w.loggHar(QStringLiteral("0 ulike streams funnet, velg en for nedlasting.")));
    EXPECT_TRUE(w.loggHar(QStringLiteral("Feil! Spillelisten master.m3u8 inneholder ingen streams: ") +
                          Adr("media.vmt.localhost", "/analyse/tom/playlist.m3u8")))
        << w.logg.join('\n').toStdString();
    // Without the address as a command-line argument, the program is not asked to end.
    EXPECT_EQ(w.avsluttKode, -1);

    for (const QString& adresse : {tom, Adr("tv.vmt.localhost", "/analyse/finnes-ikke")}) {
        SCOPED_TRACE(adresse.toStdString());
        TestVisning uten;
        // As on the offscreen platform: no display for the user.
        uten.skjerm = false;
        uten.args = {adresse};
        uten.settUrl(adresse);
        // Exit status 1, with the log written exactly once before it.
        EXPECT_EQ(uten.avsluttKode, 1);
        EXPECT_EQ(uten.loggSkrevet, 1);
        EXPECT_TRUE(uten.loggHar(
            QStringLiteral("Feil! Analysen av adressen fra kommandolinjen ga ingen nedlasting")));

        // With a display the window stays open for the user.
        TestVisning med;
        med.args = {adresse};
        med.settUrl(adresse);
        // With a display, nothing asks to end and no log is written at the end.
        EXPECT_EQ(med.avsluttKode, -1);
        EXPECT_EQ(med.loggSkrevet, 0);
    }
}

// A programme document that is not valid JSON is named as unreadable; the
// failure after it is not blamed on missing rights.
TEST_F(Analyse, UlesbartDokumentNevnesIkkeRettigheter) {
    Kjor(Adr("tv.vmt.localhost", "/analyse/ugyldig-json"));
    const QString dokument =
        Adr("psapi.vmt.localhost",
            "/playback/metadata/program/ANAJSON1?eea-portability=true&includeIndexPoints=true");
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! Kunne ikke lese dokumentet ") + dokument +
                          QStringLiteral(" (ugyldig JSON")))
        << v.logg.join('\n').toStdString();
    // The failure after the unreadable document is not blamed on missing rights.
    EXPECT_FALSE(v.loggHar(QStringLiteral("ikke rettigheter")));
    ForventSluttsteg();
}

// The documents that do not depend on each other are under way at once: the
// two programme documents, then the cover and the manifest; the manifest
// still waits for the document that names it. Every answer takes 300 ms here.
TEST(AnalyseSamtidig, UavhengigeDokumenterHentesSamtidig) {
    // A second fake server whose every answer is delayed 300 ms; the shared server plays no part
    // in this test.
    FalskTjener treg({}, {QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(treg.kjorer());
    treg.brukSomEndepunkter();
    TestVisning w;
    w.settUrl(treg.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/meta"));
    EXPECT_EQ(w.strommer.size(), 2) << w.logg.join('\n').toStdString();
    const QString dok1 =
        QStringLiteral("psapi.vmt.localhost "
                       "/playback/metadata/program/ANAMETA1?eea-portability=true&includeIndexPoints=true");
    const QString dok2 = QStringLiteral("psapi.vmt.localhost /mediaelement/ANAMETA1?includeIndexPoints=true");
    const QString omslag = QStringLiteral("bilder.vmt.localhost /analyse/cover.jpg?kilde=2");
    const QString manifest =
        QStringLiteral("psapi.vmt.localhost /playback/manifest/program/ANAMETA1?hdcore=3.7.0");
    // Set against the 300 ms delay, a spread under 0.25 is less than one delayed answer, so
    // neither request waited for the other's answer.
    EXPECT_LT(Spredning(treg, {dok1, dok2}), 0.25);
    EXPECT_LT(Spredning(treg, {omslag, manifest}), 0.25);
    // A gap of at least 0.29 is about one full delayed answer, so the manifest request went out
    // only after the first document came back.
    EXPECT_GE(Ankomst(treg, manifest) - Ankomst(treg, dok1), 0.29);
}
