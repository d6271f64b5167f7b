// Addresses taken while something runs: each becomes a waiting row of the
// download list, and the rows run one after another with their pre-selected
// stream once the job at hand has ended. The same address may come again at
// any time by a real copy or an explicit take, never by the clipboard polled.

#include "app/Styring.h"
#include "support/Dagenstest.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

class Venteliste : public Dagenstest {
  protected:
    static QStringList filer(const TestVisning& w) {
        QStringList f = QDir(w.ut).entryList(QDir::Files);
        f.sort();
        return f;
    }
    // The rows' states in list order, "ferdig,venter,...".
    static QString tilstander(TestVisning& w) {
        QStringList t;
        for (const Nedlastingsrad& r : w.styring().liste().rader())
            t << TilstandTekst(r.tilstand);
        return t.join(QLatin1Char(','));
    }
};

const char* const Programside = "/serie/dagsnytt/sesong/1/episode/3/DAGS24000103";

// During the first job a second programme and the first one again are copied,
// a third is copied and removed from the list, and the clipboard is polled
// meanwhile: the two copies wait as rows, run one at a time after the job with
// their pre-selected streams, and both files land; the removed row never runs.
TEST_F(Venteliste, KopierUnderJobbKjorerEtterHverandre) {
    TestVisning w;
    const QString a = adr("tv.vmt.localhost", Programside);
    const QString b = adr("tv.vmt.localhost", "/program/dagens-film");
    const QString c = adr("radio.vmt.localhost", "/serie/dagsradio/DAGR24000101");
    w.settUrl(a);
    ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
    ASSERT_GE(w.valgt, 0);

    // Every state the list passes through.
    QStringList forlop;
    w.styring().liste().vedEndring = [&](int) {
        const QString t = tilstander(w);
        if (forlop.isEmpty() || forlop.last() != t) forlop << t;
    };
    UrlTimerTilstand t;
    bool kopiert = false;
    int cRad = 0;
    w.vedLogg = [&](const QString& linje) {
        if (kopiert || !linje.startsWith(QLatin1String("Starter nedlasting"))) return;
        kopiert = true;
        for (const QString& x : {b, a, c}) {
            t.nyKopi = true;
            taUtklipp(w, x, t);
            // Polled again without a new copy: nothing more.
            taUtklipp(w, x, t);
        }
        // A drop of text that is no address is no row.
        taSlipp(w, QStringLiteral("ikke en adresse"));
        cRad = w.styring().ventende().value(2);
        w.styring().liste().fjern(cRad);
    };
    startNedlasting(w); // returns when the waiting rows have run as well

    EXPECT_TRUE(kopiert);
    ASSERT_EQ(w.styring().liste().rader().size(), 3) << logg(w);
    EXPECT_EQ(tilstander(w), QStringLiteral("ferdig,ferdig,ferdig")) << logg(w);
    EXPECT_EQ(w.styring().liste().rader()[1].adresse, b);
    EXPECT_EQ(w.styring().liste().rader()[2].adresse, a);
    EXPECT_EQ(w.logg.filter(QStringLiteral("Venter på tur i nedlastingslisten: ")).size(), 3) << logg(w);
    EXPECT_EQ(w.logg.filter(QStringLiteral("Starter nedlasting av KUN VIDEO")).size(), 3) << logg(w);
    EXPECT_FALSE(w.loggHar(QStringLiteral("Feil!"))) << logg(w);
    EXPECT_FALSE(w.loggHar(QStringLiteral("En annen kopi"))) << logg(w);
    int cSide = 0;
    for (const QJsonObject& f : tjener->foresporsler())
        cSide +=
            f.value(QStringLiteral("path")).toString() == QStringLiteral("/serie/dagsradio/DAGR24000101");
    EXPECT_EQ(cSide, 0) << "the removed row ran:\n" << logg(w);
    // The first job's file, then the waiting rows' in turn: the same title
    // again is saved beside the first.
    QStringList rader;
    for (const Nedlastingsrad& r : w.styring().liste().rader()) {
        EXPECT_TRUE(QFileInfo::exists(r.fil)) << r.fil.toStdString();
        rader << QFileInfo(r.fil).fileName();
    }
    EXPECT_EQ(rader[2], QFileInfo(rader[0]).completeBaseName() + QStringLiteral(" (2).mkv"));
    EXPECT_EQ(filer(w).size(), 3) << filer(w).join(' ').toStdString();

    // One at a time: no state shows two rows at work, and each row started
    // only after the one before it had ended.
    ASSERT_FALSE(forlop.isEmpty());
    for (const QString& f : std::as_const(forlop)) {
        const int iArbeid =
            int(f.count(QStringLiteral("analyserer")) + f.count(QStringLiteral("laster ned")));
        EXPECT_LE(iArbeid, 1) << f.toStdString();
        const QStringList s = f.split(QLatin1Char(','));
        for (int i = 1; i < s.size(); ++i)
            if (s[i] != QLatin1String("venter"))
                EXPECT_EQ(s[i - 1], QStringLiteral("ferdig")) << f.toStdString();
    }
    // Given back at the end, nothing left in line.
    EXPECT_EQ(w.fase, Fase::Ledig);
    EXPECT_TRUE(w.styring().ventende().isEmpty());
    EXPECT_TRUE(w.urlTekst.isEmpty());

    // The clipboard still holds the last copy, polled: not taken again.
    taUtklipp(w, c, t);
    taUtklipp(w, a, t);
    EXPECT_EQ(w.styring().liste().rader().size(), 3);
}

// After a finished job the same address, polled, is not taken; copied again
// it is a new row and a new run, whose file is saved beside the first.
TEST_F(Venteliste, SammeAdresseKopiertIgjenGirNyKjoring) {
    TestVisning w;
    const QString a = adr("tv.vmt.localhost", Programside);
    UrlTimerTilstand t;
    t.nyKopi = true;
    taUtklipp(w, a, t);
    ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
    startNedlasting(w);
    ASSERT_EQ(tilstander(w), QStringLiteral("ferdig")) << logg(w);
    const QString forste = w.styring().liste().rader()[0].fil;

    for (int i = 0; i < 3; ++i)
        taUtklipp(w, a, t);
    EXPECT_EQ(tilstander(w), QStringLiteral("ferdig"));

    t.nyKopi = true;
    taUtklipp(w, a, t);
    ASSERT_EQ(tilstander(w), QStringLiteral("ferdig,venter")) << logg(w);
    ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
    EXPECT_EQ(w.urlTekst, a);
    // The row at hand waits for Start as specified.
    EXPECT_EQ(w.logg.filter(QStringLiteral("Starter nedlasting av KUN VIDEO")).size(), 1);
    startNedlasting(w);
    ASSERT_EQ(tilstander(w), QStringLiteral("ferdig,ferdig")) << logg(w);
    const QString andre = w.styring().liste().rader()[1].fil;
    EXPECT_NE(andre, forste);
    EXPECT_TRUE(QFileInfo::exists(forste) && QFileInfo::exists(andre)) << logg(w);
    EXPECT_EQ(QFileInfo(andre).fileName(), QFileInfo(forste).completeBaseName() + QStringLiteral(" (2).mkv"));
    EXPECT_FALSE(w.loggHar(QStringLiteral("En annen kopi"))) << logg(w);
}

// The waiting rows go on however the row before ended: the first job
// stopped with "Avbryt", a waiting address whose page is not there fails its
// analysis, and the next one is saved all the same.
TEST_F(Venteliste, NesteRadEtterAvbruddOgFeil) {
    TestVisning w;
    const QString a = adr("tv.vmt.localhost", Programside);
    const QString mangler = adr("tv.vmt.localhost", "/program/finnes-ikke");
    const QString b = adr("tv.vmt.localhost", "/program/dagens-film");
    w.settUrl(a);
    ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
    UrlTimerTilstand t;
    bool avbrutt = false;
    w.vedLogg = [&](const QString& linje) {
        if (avbrutt || !linje.startsWith(QLatin1String("Starter nedlasting av KUN VIDEO"))) return;
        avbrutt = true;
        for (const QString& x : {mangler, b}) {
            t.nyKopi = true;
            taUtklipp(w, x, t);
        }
        AvbrytNedlasting(w);
    };
    startNedlasting(w);

    ASSERT_TRUE(avbrutt);
    EXPECT_EQ(tilstander(w), QStringLiteral("avbrutt,feilet,ferdig")) << logg(w);
    EXPECT_TRUE(w.loggHar(QStringLiteral("Nedlastingen ble avbrutt."))) << logg(w);
    ASSERT_EQ(filer(w).size(), 1) << logg(w);
    EXPECT_EQ(QDir(w.ut).filePath(filer(w)[0]), w.styring().liste().rader()[2].fil);
    EXPECT_EQ(w.fase, Fase::Ledig);
    EXPECT_FALSE(w.opptatt);
}

// The episode list's queue chosen while a job runs starts no second job
// beside it: it waits its turn, then saves its episode under the queue's name.
TEST_F(Venteliste, KoFraEpisodelistenVenterPaJobben) {
    TestVisning w;
    const QString a = adr("tv.vmt.localhost", Programside);
    KoEpisode e;
    e.adresse = adr("tv.vmt.localhost", "/program/dagens-film");
    e.navn = QStringLiteral("Fra køen");
    w.settUrl(a);
    ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
    bool valgt = false;
    int jobberSamtidig = 0;
    w.vedLogg = [&](const QString& linje) {
        if (!linje.startsWith(QLatin1String("Starter nedlasting av KUN VIDEO"))) return;
        // The first job is still running when the queue is chosen.
        if (!valgt) {
            valgt = true;
            w.styring().koer().KjorKoNarLedig({e});
        } else {
            jobberSamtidig = std::max(
                jobberSamtidig, w.styring().liste().rader()[0].tilstand == Radtilstand::LasterNed ? 2 : 1);
        }
    };
    startNedlasting(w);

    ASSERT_TRUE(valgt);
    EXPECT_EQ(jobberSamtidig, 1) << logg(w);
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen med 1 episoder venter på tur i nedlastingslisten.")))
        << logg(w);
    EXPECT_EQ(tilstander(w), QStringLiteral("ferdig,ferdig")) << logg(w);
    EXPECT_TRUE(filer(w).contains(QStringLiteral("Fra køen.mkv"))) << filer(w).join(' ').toStdString();
    EXPECT_EQ(w.koSlutt, QStringList{QStringLiteral("1 av 1 episoder lagret")});
}

// Polled, the clipboard's text is taken once: a link dropped after it stays
// the address at hand, and the old copy still on the clipboard does not
// replace it; copied anew, it does.
TEST_F(Venteliste, GammelKopiTarIkkeOverForSlipp) {
    TestVisning w;
    w.kjorAnalyse = false;
    const QString a = adr("tv.vmt.localhost", "/program/KOPI");
    const QString b = adr("tv.vmt.localhost", "/program/SLIPP");
    UrlTimerTilstand t;
    taUtklipp(w, a, t);
    ASSERT_EQ(w.urlTekst, a);
    taSlipp(w, b);
    ASSERT_EQ(w.urlTekst, b);
    for (int i = 0; i < 3; ++i)
        taUtklipp(w, a, t);
    EXPECT_EQ(w.urlTekst, b);
    t.nyKopi = true;
    taUtklipp(w, a, t);
    EXPECT_EQ(w.urlTekst, a);
    EXPECT_EQ(tilstander(w), QStringLiteral("avbrutt,avbrutt,venter"));
}

// The address field: text that is no programme address is named in the log in
// Norwegian and takes nothing; the address at hand typed again is taken anew.
TEST_F(Venteliste, SkrevetAdresse) {
    TestVisning w;
    w.kjorAnalyse = false;
    struct Sak {
        const char* tekst;
        const char* melding;
    };
    const Sak saker[] = {
        {"", "Feil! Adressefeltet er tomt"},
        {"   ", "Feil! Adressefeltet er tomt"},
        {"tv.vmt.no/program/ABC", "Feil! «tv.vmt.no/program/ABC» er ingen programadresse"},
        {"se https://tv.vmt.no/program/ABC",
         "Feil! «se https://tv.vmt.no/program/ABC» er ingen programadresse"},
        {"https://example.com/video/1", "Feil! «https://example.com/video/1» er ingen programadresse"},
        {"ftp://tv.vmt.no/program/ABC", "Feil! «ftp://tv.vmt.no/program/ABC» er ingen programadresse"},
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.tekst);
        w.logg.clear();
        EXPECT_FALSE(w.styring().inntak().hentAdresse(QString::fromUtf8(s.tekst)));
        ASSERT_EQ(w.logg.size(), 1) << logg(w);
        EXPECT_TRUE(w.logg[0].startsWith(QString::fromUtf8(s.melding))) << logg(w);
        EXPECT_TRUE(w.styring().liste().rader().isEmpty());
        EXPECT_TRUE(w.urlTekst.isEmpty());
    }

    // Typed, with blanks around: taken as the address at hand; typed again: a new row.
    const QString a = adr("tv.vmt.localhost", "/program/ABC");
    EXPECT_TRUE(w.styring().inntak().hentAdresse(QStringLiteral("  ") + a + QStringLiteral("\n")));
    EXPECT_EQ(w.urlTekst, a);
    EXPECT_TRUE(w.styring().inntak().hentAdresse(a));
    EXPECT_EQ(w.urlTekst, a);
    EXPECT_EQ(tilstander(w), QStringLiteral("avbrutt,venter"));
}

} // namespace
