// The temporary folder after whole runs against the fake services: what an
// analysis, a job, a podcast episode and an audio-only save leave there.

#include "app/Styring.h"
#include "support/Dagenstest.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace vmt;

namespace {

class Tempmappe : public Dagenstest {
  protected:
    // What this program left in the temporary folder: files and folders alike.
    static QStringList igjen(const TestVisning& w) {
        return QDir(w.temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A debug file: a document saved as fetched ("-debug-"), or the chapter
    // list's copy named after the title alone.
    static bool debugfil(const QString& f) {
        return f.contains(QLatin1String("-debug-")) || !f.startsWith(QLatin1String("Temp-VmtStr-"));
    }

    // An address analysed as if copied; a stream list then downloads its pre-selection.
    static void lagre(TestVisning& w, const QString& adresse) {
        w.settUrl(adresse);
        // The analysis left its files for the job (a podcast episode has saved already).
        if (!w.strommer.isEmpty()) EXPECT_FALSE(igjen(w).isEmpty()) << logg(w);
        if (!w.strommer.isEmpty()) {
            ASSERT_GE(w.valgt, 0) << logg(w);
            startNedlasting(w);
        }
    }
};

const char* const Programside = "/serie/dagsnytt/sesong/1/episode/3/DAGS24000103";

// A programme (subtitles, cover), a podcast episode and an audio-only stream,
// one after the other with Debug off: each is saved, and nothing of theirs
// stays in the temporary folder.
TEST_F(Tempmappe, IngentingBlirIgjenEtterProgramPodkastOgLyd) {
    TestVisning w;
    struct Sak {
        QString adresse;
        QString endelse;
    };
    const Sak saker[] = {
        {adr("tv.vmt.localhost", Programside), QStringLiteral(".mkv")},
        {adr("radio.vmt.localhost", "/podkast/dagspodden/DAGEPMP3"), QStringLiteral(".mp3")},
        {adr("radio.vmt.localhost", "/serie/dagsradio/DAGR24000101"), QStringLiteral(".m4a")},
    };
    for (const Sak& s : saker) {
        SCOPED_TRACE(s.adresse.toStdString());
        const int for_ = int(QDir(w.ut).entryList({QLatin1Char('*') + s.endelse}, QDir::Files).size());
        lagre(w, s.adresse);
        EXPECT_EQ(int(QDir(w.ut).entryList({QLatin1Char('*') + s.endelse}, QDir::Files).size()), for_ + 1)
            << logg(w);
        EXPECT_EQ(igjen(w), QStringList()) << logg(w);
    }
    EXPECT_FALSE(w.loggHar(QStringLiteral("Feil!"))) << logg(w);
}

// A programme analysed but not downloaded keeps its chapter and cover files
// for the job; a second address replaces it and they go. With Debug on the
// debug files stay (they are for a look afterwards); with Debug and
// "la midertidige filer ligge" everything stays.
TEST_F(Tempmappe, AnalysensFilerVarerTilProgrammetByttes) {
    struct Sak {
        const char* navn;
        bool debug;
        bool debugFiler;
    };
    for (const Sak& sak : {Sak{"uten Debug", false, false}, Sak{"Debug", true, false},
                           Sak{"Debug og DebugFiler", true, true}}) {
        SCOPED_TRACE(sak.navn);
        TestVisning w;
        w.settValg(Valg::Debug, sak.debug);
        w.settValg(Valg::DebugFiler, sak.debugFiler);
        w.settUrl(adr("tv.vmt.localhost", Programside));
        ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
        const QStringList forste = igjen(w);
        ASSERT_FALSE(w.program().KapFilnavn.isEmpty()) << logg(w);
        ASSERT_TRUE(forste.contains(QFileInfo(w.program().KapFilnavn).fileName())) << logg(w);
        EXPECT_EQ(forste.filter(QStringLiteral("-debug-paramliste.txt")).size(), sak.debug ? 1 : 0);
        const QString kapitler = w.program().KapFilnavn;

        w.settUrl(adr("tv.vmt.localhost", "/program/dagens-film"));
        ASSERT_FALSE(w.strommer.isEmpty()) << logg(w);
        const QStringList andre = igjen(w);
        for (const QString& f : forste)
            EXPECT_EQ(andre.contains(f), sak.debugFiler || (sak.debug && debugfil(f))) << f.toStdString();
        EXPECT_EQ(w.loggHar(QStringLiteral("Debug: ") + kapitler + QStringLiteral(" ble ikke slettet")),
                  sak.debugFiler);
    }
}

// With Debug on (and DebugFiler off) a saved programme leaves its debug files
// and nothing else; the documents saved with Debug off as well go with it.
TEST_F(Tempmappe, DebugfilerBlirIgjenEtterJobben) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "Debug" : "uten Debug");
        TestVisning w;
        w.settValg(Valg::Debug, debug);
        lagre(w, adr("tv.vmt.localhost", Programside));
        EXPECT_EQ(QDir(w.ut).entryList({QStringLiteral("*.mkv")}, QDir::Files).size(), 1) << logg(w);
        const QStringList rest = igjen(w);
        for (const QString& f : rest)
            EXPECT_TRUE(debugfil(f)) << f.toStdString();
        if (debug)
            for (const char* fil :
                 {"-debug-html.txt", "-debug-master.txt", "-debug-paramliste.txt", "Dagsnytt Åtte.txt"})
                EXPECT_EQ(rest.filter(QString::fromUtf8(fil)).size(), 1) << fil << logg(w);
        else
            EXPECT_EQ(rest, QStringList()) << logg(w);
    }
}

} // namespace
