// "Omslag i videofiler": the cover attached to a finished MKV as cover.jpg or
// cover.png with its MIME type, read back with mkvmerge; other pictures are
// made a JPEG first, and what is no picture leaves the file as it was.

#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Waits up to 60 s and returns false on a timeout or a crash. When output is collected, exit code
// 1 also counts as success, so mkvmerge warnings do not fail a read.
bool Kjor(const QString& program, const QStringList& argumenter, QByteArray* ut = nullptr) {
    QProcess p;
    p.start(program, argumenter);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return false;
    if (ut) *ut = p.readAllStandardOutput();
    return p.exitCode() == 0 || (ut && p.exitCode() == 1); // mkvmerge warns with 1
}

// The MKV's attachments as mkvmerge reads them.
QJsonArray Vedlegg(const QString& mkv) {
    QByteArray json;
    // A failed mkvmerge run returns an empty array, which reads the same as a file with no
    // attachments.
    if (!Kjor(QStringLiteral("mkvmerge"), {QStringLiteral("-J"), mkv}, &json)) return {};
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("attachments")).toArray();
}

} // namespace

// The type is judged only by the leading bytes, not by the file name. JPEG and PNG signatures are
// recognised, while WebP, GIF, HTML and empty input all give an empty name.
TEST(Videoomslag, TypeFraForsteByter) {
    EXPECT_EQ(OmslagstypeFra(QByteArray("\xFF\xD8\xFF\xE0", 4)).mime, QStringLiteral("image/jpeg"));
    EXPECT_EQ(OmslagstypeFra(QByteArray("\x89PNG\r\n\x1A\n", 8)).navn, QStringLiteral("cover.png"));
    for (const QByteArray& annet :
         {QByteArray("RIFF\0\0\0\0WEBP", 12), QByteArray("GIF89a"), QByteArray("<html>"), QByteArray()})
        EXPECT_TRUE(OmslagstypeFra(annet).navn.isEmpty()) << annet.toStdString();
}

TEST(Videoomslag, LeggesVedMkvOgLesesTilbake) {
    TestVisning w;
    // The test media must be ready and mkvpropedit found, or the attachment cannot be written.
    ASSERT_TRUE(Testmedier::hent().klar);
    ASSERT_FALSE(w.mkvpropedit.isEmpty());
    const QString rot = w.rot.path();
    const QString jpeg = Testmedier::hent().bilde;
    const QString png = rot + QStringLiteral("/omslag.png");
    const QString bmp = rot + QStringLiteral("/omslag.bmp");
    const QString tekst = rot + QStringLiteral("/omslag.txt");
    // ffmpeg picks the output format from the extension, so the test JPEG becomes a PNG and a BMP.
    for (const QString& fil : {png, bmp})
        ASSERT_TRUE(Kjor(w.ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), jpeg,
                                    QStringLiteral("-y"), fil}));
    // A text file with HTML inside checks the "not a picture" path.
    QFile t(tekst);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<html>ikke et bilde</html>");
    t.close();

    // storrelse is -1 for the BMP case because its JPEG is made during the run, so its size is not
    // known in advance. A null navn means no attachment is expected.
    struct Sak {
        const char* hva;
        QString bilde;
        bool pa;          // the setting
        const char* navn; // the attachment's name; nullptr: none
        const char* mime;
        qint64 storrelse; // -1: any
    } const saker[] = {
        {"jpeg", jpeg, true, "cover.jpg", "image/jpeg", QFileInfo(jpeg).size()},
        {"png", png, true, "cover.png", "image/png", QFileInfo(png).size()},
        {"bmp blir jpeg", bmp, true, "cover.jpg", "image/jpeg", -1},
        {"ikke et bilde", tekst, true, nullptr, nullptr, 0},
        {"valget av", jpeg, false, nullptr, nullptr, 0},
        {"bildet mangler", rot + QStringLiteral("/borte.jpg"), true, nullptr, nullptr, 0},
    };
    // n numbers the outputs film1.mkv, film2.mkv and so on, so each case works on its own file.
    int n = 0;
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.hva);
        const QString mkv = rot + QStringLiteral("/ut/film%1.mkv").arg(++n);
        // A fresh one-second 64x48 test clip at 5 fps, with no attachment to start from.
        ASSERT_TRUE(Kjor(w.ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=duration=1:size=64x48:rate=5"),
                                    QStringLiteral("-y"), mkv}));
        // The setting is changed before the Jobb is built from oppsett().
        w.oppsett().omslagIVideo = sak.pa;
        Jobb j(w, w.oppsett());
        j.tempTittel = QStringLiteral("Film");
        j.program.BildeFilnavn = sak.bilde;
        SkrivMerker(j, mkv, true);
        // sluttFeil must stay empty even when the picture is missing, unreadable or switched off:
        // the file is then saved without a cover.
        EXPECT_TRUE(j.sluttFeil.isEmpty()) << j.sluttFeil.toStdString();
        const QJsonArray vedlegg = Vedlegg(mkv);
        if (!sak.navn) {
            EXPECT_TRUE(vedlegg.isEmpty()) << QJsonDocument(vedlegg).toJson().toStdString();
            continue;
        }
        ASSERT_EQ(vedlegg.size(), 1) << w.logg.join('\n').toStdString();
        const QJsonObject v = vedlegg.first().toObject();
        EXPECT_EQ(v.value("file_name").toString(), QLatin1String(sak.navn));
        EXPECT_EQ(v.value("content_type").toString(), QLatin1String(sak.mime));
        // For JPEG and PNG the attached size equals the source file's, so these are attached
        // without conversion.
        if (sak.storrelse >= 0) EXPECT_EQ(v.value("size").toInteger(), sak.storrelse);
    }
    // Only the text-file case should produce this log line.
    EXPECT_TRUE(w.loggHar(QStringLiteral("er ikke et bilde som kan leses; filen lagres uten omslag")));
    // The JPEG made of the BMP is not left in the temporary folder.
    EXPECT_TRUE(QDir(w.temp).entryList({QStringLiteral("*omslag*")}, QDir::Files).isEmpty());
}

// A whole job with the setting on, in both download modes: the programme's
// poster (a JPEG from its metadata) is in the saved MKV as cover.jpg; off,
// the file has no attachment.
TEST(Videoomslag, HeleJobbenBeggeModuser) {
    TestVisning forApp;
    ASSERT_TRUE(Testmedier::hent().klar);
    // The fake server serves the test media and the idag fake folder, and brukSomEndepunkter
    // points the program at it.
    FalskTjener tjener({Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag")});
    ASSERT_TRUE(tjener.kjorer());
    tjener.brukSomEndepunkter();
    const QString adresse = tjener.adresse(QStringLiteral("tv.vmt.localhost")) +
                            QStringLiteral("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
    struct Sak {
        const char* hva;
        bool rask, pa;
    } const saker[] = {{"remux", false, true}, {"rask nedlasting", true, true}, {"av", false, false}};
    for (const Sak& sak : saker) {
        SCOPED_TRACE(sak.hva);
        // A fresh TestVisning for each case, so settings and varslet do not carry over between
        // modes.
        TestVisning w;
        w.oppsett().raskNedlasting = sak.rask;
        w.oppsett().omslagIVideo = sak.pa;
        w.args = {adresse};
        w.settUrl(adresse);
        // settUrl with the address in args runs the whole job. Exit code 0 and one entry in
        // varslet give the path of the saved MKV.
        EXPECT_EQ(w.avsluttKode, 0) << w.logg.join('\n').toStdString();
        ASSERT_EQ(w.varslet.size(), 1) << w.logg.join('\n').toStdString();
        const QJsonArray vedlegg = Vedlegg(w.varslet[0]);
        if (!sak.pa) {
            EXPECT_TRUE(vedlegg.isEmpty());
            continue;
        }
        ASSERT_EQ(vedlegg.size(), 1) << w.logg.join('\n').toStdString();
        // The programme's poster, a JPEG, must arrive as cover.jpg in both download modes.
        EXPECT_EQ(vedlegg.first().toObject().value("file_name").toString(), QStringLiteral("cover.jpg"));
        EXPECT_EQ(vedlegg.first().toObject().value("content_type").toString(), QStringLiteral("image/jpeg"));
    }
}
