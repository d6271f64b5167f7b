// The program's own files and folders against what others leave under its
// names: links, folders of another user or open to all, pipes.

#include "download/Segmenthenting.h"
#include "platform/Egenfil.h"
#include "settings/Innstillinger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vmt;

namespace {

QByteArray les(const QString& fil) {
    QFile f(fil);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void skriv(const QString& fil, const QByteArray& innhold) {
    QFile f(fil);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fil.toStdString();
    f.write(innhold);
}

int modus(const QString& sti) {
    struct stat st {};
    return lstat(QFile::encodeName(sti).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// $TMPDIR of the test's own, the user's file and folder beside it.
class Tempmappe : public testing::Test {
  protected:
    void SetUp() override {
        gammel = qgetenv("TMPDIR");
        tmp = rot.path() + "/tmp";
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        bruker = rot.path() + "/bilder";
        QDir().mkpath(bruker);
        skriv(bruker + "/ferie.jpg", "bilde");
    }
    void TearDown() override {
        if (gammel.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", gammel);
    }
    QTemporaryDir rot;
    QByteArray gammel;
    QString tmp, bruker;
};

struct Forhand {
    const char* navn;
    // What stands at $TMPDIR/vmt-strimhent before the program starts.
    std::function<void(const QString& sti, const QString& bruker)> lag;
    bool brukes;       // the folder is taken as the program's own
    const char* grunn; // why not, as the log says it
    bool trengerRot = false;
};

class Forhandsmappe : public Tempmappe, public testing::WithParamInterface<Forhand> {};

// The default folder is used only as the user's own, closed to others;
// anything else is left as it stands (a link's target and a planted
// test-file link untouched) and another folder of the user's own is used.
TEST_P(Forhandsmappe, BrukesBareSomEgen) {
    const Forhand& f = GetParam();
    if (f.trengerRot && geteuid() != 0) GTEST_SKIP() << "a folder of another owner needs root to make";
    const QString standard = tmp + "/vmt-strimhent";
    f.lag(standard, bruker);
    QString avvist;
    const QString brukt = QDir::fromNativeSeparators(StandardTempmappe(&avvist));
    if (f.brukes) {
        EXPECT_EQ(brukt, standard);
        EXPECT_TRUE(avvist.isEmpty()) << avvist.toStdString();
    } else {
        EXPECT_NE(brukt, standard);
        EXPECT_EQ(avvist, standard + ": " + f.grunn);
    }
    EXPECT_FALSE(QFileInfo(brukt).isSymLink());
    EXPECT_TRUE(QFileInfo(brukt).isDir());
    EXPECT_EQ(modus(brukt), 0700);
    EXPECT_EQ(QFileInfo(brukt).ownerId(), uint(geteuid()));
    // The same folder the next time, and for a settings file that saved it.
    EXPECT_EQ(QDir::fromNativeSeparators(StandardTempmappe()), brukt);
    EXPECT_EQ(QDir::fromNativeSeparators(BruktTempmappe(standard)), brukt);
    EXPECT_EQ(les(bruker + "/ferie.jpg"), "bilde");
    EXPECT_EQ(QDir(bruker).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ferie.jpg"});
}

void aapen(const QString& sti, const QString& bruker, uid_t eier) {
    QDir().mkpath(sti);
    ASSERT_TRUE(QFile::link(bruker + "/ferie.jpg", sti + "/skrivetest.txt"));
    ASSERT_TRUE(QFile::link(bruker, sti + "/Temp-VmtStr-segmenter-0011223344556677"));
    ASSERT_EQ(lchown(QFile::encodeName(sti).constData(), eier, eier), 0);
    ASSERT_EQ(chmod(QFile::encodeName(sti).constData(), 0777), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tilfeller, Forhandsmappe,
    testing::Values(Forhand{"Ingen", [](const QString&, const QString&) {}, true, ""},
                    Forhand{"EgenMed0755",
                            [](const QString& sti, const QString&) {
                                QDir().mkpath(sti);
                                chmod(QFile::encodeName(sti).constData(), 0755);
                            },
                            true, ""},
                    Forhand{"EgenApenForAlle",
                            [](const QString& sti, const QString& b) { aapen(sti, b, geteuid()); }, false,
                            "andre brukere kan skrive i den (modus 0777)"},
                    Forhand{"AnnenEierApenForAlle",
                            [](const QString& sti, const QString& b) { aapen(sti, b, 65534); }, false,
                            "den eies av en annen bruker", true},
                    Forhand{"LenkeTilBrukerensMappe",
                            [](const QString& sti, const QString& b) { ASSERT_TRUE(QFile::link(b, sti)); },
                            false, "den er en lenke"},
                    Forhand{"Fil", [](const QString& sti, const QString&) { skriv(sti, "x"); }, false,
                            "den er ikke en mappe"}),
    [](const testing::TestParamInfo<Forhand>& i) { return std::string(i.param.navn); });

// Removal goes into no link: a folder of files, a sub-folder, links to a
// folder and to a file of the user's and a dangling link all go; what the
// links pointed to stays. A link given itself goes as a link.
TEST_F(Tempmappe, FjernUtenLenkerFolgerIngenLenke) {
    const QString m = tmp + "/Temp-VmtStr-segmenter-a";
    QDir().mkpath(m + "/under/dypere");
    skriv(m + "/s1-00001.ts", "x");
    skriv(m + "/under/dypere/f", "y");
    ASSERT_TRUE(QFile::link(bruker, m + "/bilder"));
    ASSERT_TRUE(QFile::link(bruker + "/ferie.jpg", m + "/under/s1-00002.ts"));
    ASSERT_TRUE(QFile::link(tmp + "/finnes-ikke", m + "/dinglende"));
    EXPECT_TRUE(FjernUtenLenker(m));
    EXPECT_FALSE(QFileInfo::exists(m));

    const QString lenke = tmp + "/Temp-VmtStr-segmenter-b";
    ASSERT_TRUE(QFile::link(bruker, lenke));
    EXPECT_TRUE(FjernUtenLenker(lenke));
    EXPECT_FALSE(QFileInfo(lenke).isSymLink());
    EXPECT_TRUE(FjernUtenLenker(tmp + "/finnes-ikke"));
    EXPECT_EQ(les(bruker + "/ferie.jpg"), "bilde");
}

// The start-up's clean-up: a link named like an old segment folder goes,
// the user's photos it pointed to stay; an old folder goes, a new one stays.
TEST_F(Tempmappe, OppryddingFolgerIngenLenke) {
    const QString lenke = tmp + "/Temp-VmtStr-segmenter-0011223344556677";
    ASSERT_TRUE(QFile::link(bruker, lenke));
    ASSERT_EQ(system(("touch -h -d '30 days ago' '" + lenke + "' '" + bruker + "' '" + bruker + "/ferie.jpg'")
                         .toLocal8Bit()
                         .constData()),
              0);
    FjernGamleSegmentmapper(tmp);
    EXPECT_FALSE(QFileInfo(lenke).isSymLink());
    EXPECT_EQ(les(bruker + "/ferie.jpg"), "bilde");
}

// Reading and writing the program's own files: never through a link, never
// anything but a regular file.
TEST_F(Tempmappe, VanligeFilerUtenLenker) {
    const QString fil = tmp + "/s1-00001.ts";
    skriv(fil, "innhold");
    const Filinnhold inn = LesVanligFil(fil);
    EXPECT_TRUE(inn.vanlig);
    EXPECT_EQ(inn.storrelse, 7);
    EXPECT_EQ(inn.sha256.size(), 32);

    const QString lenke = tmp + "/s1-00002.ts";
    ASSERT_TRUE(QFile::link(bruker + "/ferie.jpg", lenke));
    const QString ror = tmp + "/s1-00003.ts";
    ASSERT_EQ(mkfifo(QFile::encodeName(ror).constData(), 0600), 0);
    for (const QString& sti : {lenke, ror, tmp, tmp + "/finnes-ikke"})
        EXPECT_FALSE(LesVanligFil(sti).vanlig) << sti.toStdString();
    for (const QString& sti : {lenke, ror}) {
        QFile f;
        EXPECT_FALSE(ApneForSkriving(f, sti).isEmpty()) << sti.toStdString();
    }
    EXPECT_EQ(les(bruker + "/ferie.jpg"), "bilde");

    QFile f;
    ASSERT_EQ(ApneForSkriving(f, fil), QString());
    f.write("ny");
    f.close();
    EXPECT_EQ(les(fil), "ny");
    EXPECT_EQ(modus(tmp + "/ny.del"), -1);
    ASSERT_EQ(ApneForSkriving(f, tmp + "/ny.del"), QString());
    f.close();
    EXPECT_EQ(modus(tmp + "/ny.del"), 0600);
}

} // namespace
