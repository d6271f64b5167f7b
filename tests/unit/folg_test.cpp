// Followed series: "Se etter nye episoder" saves only what was never saved,
// by the service's identifier, whatever became of the files since; the
// window-less "--oppdater-fulgte" tells the same on standard output and in
// its exit status.

#include "app/Styring.h"
#include "download/Fulgte.h"
#include "platform/NavneLaas.h"
#include "support/FalskTjener.h"
#include "support/Programkjoring.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vmt;

namespace {

const char* const Serie = R"({"titles":{"title":"Følgeserien"},
 "_embedded":{"seasons":[{"titles":{"title":"Sesong 1"},"_links":{"self":{"href":"/tv/catalog/series/folgserie/seasons/1"}}}]}})";

QByteArray Episode(const char* id, const char* tittel, int nummer) {
    return QStringLiteral(R"({"prfId":"%1","titles":{"title":"%2"},"sequenceNumber":%3,)"
                          R"("availability":{"status":"available"}})")
        .arg(QLatin1String(id), QString::fromUtf8(tittel))
        .arg(nummer)
        .toUtf8();
}

bool Skriv(const QString& fil, const QByteArray& innhold) {
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QFile f(fil);
    return f.open(QIODevice::WriteOnly) && f.write(innhold) == innhold.size();
}

// The fake services of a queue, and a world of the test's own whose series
// "folgserie" the test changes between runs; the data folder (followed series,
// saved episodes) is the test's too.
class FolgTest : public testing::Test {
  protected:
    TestVisning forApp; // the application object before anything else
    QTemporaryDir verden, data;
    std::unique_ptr<FalskTjener> tjener;
    QString serieAdresse;

    void SetUp() override {
        ASSERT_TRUE(Testmedier::hent().klar);
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        settEpisoder({Episode("KOSP10000112", "Første", 1)});
        tjener = std::make_unique<FalskTjener>(
            QStringList{Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
                        QStringLiteral(KILDEMAPPE "/tests/fake/katalog"), verden.path()});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
        serieAdresse =
            tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/folgserie");
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // The settings of the program's runs (output folder ut, the temporary
    // folder and ffmpeg) in config, and the series followed.
    void skrivOppsettOgFolg(const QString& ut, const QString& config) {
        ASSERT_TRUE(Skriv(config + QStringLiteral("/VMT-strimhent.ini"),
                          QStringLiteral("[Sti]\nUt=%1\nTemp=%2\nffmpeg.exe=%3\n")
                              .arg(ut, data.path() + QStringLiteral("/temp"),
                                   QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
                              .toUtf8()));
        ASSERT_TRUE(Folg(FulgteFil(), FulgtSerie{serieAdresse, QStringLiteral("Følgeserien")}));
    }

    void settEpisoder(const QList<QByteArray>& episoder) {
        const QString mappe =
            verden.path() + QStringLiteral("/psapi.vmt.localhost/tv/catalog/series/folgserie");
        ASSERT_TRUE(Skriv(mappe + QStringLiteral("/index.html"), Serie));
        QByteArray liste;
        for (const QByteArray& e : episoder)
            liste += (liste.isEmpty() ? "" : ",\n") + e;
        ASSERT_TRUE(
            Skriv(mappe + QStringLiteral("/seasons/1"), R"({"_embedded":{"episodes":[)" + liste + "]}}"));
    }

    // The episodes whose stream was fetched since the log was emptied.
    QStringList hentet() const {
        QStringList ider;
        const QString manifest = QStringLiteral("/playback/manifest/program/");
        for (const QJsonObject& f : tjener->foresporsler()) {
            const QString sti = f.value(QStringLiteral("path")).toString();
            if (sti.startsWith(manifest)) ider << sti.mid(manifest.size());
        }
        return ider;
    }

    static QStringList filer(const QString& mappe) {
        return QDir(mappe).entryList({QStringLiteral("*.mkv")}, QDir::Files, QDir::Name);
    }
};

QString Logg(const TestVisning& v) {
    return v.logg.join(QLatin1Char('\n'));
}

} // namespace

// Followed, the series' one episode is saved and noted by its identifier.
// Its file is then renamed, and the catalogue gains an episode: the second
// run fetches and saves only the new one. A third run finds nothing new.
TEST_F(FolgTest, AndreKjoringLagrerBareDenNye) {
    TestVisning w;
    ASSERT_TRUE(FolgSerie(w, serieAdresse, QStringLiteral("Følgeserien")));
    ASSERT_EQ(LesFulgte(FulgteFil()).size(), 1);

    QStringList linjer;
    const auto samle = [&linjer](const QString& l) { linjer << l; };
    tjener->tomLogg();
    EXPECT_TRUE(w.styring().koer().SeEtterNyeEpisoder(samle)) << Logg(w).toStdString();
    const QString forste = w.ut + QStringLiteral("/Følgeserien - sesong 1, episode 01 - Første.mkv");
    EXPECT_EQ(linjer, QStringList{QStringLiteral("Lagret: ") + forste}) << Logg(w).toStdString();
    EXPECT_EQ(hentet(), QStringList{QStringLiteral("KOSP10000112")});
    EXPECT_TRUE(LagredeEpisoder(LagretFil()).har(QStringLiteral("KOSP10000112")));

    // Moved out of the way by the user, and a new episode in the catalogue.
    ASSERT_TRUE(QDir().mkpath(w.ut + QStringLiteral("/sett")));
    ASSERT_TRUE(QFile::rename(forste, w.ut + QStringLiteral("/sett/første gang.mkv")));
    settEpisoder({Episode("KOSP10000112", "Første", 1), Episode("KOSP10000212", "Andre", 2)});
    linjer.clear();
    tjener->tomLogg();
    TestVisning igjen; // another day, another window
    igjen.oppsett().ut = w.ut;
    EXPECT_TRUE(igjen.styring().koer().SeEtterNyeEpisoder(samle)) << Logg(igjen).toStdString();
    const QString andre = w.ut + QStringLiteral("/Følgeserien - sesong 1, episode 02 - Andre.mkv");
    EXPECT_EQ(linjer, QStringList{QStringLiteral("Lagret: ") + andre}) << Logg(igjen).toStdString();
    EXPECT_EQ(hentet(), QStringList{QStringLiteral("KOSP10000212")});
    EXPECT_EQ(filer(w.ut), QStringList{QFileInfo(andre).fileName()});
    EXPECT_TRUE(igjen.loggHar(QStringLiteral("1 nye episoder av Følgeserien")));

    linjer.clear();
    tjener->tomLogg();
    EXPECT_TRUE(igjen.styring().koer().SeEtterNyeEpisoder(samle));
    EXPECT_TRUE(linjer.isEmpty()) << linjer.join('\n').toStdString();
    EXPECT_TRUE(hentet().isEmpty());
    EXPECT_TRUE(igjen.loggHar(QStringLiteral("Ingen nye episoder av Følgeserien")));
}

// What cannot be trusted stops the check before anything is fetched, or
// makes it fail: an unreadable record of saved episodes (left as it was), a
// followed series whose catalogue does not answer, an address that is no series.
TEST_F(FolgTest, FeilGirUsannOgTaperIngenting) {
    struct Sak {
        const char* hva;
        QByteArray lagret;  // the record's content; empty: none
        QString adresse;    // followed besides; empty: none
        QStringList linjer; // what the run tells per episode and series
        const char* logg;   // a piece of the log
        bool hentes;        // the followed series' episode is fetched
    };
    const QString api = QStringLiteral("/serie/finnesikke");
    const QList<Sak> saker = {
        {"uleselig lagret", "{ikke json", {}, {}, "lagret.json er ikke lesbar", false},
        {"serie uten katalog",
         {},
         tjener->adresse(QStringLiteral("tv.vmt.localhost")) + api,
         {QStringLiteral("Ikke lest: ") + tjener->adresse(QStringLiteral("tv.vmt.localhost")) + api},
         "Greide ikke å lese episodelisten",
         true},
    };
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.hva);
        QDir(data.path()).removeRecursively();
        ASSERT_TRUE(Folg(FulgteFil(), FulgtSerie{serieAdresse, QStringLiteral("Følgeserien")}));
        if (!sak.adresse.isEmpty()) ASSERT_TRUE(Folg(FulgteFil(), FulgtSerie{sak.adresse, QString()}));
        if (!sak.lagret.isEmpty()) ASSERT_TRUE(Skriv(LagretFil(), sak.lagret));
        TestVisning w;
        QStringList linjer;
        tjener->tomLogg();
        EXPECT_FALSE(w.styring().koer().SeEtterNyeEpisoder([&linjer](const QString& l) { linjer << l; }));
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(sak.logg))) << Logg(w).toStdString();
        EXPECT_EQ(hentet().isEmpty(), !sak.hentes) << hentet().join(' ').toStdString();
        for (const QString& l : sak.linjer)
            EXPECT_TRUE(linjer.contains(l)) << linjer.join('\n').toStdString();
        if (!sak.lagret.isEmpty()) {
            QFile f(LagretFil());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), sak.lagret);
        }
    }
    TestVisning w;
    EXPECT_FALSE(FolgSerie(
        w, tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/KOSP10000112"),
        QString()));
    EXPECT_TRUE(w.loggHar(QStringLiteral("er ingen serie-, sesong- eller podkastadresse som kan følges")));
}

// The command-line form where a timer runs it: no display, and the X11
// platform asked for, which would end the program at once if it opened a
// window. The first run saves the episode and says so; the second finds
// nothing new; a series that cannot be read gives status 1.
TEST_F(FolgTest, OppdaterFulgteUtenSkjerm) {
    const QString ut = data.path() + QStringLiteral("/Video");
    const QString config = data.path() + QStringLiteral("/config");
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_TRUE(Skriv(config + QStringLiteral("/VMT-strimhent.ini"),
                      QStringLiteral("[Sti]\nUt=%1\nTemp=%2\nffmpeg.exe=%3\n")
                          .arg(ut, data.path() + QStringLiteral("/temp"), ffmpeg)
                          .toUtf8()));
    ASSERT_TRUE(Folg(FulgteFil(), FulgtSerie{serieAdresse, QStringLiteral("Følgeserien")}));

    QProcessEnvironment miljo;
    miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    miljo.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    const auto kjor = [&] {
        return KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {QStringLiteral("--oppdater-fulgte")}, 120000,
                              miljo);
    };

    Programutfall u = kjor();
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    const QString fil = ut + QStringLiteral("/Følgeserien - sesong 1, episode 01 - Første.mkv");
    EXPECT_EQ(u.ut, QStringLiteral("Lagret: ") + fil + QLatin1Char('\n')) << u.feil.toStdString();
    EXPECT_TRUE(QFileInfo(fil).size() > 0);

    u = kjor();
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    EXPECT_EQ(u.ut, QStringLiteral("Ingen nye episoder\n"));

    const QString borte =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/borte");
    ASSERT_TRUE(Folg(FulgteFil(), FulgtSerie{borte, QStringLiteral("Borte")}));
    u = kjor();
    EXPECT_EQ(u.status, 1) << u.feil.toStdString();
    EXPECT_EQ(u.ut, QStringLiteral("Ikke lest: ") + borte + QLatin1Char('\n'));
}

// What another run of the program holds, this run leaves alone: a series
// another updater is checking is skipped, an episode another run is saving
// fails here and is not noted; once let go, the next run saves it.
TEST_F(FolgTest, AnnenKjoringHolderSerienEllerFilen) {
    const QString ut = data.path() + QStringLiteral("/Video");
    const QString config = data.path() + QStringLiteral("/config");
    ASSERT_NO_FATAL_FAILURE(skrivOppsettOgFolg(ut, config));
    QProcessEnvironment miljo;
    miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    miljo.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    const QString navn = QStringLiteral("Følgeserien - sesong 1, episode 01 - Første");
    const QString fil = ut + QLatin1Char('/') + navn + QStringLiteral(".mkv");

    struct Sak {
        const char* navn;
        QString slag, tekst;
        int status;
        QString ut, logg;
    };
    const Sak saker[] = {
        {"serien", QStringLiteral("fulgt"), serieAdresse, 0,
         QStringLiteral("Oppdateres av en annen kjøring: ") + serieAdresse + QLatin1Char('\n'),
         QStringLiteral("oppdateres allerede av en annen kjøring av programmet")},
        {"filen", QStringLiteral("utfil"), QDir::cleanPath(ut + QLatin1Char('/') + navn), 1,
         QStringLiteral("Feilet: ") + navn + QLatin1Char('\n'),
         QStringLiteral("lagres nå av en annen kjøring av programmet")},
    };
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.navn);
        NavneLaas::Utfall utfall;
        auto holdt = NavneLaas::opprettFor(sak.slag, sak.tekst, utfall);
        ASSERT_EQ(utfall, NavneLaas::Utfall::Tatt);
        const Programutfall u =
            KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {QStringLiteral("--oppdater-fulgte")}, 120000, miljo);
        EXPECT_EQ(u.status, sak.status) << u.feil.toStdString();
        EXPECT_EQ(u.ut, sak.ut) << u.feil.toStdString();
        EXPECT_TRUE(u.feil.contains(sak.logg)) << u.feil.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fil));
        EXPECT_FALSE(LagredeEpisoder(LagretFil()).har(QStringLiteral("KOSP10000112")));
    }
    const Programutfall u =
        KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {QStringLiteral("--oppdater-fulgte")}, 120000, miljo);
    EXPECT_EQ(u.status, 0) << u.feil.toStdString();
    EXPECT_EQ(u.ut, QStringLiteral("Lagret: ") + fil + QLatin1Char('\n')) << u.feil.toStdString();
}

// Two updaters started together on one series (a timer's and one by hand):
// the episode is saved once, by one of them, and noted with its whole file.
TEST_F(FolgTest, ToOppdatereSamtidig) {
    settEpisoder({Episode("KOSP10000112", "Første", 1), Episode("KOSP10000212", "Andre", 2)});
    const QString ut = data.path() + QStringLiteral("/Video");
    const QString config = data.path() + QStringLiteral("/config");
    ASSERT_NO_FATAL_FAILURE(skrivOppsettOgFolg(ut, config));
    QProcessEnvironment miljo = QProcessEnvironment::systemEnvironment();
    miljo.remove(QStringLiteral("DISPLAY"));
    miljo.remove(QStringLiteral("WAYLAND_DISPLAY"));
    miljo.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    miljo.insert(QStringLiteral("XDG_DATA_HOME"), data.path());

    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(miljo);
        p->start(QStringLiteral(PROGRAMFIL), {QStringLiteral("--oppdater-fulgte")});
        ASSERT_TRUE(p->waitForStarted());
    }
    for (QProcess* p : {&a, &b})
        ASSERT_TRUE(p->waitForFinished(120000));
    const QString feil = QString::fromLocal8Bit(a.readAllStandardError() + b.readAllStandardError());
    const QString utskrift = QString::fromLocal8Bit(a.readAllStandardOutput() + b.readAllStandardOutput());
    EXPECT_EQ(a.exitCode(), 0) << feil.toStdString();
    EXPECT_EQ(b.exitCode(), 0) << feil.toStdString();
    const QStringList filer = QDir(ut).entryList(QDir::Files);
    EXPECT_EQ(filer, (QStringList{QStringLiteral("Følgeserien - sesong 1, episode 01 - Første.mkv"),
                                  QStringLiteral("Følgeserien - sesong 1, episode 02 - Andre.mkv")}))
        << utskrift.toStdString() << feil.toStdString();
    EXPECT_EQ(utskrift.count(QStringLiteral("Lagret: ")), 2) << utskrift.toStdString();
    const LagredeEpisoder lagret(LagretFil());
    for (const char* id : {"KOSP10000112", "KOSP10000212"}) {
        EXPECT_TRUE(lagret.har(QLatin1String(id))) << id;
    }
}
