// The renames of the finished file: the one that never replaces leaves
// whatever has the name as it is, and says so apart from a failure.
#include "platform/Navnbytte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Each test gets its own QTemporaryDir, so names repeat safely between tests; sti places every
// name inside it.
class Navnbytting : public testing::Test {
  protected:
    QString sti(const QString& navn) const { return rot.filePath(navn); }
    void skriv(const QString& navn, const QByteArray& innhold) const {
        QFile f(sti(navn));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(innhold);
    }
    QByteArray les(const QString& navn) const {
        QFile f(sti(navn));
        // A missing file reads as "(mangler)" rather than as empty, so a file that has vanished
        // never equals the content a check expects.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(mangler)");
    }
    QTemporaryDir rot;
};

TEST_F(Navnbytting, UtenErstatningRorIkkeDetSomHarNavnet) {
    // Each kind of occupant must block the rename. A link that points at nothing still holds the
    // name, even though nothing is found at its target.
    enum class Mal { Ledig, Fil, DoddLenke, Mappe };
    struct Tilfelle {
        const char* hva;
        bool kildeFinnes;
        Mal mal;
        Navnbytte forventet;
    };
    const Tilfelle tilfeller[] = {
        {"ledig navn", true, Mal::Ledig, Navnbytte::Gjort},
        {"en fil har navnet", true, Mal::Fil, Navnbytte::Opptatt},
        {"en lenke til ingenting har navnet", true, Mal::DoddLenke, Navnbytte::Opptatt},
        {"en mappe har navnet", true, Mal::Mappe, Navnbytte::Opptatt},
        {"ingen kilde", false, Mal::Ledig, Navnbytte::Feilet},
    };
    int n = 0;
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.hva);
        // ++n gives every case fresh source and target names, so what one case leaves behind never
        // occupies the name of the next.
        const QString kilde = QStringLiteral("kilde%1.mkv").arg(++n);
        const QString mal = QStringLiteral("mal%1.mkv").arg(n);
        if (t.kildeFinnes) skriv(kilde, "ny");
        switch (t.mal) {
        case Mal::Ledig:
            break;
        case Mal::Fil:
            skriv(mal, "gammel");
            break;
        case Mal::DoddLenke:
            // The link's target is never created, so the name is held by a link alone.
            ASSERT_TRUE(QFile::link(sti("finnes-ikke"), sti(mal)));
            break;
        case Mal::Mappe:
            ASSERT_TRUE(QDir(rot.path()).mkdir(mal));
            break;
        }

        // Three outcomes: Gjort when the name was free, Opptatt when anything holds it, and Feilet
        // for any other failure, here a source that does not exist.
        EXPECT_EQ(ByttNavnUtenErstatning(sti(kilde), sti(mal)), t.forventet);

        if (t.forventet == Navnbytte::Gjort) {
            EXPECT_EQ(les(mal), "ny");
            EXPECT_FALSE(QFile::exists(sti(kilde)));
            continue;
        }
        // Nothing moved: the source as it was, the name's owner untouched.
        EXPECT_EQ(QFile::exists(sti(kilde)), t.kildeFinnes);
        if (t.kildeFinnes) EXPECT_EQ(les(kilde), "ny");
        if (t.mal == Mal::Fil) EXPECT_EQ(les(mal), "gammel");
        // The link itself must still point where it did, so it was neither replaced nor followed
        // and overwritten.
        if (t.mal == Mal::DoddLenke) EXPECT_EQ(QFile::symLinkTarget(sti(mal)), sti("finnes-ikke"));
        if (t.mal == Mal::Mappe) EXPECT_TRUE(QFileInfo(sti(mal)).isDir());
        if (t.mal == Mal::Ledig) EXPECT_FALSE(QFileInfo(sti(mal)).exists());
    }
}

// The other rename takes the name from whatever had it.
TEST_F(Navnbytting, ByttNavnErstatter) {
    skriv("uferdig.mkv", "ny");
    skriv("ferdig.mkv", "gammel");
    // ByttNavn replaces the file that has the name. Once the source is gone, a second call returns
    // false and leaves the target as the first call made it.
    EXPECT_TRUE(ByttNavn(sti("uferdig.mkv"), sti("ferdig.mkv")));
    EXPECT_EQ(les("ferdig.mkv"), "ny");
    EXPECT_FALSE(QFile::exists(sti("uferdig.mkv")));
    EXPECT_FALSE(ByttNavn(sti("uferdig.mkv"), sti("ferdig.mkv")));
    EXPECT_EQ(les("ferdig.mkv"), "ny");
}

} // namespace
