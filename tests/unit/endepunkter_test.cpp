// The endpoint settings: built-in values, the override file, and the two
// rules the page fetcher depends on.

#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "web/Endepunkter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Each test starts and ends with the override variable unset and the settings read again, so a
// file, a missing path or the fake server used by one test cannot change the endpoints seen by the
// next.
class EndepunkterTest : public ::testing::Test {
  protected:
    // Unsetting alone is not enough: the tests call lesEndepunkterPaNytt after every change before
    // checking, so endepunkter() only shows a change once the settings have been read again.
    void SetUp() override {
        qunsetenv("VMT_STRIMHENT_ENDEPUNKTER");
        lesEndepunkterPaNytt();
    }
    void TearDown() override {
        qunsetenv("VMT_STRIMHENT_ENDEPUNKTER");
        lesEndepunkterPaNytt();
    }
    // The given bytes are written verbatim, replacing any earlier content. A failed ASSERT inside
    // this void helper returns only from the helper, so the calling test goes on with the previous
    // settings.
    void brukFil(const QByteArray& innhold) {
        const QString sti = mappe.path() + QStringLiteral("/endepunkter.ini");
        QFile f(sti);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(innhold);
        f.close();
        // QFile::encodeName turns the path into the local 8-bit file-name encoding that the
        // environment variable holds.
        qputenv("VMT_STRIMHENT_ENDEPUNKTER", QFile::encodeName(sti));
        lesEndepunkterPaNytt();
    }
    // Keeps the log lines that start with the given prefix, in log order; "Feil!" picks out the
    // rejections and "Debug:" the listing.
    QStringList linjer(const char* start) const {
        QStringList ut;
        for (const QString& l : v.logg)
            if (l.startsWith(QLatin1String(start))) ut << l;
        return ut;
    }

    QTemporaryDir mappe;
    TestVisning v;
};

// The built-in values in the order loggEndepunkter lists them. Tests replace entries by index, so
// index 3 is TvWeb, 6 SvtPlay and 11 VideoApi.
const QStringList Standard = {
    "ProgramApi=https://psapi.vmt.no",
    "ProgramApiAlt1=https://psapi-ne.vmt.no",
    "ProgramApiAlt2=https://psapi-we.vmt.no",
    "TvWeb=https://tv.vmt.no",
    "Domene=vmt.no",
    "BarneDomene=vmtsuper.no",
    "SvtPlay=www.svtplay.se",
    "SvtFlow=www.svtflow.se",
    "OppetArkiv=www.oppetarkiv.se",
    "Aftenposten=aftenposten.no",
    "Vgtv=www.vgtv.no",
    "VideoApi=svp.vg.no",
    "SvtVideoApi=https://api.svt.se",
    "VgtvTv=tv.vg.no",
    "VmtSok=https://search.tv.api.vmt.no",
};

// The list is taken by value, so Standard itself is never prefixed.
QStringList medPrefiks(QStringList l) {
    for (QString& s : l)
        s.prepend(QStringLiteral("Debug: Endepunkt "));
    return l;
}

} // namespace

TEST_F(EndepunkterTest, StandardverdierOgDebugLogg) {
    const Endepunkter& e = endepunkter();
    EXPECT_EQ(e.ProgramApi, QStringLiteral("https://psapi.vmt.no"));
    EXPECT_EQ(e.VideoApi, QStringLiteral("svp.vg.no"));

    // With Debug off the listing is not written, and the defaults cause no error line, so the log
    // stays empty.
    loggEndepunkter(v, v.valg(Valg::Debug));
    EXPECT_TRUE(v.logg.isEmpty()); // Debug is off
    v.settValg(Valg::Debug, true);
    loggEndepunkter(v, v.valg(Valg::Debug));
    EXPECT_EQ(v.logg, medPrefiks(Standard));
}

TEST_F(EndepunkterTest, FilenErstatterNokkelForNokkel) {
    // Only keys under [Endepunkter] count: the TvWeb in [Annet] is ignored. CRLF endings and
    // spaces around '=' do not end up in the values, and the other 13 keys keep their built-in
    // values.
    brukFil("; lokale tjenere\n[Annet]\nTvWeb=https://feil.vmt.example\n"
            "[Endepunkter]\r\nTvWeb = https://tv.vmt.test\r\nVideoApi=svp.example:8080\r\n");
    QStringList forventet = Standard;
    forventet[3] = QStringLiteral("TvWeb=https://tv.vmt.test");
    forventet[11] = QStringLiteral("VideoApi=svp.example:8080");
    v.settValg(Valg::Debug, true);
    loggEndepunkter(v, v.valg(Valg::Debug));
    EXPECT_EQ(v.logg, medPrefiks(forventet));
}

TEST_F(EndepunkterTest, VerdierSomBryterReglerAvvises) {
    // Seven lines are rejected: every key except SvtPlay, with the unknown key last. A rejected
    // key keeps its built-in value while the accepted SvtPlay still applies, so one bad line does
    // not void the file.
    brukFil("[Endepunkter]\n"
            "ProgramApi=https://psapi-x.vmt.no\n" // would get the API media type everywhere
            "ProgramApiAlt1=https://alt.vmt.no\n" // would not get it
            "ProgramApiAlt2=https://psapi-we.example.no\n"
            "TvWeb=https://tv.example.no\n"
            "Domene=VMT.NO\n" // the cookie test is case-sensitive
            "BarneDomene=\n"
            "Ukjent=x\n"
            "SvtPlay=www.svtplay.test\n");
    EXPECT_EQ(endepunkter().ProgramApi, QStringLiteral("https://psapi.vmt.no"));
    EXPECT_EQ(endepunkter().SvtPlay, QStringLiteral("www.svtplay.test"));

    // Rejections are logged even with Debug off, unlike the listing.
    loggEndepunkter(v, v.valg(Valg::Debug));
    const QStringList feil = linjer("Feil!");
    ASSERT_EQ(feil.size(), 7) << v.logg.join('\n').toStdString();
    // The message names the file by the variable's value, the rejected pair, the reason and the
    // value used instead.
    EXPECT_EQ(feil[0],
              QStringLiteral("Feil! Endepunkt ProgramApi=https://psapi-x.vmt.no i %1 er avvist (adressen "
                             "kan ikke inneholde \"psapi-\"), bruker https://psapi.vmt.no")
                  .arg(qEnvironmentVariable("VMT_STRIMHENT_ENDEPUNKTER")));
    EXPECT_TRUE(feil[1].contains(QLatin1String("ProgramApiAlt1=https://alt.vmt.no")));
    EXPECT_TRUE(feil[2].contains(QStringLiteral("må inneholde \"vmt\"")));
    EXPECT_TRUE(feil[6].startsWith(QLatin1String("Feil! Ukjent endepunkt Ukjent")));
    EXPECT_EQ(v.meldinger, QStringList()); // reported in the log only

    v.logg.clear();
    v.settValg(Valg::Debug, true);
    loggEndepunkter(v, v.valg(Valg::Debug));
    QStringList forventet = Standard;
    forventet[6] = QStringLiteral("SvtPlay=www.svtplay.test");
    // Filtering on "Debug:" keeps this comparison to the listing alone, whatever error lines this
    // call writes as well.
    EXPECT_EQ(linjer("Debug:"), medPrefiks(forventet));
}

TEST_F(EndepunkterTest, FilSomManglerGirFeilOgStandardverdier) {
    // An unreadable path gives one error line and all built-in values; with Debug off that line is
    // the whole log.
    qputenv("VMT_STRIMHENT_ENDEPUNKTER", "/finnes/ikke.ini");
    lesEndepunkterPaNytt();
    EXPECT_EQ(endepunkter().TvWeb, QStringLiteral("https://tv.vmt.no"));
    loggEndepunkter(v, v.valg(Valg::Debug));
    EXPECT_EQ(v.logg, QStringList{QStringLiteral("Feil! Kan ikke lese endepunktfilen /finnes/ikke.ini")});
}

TEST_F(EndepunkterTest, FalskTjenerPekerEndepunkteneMotSegSelv) {
    {
        FalskTjener t;
        ASSERT_TRUE(t.kjorer());
        // The endpoints get host names under .localhost with the server's port; for example,
        // Domene becomes "vmt.localhost:<port>". The empty log shows that these values pass the
        // rules tested above.
        t.brukSomEndepunkter();
        const Endepunkter& e = endepunkter();
        EXPECT_EQ(e.ProgramApi, t.adresse(QStringLiteral("psapi.vmt.localhost")));
        EXPECT_EQ(e.ProgramApiAlt2, t.adresse(QStringLiteral("psapi-we.vmt.localhost")));
        EXPECT_EQ(e.Domene, QStringLiteral("vmt.localhost:%1").arg(t.port()));
        loggEndepunkter(v, v.valg(Valg::Debug));
        EXPECT_TRUE(v.logg.isEmpty()) << v.logg.join('\n').toStdString();
    }
    EXPECT_EQ(endepunkter().ProgramApi, QStringLiteral("https://psapi.vmt.no"));
}
