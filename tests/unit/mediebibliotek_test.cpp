// The media library layout of whole runs against today's routes: an episode
// address is filed as an episode, with its .nfo files and pictures.

#include "support/Dagenstest.h"
#include "support/TestVisning.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

class Mediebibliotek : public Dagenstest {
  protected:
    static QByteArray les(const QString& fil) {
        QFile f(fil);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file below the output folder, relative to it, sorted.
    static QStringList lagret(const TestVisning& w) {
        QStringList filer;
        for (QDirIterator it(w.ut, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            filer << QDir(w.ut).relativeFilePath(it.next());
        filer.sort();
        return filer;
    }
};

// "/serie/dagsnytt/sesong/1/episode/3/…": season and episode from the
// address, the series' and the episode's titles from the documents, an
// <episodedetails> beside the file with the cover as its -thumb.jpg.
TEST_F(Mediebibliotek, EpisodeadresseArkiveresSomEpisode) {
    TestVisning w;
    w.oppsett().filnavn = QStringLiteral("Mediebibliotek");
    const QString adresse = adr("tv.vmt.localhost", "/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
    w.args = {adresse};
    w.settUrl(adresse);
    EXPECT_EQ(w.avsluttKode, 0) << logg(w);

    const QString sesong = QStringLiteral("Dagsnytt Åtte/Season 01/");
    const QString stamme = sesong + QStringLiteral("Dagsnytt Åtte S01E03 - Episode 3");
    EXPECT_EQ(lagret(w), (QStringList{"Dagsnytt Åtte/Season 01/Dagsnytt Åtte S01E03 - Episode 3-thumb.jpg",
                                      "Dagsnytt Åtte/Season 01/Dagsnytt Åtte S01E03 - Episode 3.mkv",
                                      "Dagsnytt Åtte/Season 01/Dagsnytt Åtte S01E03 - Episode 3.nfo",
                                      "Dagsnytt Åtte/Season 01/season.nfo", "Dagsnytt Åtte/poster.jpg",
                                      "Dagsnytt Åtte/tvshow.nfo"}))
        << logg(w);
    const QByteArray nfo = les(w.ut + QLatin1Char('/') + stamme + QStringLiteral(".nfo"));
    EXPECT_TRUE(nfo.contains("<episodedetails>")) << nfo.constData();
    EXPECT_TRUE(nfo.contains("<season>1</season>")) << nfo.constData();
    EXPECT_TRUE(nfo.contains("<episode>3</episode>")) << nfo.constData();
    EXPECT_TRUE(nfo.contains("<showtitle>Dagsnytt Åtte</showtitle>")) << nfo.constData();
    EXPECT_TRUE(nfo.contains("DAGS24000103")) << nfo.constData();
    EXPECT_FALSE(les(w.ut + QLatin1Char('/') + stamme + QStringLiteral("-thumb.jpg")).isEmpty());
}

} // namespace
