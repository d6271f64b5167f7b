// The episode queue: names that sort in season order, and a series address
// from the command line saved episode by episode through the fake services.

#include "app/Styring.h"
#include "download/Etterbehandling.h"
#include "download/Helhet.h"
#include "download/Ko.h"
#include "download/Nedlasting.h"
#include "platform/Prosess.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

using namespace vmt;

// Names from the catalogue's titles: season and number, a date where there is
// no number, a season named by a date goes by its title; the subtitle (a
// description) never enters, and a title that repeats the series' is dropped.
TEST(Ko, EpisodeNavn) {
    const QString beskrivelse =
        QStringLiteral("I dag snakker vi om alt som skjedde i uka som gikk, ") + QString(300, QChar(u'x'));
    struct Sak {
        const char* hva;
        QString serie;
        int sesong;
        QString sesongtittel;
        QString id, tittel, undertittel, dato;
        int nummer, sifre;
        const char* navn;
    } const saker[] = {
        {"tv", "Serien", 1, "Sesong 1", "KOSE10000112", "Første", "", "", 2, 1,
         "Serien - sesong 1, episode 02 - Første"},
        {"tre sifre", "Serien", 1, "", "KOSE10000112", "Første", "", "", 2, 3,
         "Serien - sesong 1, episode 002 - Første"},
        {"tv med beskrivelse", "Fjordlys", 1, "Sesong 1", "KOSP10000212", "Lys", beskrivelse, "", 1, 1,
         "Fjordlys - sesong 1, episode 01 - Lys"},
        {"radio, tittel som serien", "Morgen", 0, "", "MORG24000112", "Morgen", "Mandag 1/1", "2024-01-01", 0,
         1, "Morgen - 2024-01-01"},
        {"podkast", "Podden", 0, "", "l_1", "Om elg", beskrivelse, "2024-02-02", 0, 1,
         "Podden - 2024-02-02 - Om elg"},
        {"podkast uten tittel", "Podden", 0, "", "l_1", "", beskrivelse, "2024-02-02", 0, 1,
         "Podden - 2024-02-02"},
        {"datosesong med tittel", "Kveld", 0, "November 2005", "KVRA05110112", "Kveld", beskrivelse,
         "2005-11-01", 0, 1, "Kveld - November 2005, 2005-11-01"},
        {"datosesong uten tittel", "Kveld", 200511, "", "KVRA05110112", "Kveld", "", "2005-11-01", 0, 1,
         "Kveld - sesong 200511, 2005-11-01"},
        {"bare identifikator", "Serien", 0, "", "X1", "", beskrivelse, "", 0, 1, "Serien - X1"},
        {"skråstrek", "Serien", 0, "", "X1", "A/B", "", "", 3, 1, "Serien - episode 03 - A_B"},
    };
    for (const Sak& sak : saker) {
        KatalogSesong s;
        s.nummer = sak.sesong;
        s.tittel = sak.sesongtittel;
        KatalogEpisode e;
        e.id = sak.id;
        e.tittel = sak.tittel;
        e.undertittel = sak.undertittel;
        e.dato = sak.dato;
        e.nummer = sak.nummer;
        EXPECT_EQ(EpisodeNavn(sak.serie, s, e, sak.sifre), QString::fromUtf8(sak.navn)) << sak.hva;
    }
}

// Names too long for a file lose bytes of the series' name and the title,
// never of the season and episode part or the mark that tells them apart, and
// are cut between characters (a four-byte character is never split).
TEST(Ko, LangeNavnKortesIByter) {
    const QString oer = QString(150, QChar(u'ø')); // 300 bytes
    const QString aa = QString(150, QChar(u'å'));
    QString smil, maane;
    for (int i = 0; i < 100; ++i) { // 400 bytes each
        smil += QString::fromUtf8("\xF0\x9F\x98\x80");
        maane += QString::fromUtf8("\xF0\x9F\x8C\x99");
    }
    KatalogSesong s1;
    s1.nummer = 1;
    struct Sak {
        const char* hva;
        QString serie, tittel, merke;
        QString forventetSlutt; // the end of the name, kept whole
    } const saker[] = {
        {"lang serie", oer, "Tittel", "", " - sesong 1, episode 02 - Tittel"},
        {"lang tittel", "Serien", oer, "", ""},
        {"begge lange", oer, aa, "", ""},
        {"firebytetegn", smil, maane, "", ""},
        {"med merke", oer, aa, "KOSE10000212", " (KOSE10000212)"},
    };
    for (const Sak& sak : saker) {
        KatalogEpisode e;
        e.id = QStringLiteral("KOSE10000212");
        e.tittel = sak.tittel;
        e.nummer = 2;
        const QString navn = EpisodeNavn(sak.serie, s1, e, 1, sak.merke);
        const QByteArray utf8 = navn.toUtf8();
        EXPECT_LE(utf8.size(), MaksNavnBytes) << sak.hva;
        EXPECT_EQ(QString::fromUtf8(utf8), navn) << sak.hva; // no half character
        EXPECT_TRUE(navn.contains(QStringLiteral(" - sesong 1, episode 02"))) << sak.hva;
        EXPECT_TRUE(navn.endsWith(sak.forventetSlutt)) << sak.hva << ": " << navn.toStdString();
        // Both the series' name and the title keep a part.
        EXPECT_TRUE(navn.startsWith(sak.serie.left(2))) << sak.hva;
        const QString etter = navn.section(QStringLiteral(" - sesong 1, episode 02"), 1);
        EXPECT_TRUE(etter.startsWith(QStringLiteral(" - ") + sak.tittel.left(2))) << sak.hva;
        // The final file's name takes it as it is, with any extension.
        for (const char* endelse : {".mkv", ".m4a", ".mp3"})
            EXPECT_EQ(Sluttfil(QStringLiteral("/ut"), navn, QLatin1String(endelse), true),
                      QStringLiteral("/ut/") + navn + QLatin1String(endelse))
                << sak.hva;
    }
    // Short names are left as they are.
    KatalogEpisode kort;
    kort.tittel = QStringLiteral("Kort");
    kort.nummer = 1;
    EXPECT_EQ(EpisodeNavn(QStringLiteral("Serien"), s1, kort, 1), "Serien - sesong 1, episode 01 - Kort");
}

// Episodes of one queue whose names would be one file (alike, alike but for
// case, alike after "/" becomes "_", the same entry twice, all cut to the
// same bytes) get the identifier added; the first keeps the plain name.
TEST(Ko, LikeNavnSkillesMedIdentifikator) {
    Katalog k;
    k.tittel = QStringLiteral("Serien");
    KatalogSesong s;
    s.nummer = 1;
    const auto episode = [](const char* id, const QString& tittel, int nummer = 1) {
        KatalogEpisode e;
        e.id = QLatin1String(id);
        e.tittel = tittel;
        e.nummer = nummer;
        e.adresse = QStringLiteral("http://tv/program/") + e.id;
        return e;
    };
    const QString lang = QString(300, QChar(u'x'));
    s.episoder = {episode("A1", "Samme"),    episode("A2", "Samme"),    episode("A3", "SAMME"),
                  episode("A4", "A/B"),      episode("A5", "A_B"),      episode("A4", "A/B"),
                  episode("A6", lang + "1"), episode("A7", lang + "2"), episode("A8", "Annen", 2)};
    KatalogSesong radio; // no season, no number: the date and title
    KatalogEpisode r1 = episode("R1", "Morgen", 0);
    r1.dato = QStringLiteral("2024-01-01");
    KatalogEpisode r2 = r1;
    r2.id = QStringLiteral("R2");
    radio.episoder = {r1, r2};
    k.sesonger = {s, radio};

    const QVector<KoEpisode> ko = KoFraKatalog(k);
    ASSERT_EQ(ko.size(), 11);
    QSet<QString> filer;
    for (const KoEpisode& e : ko) {
        EXPECT_LE(e.navn.toUtf8().size(), MaksNavnBytes);
        filer.insert(Sluttfil(QStringLiteral("/ut"), e.navn, QStringLiteral(".mkv"), false).toCaseFolded());
    }
    EXPECT_EQ(filer.size(), ko.size());
    EXPECT_EQ(ko[0].navn, "Serien - sesong 1, episode 01 - Samme");
    EXPECT_EQ(ko[1].navn, "Serien - sesong 1, episode 01 - Samme (A2)");
    EXPECT_EQ(ko[2].navn, "Serien - sesong 1, episode 01 - SAMME (A3)");
    EXPECT_EQ(ko[3].navn, "Serien - sesong 1, episode 01 - A_B");
    EXPECT_EQ(ko[4].navn, "Serien - sesong 1, episode 01 - A_B (A5)");
    EXPECT_EQ(ko[5].navn, "Serien - sesong 1, episode 01 - A_B (A4)");
    EXPECT_TRUE(ko[7].navn.endsWith(QStringLiteral(" (A7)"))) << ko[7].navn.toStdString();
    EXPECT_EQ(ko[8].navn, "Serien - sesong 1, episode 02 - Annen");
    EXPECT_EQ(ko[9].navn, "Serien - 2024-01-01 - Morgen");
    EXPECT_EQ(ko[10].navn, "Serien - 2024-01-01 - Morgen (R2)");
}

TEST(Ko, OppsummeringIEnLinje) {
    struct Sak {
        int laget, fantes, feilet, ulest;
        bool avbrutt;
        int antall;
        const char* tekst;
    };
    const Sak saker[] = {
        {3, 0, 1, 0, false, 4, "3 av 4 episoder lagret, 1 feilet"},
        {4, 0, 0, 0, false, 4, "4 av 4 episoder lagret"},
        {1, 2, 0, 0, false, 3, "1 av 3 episoder lagret, 2 fantes fra før"},
        {0, 0, 0, 1, false, 2, "0 av 2 episoder lagret, 1 ikke lest fra episodelisten"},
        {1, 0, 0, 0, true, 5, "1 av 5 episoder lagret, køen ble stoppet"},
    };
    for (const Sak& s : saker) {
        KoResultat r;
        r.laget = s.laget;
        r.fantes = s.fantes;
        for (int i = 0; i < s.feilet; ++i)
            r.feilet << QStringLiteral("e%1").arg(i);
        for (int i = 0; i < s.ulest; ++i)
            r.ulest << QStringLiteral("u%1").arg(i);
        r.avbrutt = s.avbrutt;
        EXPECT_EQ(KoOppsummering(r, s.antall), QString::fromUtf8(s.tekst));
    }
}

namespace {
QString Feilmelding(const TestVisning& w) {
    return w.logg.join("\n");
}

// The fake services of a queue (the catalogue, today's documents and the
// generated media) as the endpoints.
std::unique_ptr<FalskTjener> Kotjener() {
    auto tjener = std::make_unique<FalskTjener>(
        QStringList{Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
                    QStringLiteral(KILDEMAPPE "/tests/fake/katalog")});
    if (tjener->kjorer()) tjener->brukSomEndepunkter();
    return tjener;
}
} // namespace

// Three episodes and one that is no longer available: the first is made, the
// second fails (its manifest is gone) and the queue goes on, the third is
// already there as a whole file and skipped; the run ends with status 1 and
// names the failure.
TEST(Ko, SerieFraKommandolinjen) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    TestVisning w;
    const QString forste = w.ut + QStringLiteral("/Koserien - sesong 1, episode 01 - Første.mkv");
    const QString tredje = w.ut + QStringLiteral("/Koserien - sesong 1, episode 03 - Tredje.mp3");
    const QString mp3 = Testmedier::hent().medier + QStringLiteral("/episode.mp3");
    ASSERT_TRUE(QFile::copy(mp3, tredje));

    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
    w.args = {adresse};
    w.settUrl(adresse);

    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    ASSERT_TRUE(QFile::exists(forste)) << QDir(w.ut).entryList().join(" ").toStdString();
    EXPECT_EQ(FfprobeStrommer(Ffprobe(forste), "video").size(), 1);
    EXPECT_TRUE(w.logg.contains(QStringLiteral("Feilet: Koserien - sesong 1, episode 02 - Andre")))
        << Feilmelding(w).toStdString();
    EXPECT_TRUE(
        w.loggHar(QStringLiteral("Episode 3 av 3: Koserien - sesong 1, episode 03 - Tredje finnes fra før")));
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen er ferdig: 1 lagret, 1 fantes fra før, 1 feilet")));
    // One word at the end, in the status bar too, and no notification per episode.
    const QString oppsummering = QStringLiteral("1 av 3 episoder lagret, 1 fantes fra før, 1 feilet");
    EXPECT_EQ(w.koSlutt, QStringList{oppsummering});
    EXPECT_EQ(w.statuslinje, oppsummering);
    EXPECT_TRUE(w.varslet.isEmpty()) << w.varslet.join(' ').toStdString();
    EXPECT_FALSE(w.loggHar(QStringLiteral("Fjerde")));
    QFile igjen(tredje);
    ASSERT_TRUE(igjen.open(QIODevice::ReadOnly));
    QFile kilde(mp3);
    ASSERT_TRUE(kilde.open(QIODevice::ReadOnly));
    EXPECT_EQ(igjen.readAll(), kilde.readAll());
    EXPECT_EQ(QDir(w.ut).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(w.urlTekst, QString());

    // Run again with the failed episode's file in place: nothing left to do, status 0.
    QFile::copy(forste, w.ut + QStringLiteral("/Koserien - sesong 1, episode 02 - Andre.mkv"));
    TestVisning igjenVindu;
    igjenVindu.ut = w.ut;
    igjenVindu.oppsett().ut = w.ut;
    igjenVindu.args = {adresse};
    igjenVindu.settUrl(adresse);
    EXPECT_EQ(igjenVindu.avsluttKode, 0) << Feilmelding(igjenVindu).toStdString();
    EXPECT_TRUE(igjenVindu.loggHar(QStringLiteral("0 lagret, 3 fantes fra før, 0 feilet")));
}

namespace {
// Presses "Avbryt" as soon as the first episode begins, before its analysis.
class AvbrytendeVindu : public TestVisning {
  public:
    void LoggLinje(const QString& tekst, bool visLogg = false) override {
        TestVisning::LoggLinje(tekst, visLogg);
        if (tekst.startsWith(QLatin1String("Episode 1 av "))) AvbrytNedlasting(*this);
    }
    void visKoPlass(int episode, int antall) override {
        plasser << QStringLiteral("%1/%2").arg(episode).arg(antall);
    }
    QStringList plasser;
};
} // namespace

// "Avbryt" with no job running yet: the episode's analysis ends, its stream is
// not downloaded, no later episode starts, and the window is given back.
TEST(Ko, AvbrytForNedlastingen) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    AvbrytendeVindu w;
    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
    w.args = {adresse};
    w.settUrl(adresse);

    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen ble stoppet; 3 av 3 episoder gjenstår")))
        << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen er ferdig: 0 lagret, 0 fantes fra før, 0 feilet")));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Starter nedlasting")));
    EXPECT_FALSE(w.loggHar(QStringLiteral("Episode 2 av 3")));
    EXPECT_TRUE(QDir(w.ut).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(w.plasser, QStringList({QStringLiteral("1/3"), QStringLiteral("0/0")}));
    EXPECT_TRUE(w.timer1 && w.slippmal && w.urlErAktiv);
    EXPECT_FALSE(w.opptatt);
    EXPECT_TRUE(w.strommer.isEmpty());
}

namespace {
// Presses "Avbryt" half a second into the first podcast episode's download.
class PodkastAvbrytendeVindu : public TestVisning {
  public:
    void LoggLinje(const QString& tekst, bool visLogg = false) override {
        TestVisning::LoggLinje(tekst, visLogg);
        if (tekst == QLatin1String("Fant podcast .mp3, laster ned...") && !trykket) {
            trykket = true;
            QTimer::singleShot(500, [this] { AvbrytNedlasting(*this); });
        }
    }
    bool trykket = false;
};
} // namespace

// "Avbryt" while a podcast episode of the queue is arriving: the transfer
// stops and leaves nothing, no later episode starts, and the window is given
// back.
TEST(Ko, AvbrytUnderPodkastepisode) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());

    PodkastAvbrytendeVindu w;
    const QString adresse =
        tjener->adresse(QStringLiteral("radio.vmt.localhost")) + QStringLiteral("/podkast/stopppodden");
    w.args = {adresse};
    QElapsedTimer tid;
    tid.start();
    w.settUrl(adresse);

    EXPECT_LT(tid.elapsed(), 60000); // not the whole 50 MB at 320 KB/s
    EXPECT_TRUE(w.trykket) << Feilmelding(w).toStdString();
    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Feil: Avbrutt"))) << Feilmelding(w).toStdString();
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen ble stoppet; 2 av 2 episoder gjenstår")))
        << Feilmelding(w).toStdString();
    EXPECT_FALSE(w.loggHar(QStringLiteral("Episode 2 av 2")));
    EXPECT_TRUE(QDir(w.ut).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(w.temp).entryList({QStringLiteral("*.mp3")}, QDir::Files).isEmpty());
    EXPECT_TRUE(w.timer1 && w.slippmal && w.urlErAktiv);
    EXPECT_FALSE(w.opptatt);
}

namespace {
// The files a queue left in the output folder, each whole by ffprobe's
// reading: a video track and a duration.
void ForventHeleFiler(const TestVisning& w, const QStringList& slutter, const std::string& hva) {
    const QStringList filer = QDir(w.ut).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(filer.size(), slutter.size()) << hva << ": " << filer.join(" | ").toStdString();
    for (const QString& slutt : slutter) {
        int treff = 0;
        for (const QString& fil : filer)
            if (fil.endsWith(slutt)) ++treff;
        EXPECT_EQ(treff, 1) << hva << ": " << slutt.toStdString();
    }
    for (const QString& fil : filer) {
        EXPECT_LE(fil.toUtf8().size(), 255) << hva;
        const QJsonObject info = Ffprobe(w.ut + QLatin1Char('/') + fil);
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), 1) << hva << ": " << fil.toStdString();
        EXPECT_GT(info.value("format").toObject().value("duration").toString().toDouble(), 0) << hva;
    }
}
} // namespace

namespace {
QString Nfofelt(const QString& fil, const QString& felt) {
    QFile f(fil);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(mangler)");
    QXmlStreamReader r(&f);
    QString verdi;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == felt) verdi = r.readElementText();
    }
    EXPECT_FALSE(r.hasError()) << fil.toStdString() << ": " << r.errorString().toStdString();
    return verdi;
}
} // namespace

// "Mediebibliotek": a season lands in the series' and season's folders with
// the .nfo files a media server reads, and tags that ffprobe reads back; a
// second run finds the episode there and skips it.
TEST(Ko, Mediebibliotek) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    TestVisning w;
    ASSERT_FALSE(w.mkvpropedit.isEmpty());
    w.oppsett().filnavn = QStringLiteral("Mediebibliotek");
    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/fjordlys");
    w.args = {adresse};
    w.settUrl(adresse);
    EXPECT_EQ(w.avsluttKode, 0) << Feilmelding(w).toStdString();

    const QString sesong = w.ut + QStringLiteral("/Fjordlys/Season 01");
    const QString mkv = sesong + QStringLiteral("/Fjordlys S01E01 - Lys.mkv");
    ASSERT_TRUE(QFile::exists(mkv)) << Feilmelding(w).toStdString();
    EXPECT_EQ(QDir(w.ut).entryList(QDir::Files), QStringList());
    const QString nfo = sesong + QStringLiteral("/Fjordlys S01E01 - Lys.nfo");
    EXPECT_EQ(Nfofelt(nfo, "title"), "Lys");
    EXPECT_EQ(Nfofelt(nfo, "showtitle"), "Fjordlys");
    EXPECT_EQ(Nfofelt(nfo, "season"), "1");
    EXPECT_EQ(Nfofelt(nfo, "episode"), "1");
    EXPECT_TRUE(Nfofelt(nfo, "plot").startsWith("Når mørketiden kommer til fjorden"))
        << Nfofelt(nfo, "plot").toStdString();
    EXPECT_EQ(Nfofelt(nfo, "uniqueid"), "KOSP10000212");
    EXPECT_EQ(Nfofelt(nfo, "studio"), "VMT");
    EXPECT_EQ(Nfofelt(nfo, "aired"), QString()); // the catalogue gives no date
    EXPECT_EQ(Nfofelt(sesong + "/season.nfo", "seasonnumber"), "1");
    EXPECT_EQ(Nfofelt(w.ut + "/Fjordlys/tvshow.nfo", "title"), "Fjordlys");

    const QJsonObject info = Ffprobe(mkv);
    const QJsonObject tags = info.value("format").toObject().value("tags").toObject();
    // ffprobe names each tag by its target: the series, the season, the episode.
    EXPECT_EQ(tags.value("COLLECTION/TITLE").toString(), "Fjordlys")
        << QJsonDocument(tags).toJson().toStdString();
    EXPECT_EQ(tags.value("SEASON/PART_NUMBER").toString(), "1");
    EXPECT_EQ(tags.value("EPISODE/TITLE").toString(), "Lys");
    EXPECT_EQ(tags.value("EPISODE/PART_NUMBER").toString(), "1");
    EXPECT_EQ(tags.value("EPISODE/PUBLISHER").toString(), "VMT");
    EXPECT_TRUE(tags.value("EPISODE/DESCRIPTION").toString().startsWith("Når mørketiden"));
    EXPECT_TRUE(tags.value("EPISODE/URL").toString().endsWith("/program/KOSP10000212"));
    EXPECT_FALSE(tags.contains("EPISODE/DATE_RELEASED")); // the catalogue gives no date

    TestVisning igjen;
    igjen.ut = w.ut;
    igjen.oppsett().ut = w.ut;
    igjen.oppsett().filnavn = QStringLiteral("Mediebibliotek");
    igjen.args = {adresse};
    igjen.settUrl(adresse);
    EXPECT_EQ(igjen.avsluttKode, 0) << Feilmelding(igjen).toStdString();
    EXPECT_TRUE(igjen.loggHar(QStringLiteral("Fjordlys S01E01 - Lys finnes fra før, hopper over")))
        << Feilmelding(igjen).toStdString();
}

// Series the queue once got wrong, each from the command line: every episode
// gets a file of its own, and the status tells whether the whole catalogue
// was saved.
TEST(Ko, SerierFraKommandolinjen) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    const QString api = tjener->adresse(QStringLiteral("psapi.vmt.localhost"));
    struct Sak {
        const char* sti;
        int status;
        QStringList slutter; // the end of each file's name
        QStringList logg;
    } const saker[] = {
        // Three episodes of one number and title (two differ by case only).
        {"/serie/likenavn",
         0,
         {"Likenavn - sesong 1, episode 01 - Samme.mkv",
          "Likenavn - sesong 1, episode 01 - Samme (KOSP10000212).mkv",
          "Likenavn - sesong 1, episode 01 - SAMME (KOSP10000312).mkv"},
         {"Køen er ferdig: 3 lagret, 0 fantes fra før, 0 feilet"}},
        // A series' title of 300 bytes: it is cut, the episode part stays.
        {"/serie/langserie",
         0,
         {" - sesong 1, episode 01 - En.mkv", " - sesong 1, episode 02 - To.mkv",
          " - sesong 1, episode 03 - Tre.mkv"},
         {"Køen er ferdig: 3 lagret, 0 fantes fra før, 0 feilet"}},
        // The second page of season 1 and all of season 2 answer 500: what
        // was read is saved, the rest is named and the queue fails.
        {"/serie/hullserie",
         1,
         {"Hullserien - sesong 1, episode 01 - Hel.mkv"},
         {"Køen er ferdig: 1 lagret, 0 fantes fra før, 0 feilet",
          "Ikke lest fra episodelisten: " + api + "/tv/catalog/series/hullserie/seasons/1?page=2",
          "Ikke lest fra episodelisten: " + api + "/tv/catalog/series/hullserie/seasons/2",
          "Feil! Kunne ikke lese siden " + api + "/tv/catalog/series/hullserie/seasons/2"}},
    };
    for (const Sak& sak : saker) {
        TestVisning w;
        const QString adresse = tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QLatin1String(sak.sti);
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, sak.status) << sak.sti << "\n" << Feilmelding(w).toStdString();
        for (const QString& linje : sak.logg)
            EXPECT_TRUE(w.loggHar(linje)) << sak.sti << ": " << linje.toStdString();
        EXPECT_FALSE(w.loggHar(QStringLiteral("finnes fra før"))) << sak.sti;
        ForventHeleFiler(w, sak.slutter, sak.sti);
    }
}

// A series' title of 300 bytes in the media library's layout, with the
// temporary files kept: every file written (the episodes, their .nfo files
// and pictures, the series' and season's files, the temporary files) has a
// name within 255 bytes, and none is left out for its name.
TEST(Ko, LangTittelGirAlleNavnInnenfor255Byte) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    TestVisning w;
    w.oppsett().filnavn = QStringLiteral("Mediebibliotek");
    w.settValg(Valg::Debug, true);
    w.settValg(Valg::DebugFiler, true);
    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/langserie");
    w.args = {adresse};
    w.settUrl(adresse);
    EXPECT_EQ(w.avsluttKode, 0) << Feilmelding(w).toStdString();
    QStringList lange, laget;
    for (const QString& rot : {w.ut, w.temp})
        for (QDirIterator it(rot, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo f(it.next());
            if (f.fileName().toUtf8().size() > 255) lange << f.filePath();
            if (rot == w.ut && f.isFile()) laget << f.fileName();
        }
    EXPECT_EQ(lange, QStringList()) << Feilmelding(w).toStdString();
    laget.sort();
    // The series' name gives way; the season, episode and title stay.
    const QStringList forventet{"ø S01E01 - En.mkv", "ø S01E01 - En.nfo",  "ø S01E02 - To.mkv",
                                "ø S01E02 - To.nfo", "ø S01E03 - Tre.mkv", "ø S01E03 - Tre.nfo",
                                "season.nfo",        "tvshow.nfo"};
    for (const QString& f : forventet)
        EXPECT_EQ(laget.filter(f).size(), 1) << f.toStdString() << "\n" << laget.join('\n').toStdString();
    EXPECT_EQ(laget.size(), forventet.size()) << laget.join('\n').toStdString();
    EXPECT_FALSE(w.loggHar(QStringLiteral("Feil!"))) << Feilmelding(w).toStdString();
}

// Names from the catalogue's titles, each episode straight from the
// programme API (no episode page is asked for; these have none): a podcast
// whose subtitles are long descriptions, a TV series and its season (one name
// for the same episode, the series' title, not the address's name), a radio
// series whose season is named by a date.
TEST(Ko, NavnFraKatalogensTitlerUtenSider) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    struct Sak {
        const char* vert;
        const char* sti;
        QStringList filer;
    } const saker[] = {
        {"radio.vmt.localhost",
         "/podkast/langpodden",
         {"Langpodden - 2024-04-01 - Budsjettet.mp3", "Langpodden - 2024-04-08 - Skolen.mp3",
          "Langpodden - 2024-04-15 - Veiene.mp3"}},
        {"tv.vmt.localhost", "/serie/fjordlys", {"Fjordlys - sesong 1, episode 01 - Lys.mkv"}},
        {"tv.vmt.localhost", "/serie/fjordlys/sesong/1", {"Fjordlys - sesong 1, episode 01 - Lys.mkv"}},
        {"radio.vmt.localhost",
         "/serie/kveldsradio",
         {"Kveldsradioen - November 2005, 2005-11-01.mkv", "Kveldsradioen - November 2005, 2005-11-02.mkv"}},
    };
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.sti);
        tjener->tomLogg();
        TestVisning w;
        // The working title then holds the documents' subtitle, a description.
        w.settValg(Valg::LeggtilEpisode, true);
        const QString adresse = tjener->adresse(QLatin1String(sak.vert)) + QLatin1String(sak.sti);
        w.args = {adresse};
        w.settUrl(adresse);
        EXPECT_EQ(w.avsluttKode, 0) << Feilmelding(w).toStdString();
        QStringList filer = QDir(w.ut).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(filer, sak.filer);
        for (const QString& fil : filer) {
            const QJsonObject info = Ffprobe(w.ut + QLatin1Char('/') + fil);
            EXPECT_EQ(FfprobeStrommer(info, "audio").size(), 1) << fil.toStdString();
            EXPECT_GT(info.value("format").toObject().value("duration").toString().toDouble(), 0);
        }
        // Neither the series' nor an episode's page: the catalogue and the programme API only.
        for (const QJsonObject& f : tjener->foresporsler()) {
            const QString vert = f.value("host").toString();
            EXPECT_TRUE(vert == QLatin1String("psapi.vmt.localhost") || vert == QLatin1String("127.0.0.1"))
                << vert.toStdString() << f.value("path").toString().toStdString();
        }
        EXPECT_FALSE(w.loggHar(QStringLiteral("Feil"))) << Feilmelding(w).toStdString();
    }
}

// SVT Play: a series page's seasons (not its clips), in either shape, and
// one season view run as a queue, named in the queue's style from the page's
// data; a season view of no season and seasons without a readable episode
// end with a message and status 1; a page without seasons is one programme.
TEST(Ko, SvtSerier) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    struct Sak {
        const char* sti;
        int status;
        QStringList filer;
        const char* logg;
    } const saker[] = {
        {"/fjallbacka",
         0,
         {"Fjällbacka - sesong 1, episode 01 - Fyren.mkv", "Fjällbacka - sesong 1, episode 02 - Hamnen.mkv",
          "Fjällbacka - sesong 2, episode 01 - Stormen.mkv"},
         "Køen er ferdig: 3 lagret, 0 fantes fra før, 0 feilet"},
        {"/fjallbacka?tab=sasong-2?type=embed",
         0,
         {"Fjällbacka - sesong 2, episode 01 - Stormen.mkv"},
         "Køen er ferdig: 1 lagret, 0 fantes fra før, 0 feilet"},
        {"/fjallbacka?tab=sasong-9", 1, {}, "Feil! Fant ikke sesongen sasong-9 på siden"},
        {"/enkelfilmen", 0, {"Fjällbacka - Fyren.mkv"}, "Info: Fant ingen episodeliste for"},
        // Today's shape: the seasons in modules[].selection, beside an associatedContent without them.
        {"/modulserie",
         0,
         {"Fjällbacka - sesong 1, episode 01 - Fyren.mkv", "Fjällbacka - sesong 1, episode 02 - Hamnen.mkv"},
         "Køen er ferdig: 2 lagret, 0 fantes fra før, 0 feilet"},
        // Seasons without an episode to read: a failure, not the page's one programme.
        {"/uleseligserie", 1, {}, "Feil! Fant ingen episoder i sesongene på siden"},
    };
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.sti);
        TestVisning w;
        const QString adresse =
            tjener->adresse(QStringLiteral("www.svtplay.localhost")) + QLatin1String(sak.sti);
        w.args = {adresse};
        w.settUrl(ReparertArgument(adresse)); // as the intake hands it on
        EXPECT_EQ(w.avsluttKode, sak.status) << Feilmelding(w).toStdString();
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(sak.logg))) << Feilmelding(w).toStdString();
        EXPECT_FALSE(w.loggHar(QStringLiteral("Bakom kulisserna")));
        EXPECT_EQ(QDir(w.ut).entryList(QDir::Files, QDir::Name), sak.filer);
        for (const QString& fil : QDir(w.ut).entryList(QDir::Files))
            EXPECT_EQ(FfprobeStrommer(Ffprobe(w.ut + QLatin1Char('/') + fil), "video").size(), 1)
                << fil.toStdString();
    }
}

namespace {
// ffmpeg making two seconds of video and audio into fil; with strom the MKV
// goes through a pipe, as from a remux that never came back to finish the
// file: its tracks carry no durations.
bool LagMkv(const QString& ffmpeg, const QString& fil, bool strom) {
    QProcess p;
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc=size=160x120:rate=10:duration=2",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=duration=2",
                     "-c:v",
                     "mpeg4",
                     "-c:a",
                     "aac"};
    if (strom) {
        args << "-f"
             << "matroska"
             << "pipe:1";
        p.setStandardOutputFile(fil);
    } else {
        args << fil;
    }
    p.start(ffmpeg, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

// The episode's final file is already there: only a whole one is skipped; an
// empty, unreadable or half-written one is downloaded again and replaced.
// Without ffprobe nothing can be checked, and the episode is saved anew.
TEST(Ko, FilSomFinnesFraFor) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    // An ffmpeg without ffprobe beside it.
    QTemporaryDir alene;
    ASSERT_TRUE(QFile::link(ffmpeg, alene.path() + QStringLiteral("/ffmpeg")));

    enum class Innhold { Tom, Tekst, Avbrutt, Hel };
    struct Sak {
        const char* hva;
        Innhold innhold;
        bool utenFfprobe;
        const char* logg;
        const char* slutt;
    } const saker[] = {
        {"tom", Innhold::Tom, false, "finnes fra før, men filen er uleselig eller ufullstendig",
         "1 lagret, 0 fantes fra før, 0 feilet"},
        {"tekst", Innhold::Tekst, false, "finnes fra før, men filen er uleselig eller ufullstendig",
         "1 lagret, 0 fantes fra før, 0 feilet"},
        {"avbrutt remux", Innhold::Avbrutt, false, "finnes fra før, men filen er uleselig eller ufullstendig",
         "1 lagret, 0 fantes fra før, 0 feilet"},
        {"hel", Innhold::Hel, false, "finnes fra før, hopper over", "0 lagret, 1 fantes fra før, 0 feilet"},
        {"hel, uten ffprobe", Innhold::Hel, true, "finnes fra før, men kan ikke sjekkes; laster ned på nytt",
         "1 lagret, 0 fantes fra før, 0 feilet"},
    };
    for (const Sak& sak : saker) {
        TestVisning w;
        const QString fil = w.ut + QStringLiteral("/Helserien - sesong 1, episode 01 - Hel.mkv");
        if (sak.innhold == Innhold::Hel || sak.innhold == Innhold::Avbrutt) {
            ASSERT_TRUE(LagMkv(ffmpeg, fil, sak.innhold == Innhold::Avbrutt)) << sak.hva;
        } else {
            QFile f(fil);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (sak.innhold == Innhold::Tekst) f.write("fra før");
        }
        const QByteArray for_ = [&] {
            QFile f(fil);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (sak.utenFfprobe) w.ffmpeg = alene.path() + QStringLiteral("/ffmpeg");
        tjener->tomLogg();
        const QString adresse =
            tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/helserie");
        w.args = {adresse};
        w.settUrl(adresse);

        EXPECT_EQ(w.avsluttKode, 0) << sak.hva << "\n" << Feilmelding(w).toStdString();
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(sak.logg))) << sak.hva << "\n"
                                                            << Feilmelding(w).toStdString();
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(sak.slutt))) << sak.hva;
        EXPECT_EQ(w.loggHar(QStringLiteral("Fant ikke ffprobe")), sak.utenFfprobe) << sak.hva;
        ForventHeleFiler(w, {QStringLiteral("Helserien - sesong 1, episode 01 - Hel.mkv")}, sak.hva);
        QFile etter(fil);
        ASSERT_TRUE(etter.open(QIODevice::ReadOnly));
        const bool hoppetOver = sak.innhold == Innhold::Hel && !sak.utenFfprobe;
        EXPECT_EQ(etter.readAll() == for_, hoppetOver) << sak.hva;
        bool hentet = false;
        for (const QJsonObject& f : tjener->foresporsler())
            hentet = hentet ||
                     f.value("path").toString() == QLatin1String("/playback/manifest/program/KOSP10000112");
        EXPECT_EQ(hentet, !hoppetOver) << sak.hva;
    }
}

// A half-written file of an episode that cannot be saved now: the queue fails
// and names it rather than taking the file; the file is left as it was.
TEST(Ko, UhelFilTellerIkkeSomLagret) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    TestVisning w;
    const QString andre = w.ut + QStringLiteral("/Koserien - sesong 1, episode 02 - Andre.mkv");
    ASSERT_TRUE(LagMkv(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), andre, true));
    const qint64 storrelse = QFileInfo(andre).size();
    const QString adresse =
        tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/koserie");
    w.args = {adresse};
    w.settUrl(adresse);

    EXPECT_EQ(w.avsluttKode, 1) << Feilmelding(w).toStdString();
    EXPECT_TRUE(
        w.loggHar(QStringLiteral("Episode 2 av 3: Koserien - sesong 1, episode 02 - Andre finnes fra før, "
                                 "men filen er uleselig eller ufullstendig")));
    EXPECT_TRUE(w.loggHar(QStringLiteral("Køen er ferdig: 1 lagret, 0 fantes fra før, 2 feilet")));
    EXPECT_TRUE(w.logg.contains(QStringLiteral("Feilet: Koserien - sesong 1, episode 02 - Andre")));
    EXPECT_EQ(QFileInfo(andre).size(), storrelse);
}

// The server goes quiet during the first episode's video: a pause shorter
// than the tries gives both episodes whole; a longer one fails the episode,
// keeps its download and names it, the queue goes on and ends with status 1.
TEST(Ko, PauseUnderEnEpisode) {
    struct Tilfelle {
        const char* hva;
        int vinduMs; // real time the server is quiet; 0 = through the first episode's three tries
        int faktor;  // how much faster the watchdog's time runs
        int status;
        const char* slutt;
    };
    const Tilfelle tilfeller[] = {
        {"kort pause", 4000, 10, 0, "Køen er ferdig: 2 lagret, 0 fantes fra før, 0 feilet"},
        {"lang pause", 0, 30, 1, "Køen er ferdig: 1 lagret, 0 fantes fra før, 1 feilet"},
    };
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    const auto tjener = Kotjener();
    ASSERT_TRUE(tjener->kjorer());
    settForsokPause(20);
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.hva);
        tjener->settRegler(QJsonArray{
            t.vinduMs > 0
                ? QJsonObject{{"path", "/medier/lang_004.ts"}, {"answer", "pause"}, {"window_ms", t.vinduMs}}
                : QJsonObject{{"path", "/medier/lang_004.ts"}, {"answer", "stall"}, {"times", 3}}});
        TestVisning w;
        const QString adresse =
            tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/pauseserie");
        w.args = {adresse};
        const qint64 start = MonotonMs();
        QElapsedTimer ekte;
        ekte.start();
        const int faktor = t.faktor;
        settKlokke([start, ekte, faktor] { return start + ekte.elapsed() * faktor; });
        w.settUrl(adresse);
        settKlokke({});

        EXPECT_EQ(w.avsluttKode, t.status) << Feilmelding(w).toStdString();
        EXPECT_TRUE(w.loggHar(QStringLiteral("Prøver igjen (2 av 3)"))) << Feilmelding(w).toStdString();
        EXPECT_TRUE(w.loggHar(QString::fromUtf8(t.slutt))) << Feilmelding(w).toStdString();
        const QStringList filer = QDir(w.ut).entryList(QDir::Files);
        if (t.status == 0) {
            EXPECT_EQ(filer.size(), 2) << filer.join(' ').toStdString();
            for (const QString& f : filer)
                EXPECT_NEAR(Ffprobe(w.ut + '/' + f)
                                .value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble(),
                            10.0, 0.5)
                    << f.toStdString();
        } else {
            EXPECT_EQ(filer, QStringList{QStringLiteral("Pauseserien - sesong 1, episode 02 - Start.mkv")});
            EXPECT_TRUE(
                w.logg.contains(QStringLiteral("Feilet: Pauseserien - sesong 1, episode 01 - Stopp")));
            EXPECT_EQ(QDir(w.temp).entryList({QStringLiteral("*temp-video.mkv")}, QDir::Files).size(), 1);
            EXPECT_TRUE(w.loggHar(QStringLiteral("Info: Beholder de midlertidige filene: ")));
        }
    }
    tjener->settRegler({});
    settForsokPause(2000);
}
