/*
 * Tests how LesOppsett reads and LagreOppsett writes the program's ini settings, using files under
 * one temporary folder per test. The fixture holds a new-style path and an old-style path, and
 * lesNy reads them over the defaults from standard(). Each test either writes raw bytes with
 * skrivFil and checks the parsed Oppsett, or saves an Oppsett and compares the exact bytes that
 * les returns. The cases cover number forms, names that differ only in case, section order, old
 * Windows-1252 files, unknown lines that must survive a save, write failures, and where the files
 * are placed.
 */
#include "settings/Innstillinger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Defaults passed to LesOppsett as the fallback for every missing or unreadable key. x and y keep
// the values Oppsett gives them, which ManglendeSeksjonOgForsteSeksjonVinner expects to read back
// as 0.
Oppsett standard() {
    Oppsett o;
    o.ut = QStringLiteral("/home/u/Videoer");
    o.temp = QStringLiteral("/tmp");
    for (int i = 0; i < AntallValg; ++i)
        o.valg[i] = valgStandard(Valg(i));
    o.b = 804;
    o.h = 472;
    return o;
}

// Compares field by field. filnavn, omslagIVideo and nyeEpisoderVedOppstart are not compared, so
// tests that use == say nothing about those fields.
bool operator==(const Oppsett& a, const Oppsett& b) {
    return a.ffmpeg == b.ffmpeg && a.mkvpropedit == b.mkvpropedit && a.ut == b.ut && a.temp == b.temp &&
           a.valg == b.valg && a.x == b.x && a.y == b.y && a.b == b.b && a.h == b.h;
}

// Each test gets a fresh QTemporaryDir, which is deleted with the fixture, so no file carries over
// between tests.
class InnstillingerTest : public testing::Test {
  protected:
    QTemporaryDir rot;
    // Members are initialised in declaration order, so rot must stay declared above ny and gammel.
    // At the start neither file nor its folder exists.
    QString ny = rot.filePath(QStringLiteral("konfig/VMT-strimhent.ini"));
    QString gammel = rot.filePath(QStringLiteral("prog/vmt-strimhent.ini"));

    // Creates any missing parent folders first. ASSERT_TRUE inside a void helper only returns from
    // the helper, and the calling test carries on.
    void skrivFil(const QString& fil, const QByteArray& innhold) {
        QDir().mkpath(QFileInfo(fil).absolutePath());
        QFile f(fil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(innhold);
    }
    // A missing file and an empty file both give an empty array.
    static QByteArray les(const QString& fil) {
        QFile f(fil);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The old path goes first: GammelFilLesesForNy shows that when the old file exists it is read
    // instead of the new one.
    Oppsett lesNy() { return LesOppsett(gammel, ny, standard()); }
};

} // namespace

// With no file at either path, reading gives exactly the defaults.
TEST_F(InnstillingerTest, ForsteKjoringGirStandardOgAlleNittenNokler) {
    EXPECT_TRUE(lesNy() == standard());

    Oppsett o = standard();
    o.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    o.mkvpropedit = QStringLiteral("/usr/bin/mkvpropedit");
    o.valg[int(Valg::Debug)] = true;
    o.x = -8;
    o.y = 30;
    ASSERT_TRUE(LagreOppsett(ny, o)); // the folder does not exist yet
    // The exact bytes fix the section order (Sti, Valg, Pos), the key order, and the UTF-8 å in
    // the key. They also show that OverskrivFiler, Filnavn and the library keys are left out while
    // unset.
    EXPECT_EQ(les(ny), QByteArray("[Sti]\n"
                                  "Ut=/home/u/Videoer\n"
                                  "Temp=/tmp\n"
                                  "ffmpeg.exe=/usr/bin/ffmpeg\n"
                                  "mkvpropedit.exe=/usr/bin/mkvpropedit\n"
                                  "[Valg]\n"
                                  "FjernKanal=0\n"
                                  "LeggtilEpisode=0\n"
                                  "RekodAAC=0\n"
                                  "VisNedlastet=0\n"
                                  "UndertekstAutoP\xC3\xA5=1\n"
                                  "ReplayGain=1\n"
                                  "Debug=1\n"
                                  "DebugFiler=0\n"
                                  "ffmpeg-hack-1=0\n"
                                  "ffmpeg-hack-2=1\n"
                                  "RaskHtmlSjekk=1\n"
                                  "[Pos]\n"
                                  "X=-8\n"
                                  "Y=30\n"
                                  "B=804\n"
                                  "H=472\n"));

    // Every option round-trips on its own, so no two keys are mixed up.
    for (int i = 0; i < AntallValg; ++i) {
        // Only option i is on. The read falls back to inverted defaults, so any key that is
        // missing or mapped to the wrong name shows up as a flipped value. The empty old path
        // skips the old file.
        Oppsett en;
        en.valg[i] = true;
        ASSERT_TRUE(LagreOppsett(ny, en));
        Oppsett motsatt = en;
        for (bool& v : motsatt.valg)
            v = !v;
        EXPECT_TRUE(LesOppsett({}, ny, motsatt).valg == en.valg) << valgNokkel(Valg(i)).toStdString();
    }
}

// "Overskriv filer som finnes" reaches the file once turned on, and stays
// there (as 0) once it was.
TEST_F(InnstillingerTest, OverskrivFilerSkrivesForstNarDenErPa) {
    Oppsett o = standard();
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_FALSE(les(ny).contains("OverskrivFiler"));
    EXPECT_FALSE(lesNy().valg[int(Valg::OverskrivFiler)]);
    // Once the option is on, its key is added after RaskHtmlSjekk. Turning it off again writes 0
    // and does not remove the line.
    o.valg[int(Valg::OverskrivFiler)] = true;
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_TRUE(les(ny).contains("RaskHtmlSjekk=1\nOverskrivFiler=1\n")) << les(ny).toStdString();
    EXPECT_TRUE(lesNy().valg[int(Valg::OverskrivFiler)]);
    o.valg[int(Valg::OverskrivFiler)] = false;
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_TRUE(les(ny).contains("OverskrivFiler=0\n"));
    EXPECT_FALSE(lesNy().valg[int(Valg::OverskrivFiler)]);
}

// The naming rule is written once set, and read back as it stands, with
// its braces and the letter å; an emptied rule stays in the file, empty.
TEST_F(InnstillingerTest, FilnavnSkrivesForstNarDetErSatt) {
    Oppsett o = standard();
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_FALSE(les(ny).contains("Filnavn"));
    EXPECT_EQ(lesNy().filnavn, QString());
    // Braces, a slash and the letter å must all come back unchanged.
    o.filnavn = QStringLiteral("{serie} ({år})/{serie} S{sesong}E{episode}");
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_EQ(lesNy().filnavn, o.filnavn);
    o.filnavn = QStringLiteral("Mediebibliotek");
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_TRUE(les(ny).contains("Filnavn=Mediebibliotek\n")) << les(ny).toStdString();
    o.filnavn.clear();
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_TRUE(les(ny).contains("Filnavn=\n"));
    EXPECT_EQ(lesNy().filnavn, QString());
}

// The library's on/off settings reach the file once turned on, stay there
// (as 0) once they were, read back on their own, and take "ja" as off.
TEST_F(InnstillingerTest, BibliotekvalgSkrivesForstNarDeErPa) {
    // A pointer to member lets one loop run the same checks on both flags.
    struct Sak {
        const char* nokkel;
        bool Oppsett::*felt;
    } const saker[] = {
        {"OmslagIVideofiler", &Oppsett::omslagIVideo},
        {"NyeEpisoderVedOppstart", &Oppsett::nyeEpisoderVedOppstart},
    };
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.nokkel);
        // Removes the file so that each case starts without the key the previous case wrote.
        QFile::remove(ny);
        const QString nokkel = QString::fromUtf8(sak.nokkel);
        Oppsett o = standard();
        EXPECT_FALSE(o.*sak.felt);
        ASSERT_TRUE(LagreOppsett(ny, o));
        EXPECT_FALSE(les(ny).contains(nokkel.toUtf8()));
        o.*sak.felt = true;
        ASSERT_TRUE(LagreOppsett(ny, o));
        EXPECT_TRUE(les(ny).contains((nokkel + "=1\n").toUtf8())) << les(ny).toStdString();
        const Oppsett lest = lesNy();
        EXPECT_TRUE(lest.*sak.felt);
        // The other one is not touched.
        for (const Sak& annen : saker)
            if (annen.felt != sak.felt) EXPECT_FALSE(lest.*annen.felt);
        o.*sak.felt = false;
        ASSERT_TRUE(LagreOppsett(ny, o));
        EXPECT_TRUE(les(ny).contains((nokkel + "=0\n").toUtf8()));
        EXPECT_FALSE(lesNy().*sak.felt);
        // A value that is not a number reads as off.
        skrivFil(ny, "[Valg]\n" + nokkel.toUtf8() + "=ja\n");
        EXPECT_FALSE(lesNy().*sak.felt);
    }
}

// X accepts decimal with a sign, hex after 0x, 0X or $, and spaces around the value. Hex wraps
// into 32 bits, so $FFFFFFFF gives -1. A sign goes before $: -$10 gives -16. Anything else,
// including values out of range, keeps the default.
TEST_F(InnstillingerTest, TallformerOgUgyldigeVerdier) {
    struct T {
        const char* verdi;
        int x;
    };
    for (const T& t : {T{"0x20", 32},       T{"0X1f", 31},
                       T{"$20", 32},        T{"$ff", 255},
                       T{"-5", -5},         T{"+7", 7},
                       T{"  42  ", 42},     T{"-2147483648", -2147483647 - 1},
                       T{"$FFFFFFFF", -1},  T{"0x7FFFFFFF", 2147483647},
                       T{"-$10", -16},      T{"0x", 99},
                       T{"0x-5", 99},       T{"$", 99},
                       T{"ja", 99},         T{"12abc", 99},
                       T{"1 2", 99},        T{"2147483648", 99},
                       T{"$100000000", 99}, T{"", 99},
                       T{"1.5", 99},        T{"20h", 99}}) {
        skrivFil(ny, QByteArray("[Pos]\nX=") + t.verdi + "\n");
        Oppsett s = standard();
        // 99 is a value no valid case produces, so a rejected value shows up as 99.
        s.x = 99;
        EXPECT_EQ(LesOppsett(gammel, ny, s).x, t.x) << t.verdi;
    }
}

// Switches are read as integers, and any nonzero value, such as 2 or -1, is on. A value that is
// not a number, or is empty, keeps that switch's default, which is why "ja" gives off for Debug
// and on for ReplayGain.
TEST_F(InnstillingerTest, BrytereLesesSomTall) {
    struct T {
        const char* verdi;
        bool debug, replay; // Debug defaults to off, ReplayGain to on
    };
    for (const T& t : {T{"0", false, false}, T{"1", true, true}, T{"2", true, true}, T{"-1", true, true},
                       T{"0x0", false, false}, T{"ja", false, true}, T{"", false, true}}) {
        skrivFil(ny, QByteArray("[Valg]\nDebug=") + t.verdi + "\nReplayGain=" + t.verdi + "\n");
        const Oppsett o = lesNy();
        EXPECT_EQ(o.valg[int(Valg::Debug)], t.debug) << t.verdi;
        EXPECT_EQ(o.valg[int(Valg::ReplayGain)], t.replay) << t.verdi;
    }
}

TEST_F(InnstillingerTest, StrengerOgNavnUtenHensynTilStorrelse) {
    // 3000 characters, longer than the 2047 that reading keeps.
    const QByteArray lang(3000, 'a');
    // Section and key names match without regard to case, including Å against å. Spaces around the
    // key and the value are trimmed, and surrounding quotes are dropped while the space inside
    // them is kept.
    skrivFil(ny, "[sti]\n"
                 "FFMPEG.EXE=\n"
                 "  Ut  =  /data/Video filer  \n"
                 "Temp=\"/tmp/med blank \"\n"
                 "mkvpropedit.exe=" +
                     lang +
                     "\n"
                     "[VALG]\n"
                     "undertekstautop\xC3\x85=0\n"); // upper-case Å in the key
    const Oppsett o = lesNy();
    EXPECT_TRUE(o.ffmpeg.isEmpty()); // present but empty: not the default
    EXPECT_EQ(o.ut, QStringLiteral("/data/Video filer"));
    EXPECT_EQ(o.temp, QStringLiteral("/tmp/med blank "));
    // The long value is cut to 2047 characters.
    EXPECT_EQ(o.mkvpropedit, QString(2047, u'a'));
    EXPECT_FALSE(o.valg[int(Valg::UndertekstAutoPaa)]);
}

TEST_F(InnstillingerTest, ManglendeSeksjonOgForsteSeksjonVinner) {
    // Keys before any section and keys in other sections are ignored. Only the first [Sti] counts,
    // so Temp from the second one stays at its default. Lines that start with ; or # are comments.
    skrivFil(ny, "Ut=/utenfor\n"
                 "[Annet]\nUt=/annet\n"
                 "[Sti]\nUt=/forste\n"
                 "[Sti]\nUt=/andre\nTemp=/andre-temp\n"
                 "[Valg]\n; Debug=1\n#Debug=1\n");
    const Oppsett o = lesNy();
    EXPECT_EQ(o.ut, QStringLiteral("/forste"));
    EXPECT_EQ(o.temp, standard().temp);
    EXPECT_FALSE(o.valg[int(Valg::Debug)]);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.b, 804);
}

// The old file is read on its own, and the new file's values are not used.
TEST_F(InnstillingerTest, GammelFilLesesForNy) {
    skrivFil(ny, "[Sti]\nUt=/ny\n[Valg]\nDebug=0\n");
    skrivFil(gammel, "[Sti]\nUt=/gammel\n[Valg]\nDebug=1\n");
    Oppsett o = lesNy();
    EXPECT_EQ(o.ut, QStringLiteral("/gammel"));
    EXPECT_TRUE(o.valg[int(Valg::Debug)]);
    // Keys missing from the old file take the defaults, not the new file's values.
    skrivFil(gammel, "[Valg]\nDebug=1\n");
    EXPECT_EQ(lesNy().ut, standard().ut);

    // Once the old file is gone, the new one is used, whether the old path is given or empty.
    ASSERT_TRUE(QFile::remove(gammel));
    EXPECT_EQ(lesNy().ut, QStringLiteral("/ny"));
    EXPECT_EQ(LesOppsett({}, ny, standard()).ut, QStringLiteral("/ny"));
}

// The old file has CRLF line ends and bytes that are not valid UTF-8. It is read as Windows-1252,
// so 0xE9 becomes é and 0xE5 becomes å.
TEST_F(InnstillingerTest, GammelFilIWindows1252) {
    skrivFil(gammel, "[Sti]\r\nUt=C:\\Vid\xE9o\r\n[Valg]\r\nUndertekstAutoP\xE5=0\r\n");
    const Oppsett o = lesNy();
    EXPECT_EQ(o.ut, QStringLiteral("C:\\Vidéo"));
    EXPECT_FALSE(o.valg[int(Valg::UndertekstAutoPaa)]);
}

// Saving into an existing file keeps the BOM, CRLF, unknown sections, comments and lines without
// =. Known keys are rewritten where they stand, keeping their spelling ("ut") but dropping the
// spaces. Missing keys go after the section's last non-blank line, and a missing section goes at
// the end.
TEST_F(InnstillingerTest, UkjenteLinjerBeholdesOgNoklerOppdateresPaStedet) {
    skrivFil(ny, "\xEF\xBB\xBF; mine innstillinger\r\n"
                 "[Egen]\r\n"
                 "noe=annet\r\n"
                 "\r\n"
                 "[STI]\r\n"
                 "ut = /gammel/ut\r\n"
                 "Ekstra=behold\r\n"
                 "; kommentar i Sti\r\n"
                 "\r\n"
                 "[Pos]\r\n"
                 "H=1\r\n"
                 "søppel uten likhetstegn\r\n"
                 "X=5\r\n");
    Oppsett o = standard();
    o.ut = QStringLiteral("/ny/ut");
    o.ffmpeg = QStringLiteral("/f");
    o.x = 7;
    ASSERT_TRUE(LagreOppsett(ny, o));
    EXPECT_EQ(les(ny), QByteArray("\xEF\xBB\xBF; mine innstillinger\r\n"
                                  "[Egen]\r\n"
                                  "noe=annet\r\n"
                                  "\r\n"
                                  "[STI]\r\n"
                                  "ut=/ny/ut\r\n"
                                  "Ekstra=behold\r\n"
                                  "; kommentar i Sti\r\n"
                                  "Temp=/tmp\r\n"
                                  "ffmpeg.exe=/f\r\n"
                                  "mkvpropedit.exe=\r\n"
                                  "\r\n"
                                  "[Pos]\r\n"
                                  "H=472\r\n"
                                  "s\xC3\xB8ppel uten likhetstegn\r\n"
                                  "X=7\r\n"
                                  "Y=0\r\n"
                                  "B=804\r\n"
                                  "[Valg]\r\n"
                                  "FjernKanal=0\r\n"
                                  "LeggtilEpisode=0\r\n"
                                  "RekodAAC=0\r\n"
                                  "VisNedlastet=0\r\n"
                                  "UndertekstAutoP\xC3\xA5=1\r\n"
                                  "ReplayGain=1\r\n"
                                  "Debug=0\r\n"
                                  "DebugFiler=0\r\n"
                                  "ffmpeg-hack-1=0\r\n"
                                  "ffmpeg-hack-2=1\r\n"
                                  "RaskHtmlSjekk=1\r\n"));
    // The file written here reads back as the same Oppsett.
    EXPECT_TRUE(lesNy() == o);
}

// Saving fails when a parent of the path is a file, or when a folder stands at the file's own
// path. In the second case the folder is left in place.
TEST_F(InnstillingerTest, FeilVedSkrivingGirFalse) {
    const QString blokk = rot.filePath(QStringLiteral("fil"));
    skrivFil(blokk, "x");
    EXPECT_FALSE(LagreOppsett(blokk + QStringLiteral("/VMT-strimhent.ini"), standard()));
    // A folder in the way of the file.
    QDir().mkpath(ny);
    EXPECT_FALSE(LagreOppsett(ny, standard()));
    EXPECT_TRUE(QFileInfo(ny).isDir());
}

// innstillingsfil uses XDG_CONFIG_HOME when it is set, and ~/.config otherwise. The old value is
// put back afterwards, but only if it was not empty.
TEST(Innstillingsfil, Plassering) {
    QTemporaryDir d;
    const QByteArray forrige = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", d.path().toUtf8());
    EXPECT_EQ(innstillingsfil(), d.path() + QStringLiteral("/VMT-strimhent.ini"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(innstillingsfil(), QDir::homePath() + QStringLiteral("/.config/VMT-strimhent.ini"));
    if (!forrige.isEmpty()) qputenv("XDG_CONFIG_HOME", forrige);

    // A path without an extension gets .ini added, .exe is replaced with .ini, and a dot in a
    // folder name is not taken for an extension.
    EXPECT_EQ(gammelInnstillingsfil(QStringLiteral("/opt/vmt/vmt-strimhent")),
              QStringLiteral("/opt/vmt/vmt-strimhent.ini"));
    EXPECT_EQ(gammelInnstillingsfil(QStringLiteral("/opt/vmt/VMT strimhent.exe")),
              QStringLiteral("/opt/vmt/VMT strimhent.ini"));
    EXPECT_EQ(gammelInnstillingsfil(QStringLiteral("/opt/v2.1/prog")), QStringLiteral("/opt/v2.1/prog.ini"));
}
