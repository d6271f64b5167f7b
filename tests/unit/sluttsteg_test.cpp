// A final step that fails (a full disk, a tool that exits with an error):
// the job fails, the broken final file goes, the download and its companions
// stay and are named, and the reason reaches the log. And the warning for a
// folder with too little space, and the runner's outcome itself.

#include "download/Jobb.h"
#include "download/Lydmeta.h"
#include "download/Nedlasting.h"
#include "download/Plass.h"
#include "download/Vakt.h"
#include "support/FalskTjener.h"
#include "support/Medietest.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// A tiny tmpfs mounted on a folder for the test's lifetime and filled up;
// not mounted when the system does not allow it.
class LitenDisk {
  public:
    explicit LitenDisk(const QString& mappe) : m_mappe(mappe) {
        QDir().mkpath(mappe);
        m_montert = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mappe}) == 0;
        if (!m_montert) return;
        // Filled up, as a disk is when the final file does not fit.
        QFile fyll(mappe + QStringLiteral("/fyll"));
        fyll.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray blokk(4096, 'x');
        while (fyll.write(blokk) == blokk.size()) {
        }
    }
    ~LitenDisk() {
        if (m_montert) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mappe});
    }
    bool montert() const { return m_montert; }

  private:
    QString m_mappe;
    bool m_montert = false;
};

// A tool that writes part of the file it is given last, says why it fails
// and exits with status 2.
QString feilendeVerktoy(const QString& mappe) {
    const QString sti = mappe + QStringLiteral("/feilende-verktoy");
    QFile f(sti);
    f.open(QIODevice::WriteOnly);
    f.write(
        "#!/bin/sh\nfor a in \"$@\"; do siste=\"$a\"; done\nprintf 'halv' >> \"$siste\"\n"
        "echo 'Error: noe gikk galt' >&2\necho 'Error writing file: No space left on device' >&2\nexit 2\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return sti;
}

class Sluttsteg : public Medietest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(v.ffmpeg.isEmpty());
        v.kjorAnalyse = false;
        v.tittelTekst = QStringLiteral("Fullt");
        v.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/FULL1"));
        v.args = QStringList{v.urlTekst};
        v.program().Sekunder = 4;
        settStromliste(v, base());
    }
    QString kopi(const QString& fra, const QString& navn) {
        const QString til = v.temp + QLatin1Char('/') + navn;
        QFile::copy(fra, til);
        return til;
    }
    QStringList tempFiler() const { return QDir(v.temp).entryList(QDir::Files); }

    TestVisning v;
};

TEST_F(Sluttsteg, FullDiskUnderRemuxGirFeilOgBeholderNedlastingen) {
    const QString ut = v.ut + QStringLiteral("/liten");
    LitenDisk disk(ut);
    if (!disk.montert()) GTEST_SKIP() << "kan ikke montere en liten tmpfs her (krever rettigheter)";
    v.oppsett().ut = ut;
    const QString kap = kopi(Testmedier::hent().kapitler, QStringLiteral("Temp-VmtStr-x-temp-chapters1.txt"));
    v.program().KapFilnavn = kap;
    v.settValgtStrom(0);

    startNedlasting(v);

    const QString mkv = ut + QStringLiteral("/Fullt.mkv");
    const QString logg = v.logg.join('\n');
    EXPECT_FALSE(QFileInfo::exists(mkv)) << logg.toStdString();
    EXPECT_FALSE(v.loggHar(QStringLiteral("Nedlasting og remuxing fullført")));
    EXPECT_TRUE(v.loggHar(QStringLiteral("No space left on device"))) << logg.toStdString();
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! ffmpeg feilet: ")));
    EXPECT_FALSE(v.loggHar(QStringLiteral("mkvpropedit")));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! Filen ") + mkv + QStringLiteral(" ble ikke opprettet!")));
    // The remux wrote under a name of its own, which goes; nothing ever stood under the final name.
    EXPECT_TRUE(v.loggHar(QStringLiteral("Fjernet den ufullstendige filen ") + ut +
                          QStringLiteral("/Fullt.ufullstendig.mkv")));
    // The download, its audio and the chapters stay, and the log names them.
    const QStringList video = tempFiler().filter(QStringLiteral("temp-video.mkv"));
    ASSERT_EQ(video.size(), 1) << tempFiler().join(' ').toStdString();
    EXPECT_EQ(tempFiler().filter(QStringLiteral("temp-audio.m4a")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(kap));
    EXPECT_TRUE(
        v.loggHar(QStringLiteral("Info: Beholder de midlertidige filene: ") + v.temp + '/' + video[0]));
    EXPECT_TRUE(v.loggHar(kap));
    EXPECT_EQ(v.avsluttKode, 1);
}

TEST_F(Sluttsteg, MkvpropeditSomFeilerGirFeilOgBeholderKapitlene) {
    v.mkvpropedit = feilendeVerktoy(v.temp + QStringLiteral("/.."));
    const QString kap = kopi(Testmedier::hent().kapitler, QStringLiteral("Temp-VmtStr-x-temp-chapters1.txt"));
    v.program().KapFilnavn = kap;
    v.settValgtStrom(0);

    startNedlasting(v);

    const QString mkv = v.ut + QStringLiteral("/Fullt.mkv");
    EXPECT_TRUE(
        v.loggHar(QStringLiteral("Feil! feilende-verktoy feilet: status 2: Error writing file: No space "
                                 "left on device")))
        << v.logg.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(mkv));
    EXPECT_TRUE(QFileInfo::exists(kap));
    EXPECT_EQ(tempFiler().filter(QStringLiteral("temp-video.mkv")).size(), 1);
    EXPECT_FALSE(v.loggHar(QStringLiteral("Nedlasting og remuxing fullført")));
    EXPECT_EQ(v.avsluttKode, 1);
}

TEST_F(Sluttsteg, AudioRemuxSomFeilerBeholderLydfilen) {
    v.ffmpeg = feilendeVerktoy(v.temp + QStringLiteral("/.."));
    v.settValgtStrom(1);
    // The download step fails too here: its partial file is all there is.
    startNedlasting(v);
    EXPECT_EQ(v.avsluttKode, 1);
    EXPECT_FALSE(QFileInfo::exists(v.ut + QStringLiteral("/Fullt.m4a")));
    EXPECT_EQ(tempFiler().filter(QStringLiteral("temp-audio.m4a")).size(), 1)
        << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(v.loggHar(QStringLiteral("Info: Beholder de midlertidige filene: ")));
}

// An ffmetadata export or a replay-gain measurement that fails may leave
// something behind; none of it reaches the final file, the chapters do.
TEST_F(Sluttsteg, EksportOgMalingSomFeilerBrukesIkke) {
    v.ffmpeg = feilendeVerktoy(v.temp + QStringLiteral("/.."));
    Jobb& j = v.jobb();
    j.program.KapFilnavn =
        kopi(Testmedier::hent().kapitler, QStringLiteral("Temp-VmtStr-x-temp-chapters1.txt"));
    KapittelKonvertering(j, v.temp + QStringLiteral("/lyd.m4a"));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Feil! feilende-verktoy feilet: status 2")));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Info: Bruker ikke metadataeksporten siden ffmpeg.exe feilet")));
    const QStringList meta = LesLinjerUtf8(j.MetaFilnavn);
    ASSERT_FALSE(meta.isEmpty());
    EXPECT_EQ(meta.first(), QStringLiteral(";FFMETADATA1"));
    EXPECT_FALSE(meta.contains(QStringLiteral("halv")));
    EXPECT_TRUE(meta.contains(QStringLiteral("title=Åpning")));

    // A measurement that reports values and then fails measured only a part.
    const QString maler = v.temp + QStringLiteral("/../avbrutt-maling");
    QFile f(maler);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\necho '[Parsed_replaygain_0 @ 0x1] track_gain = -4.51 dB' >&2\n"
        "echo '[Parsed_replaygain_0 @ 0x1] track_peak = 0.977203' >&2\necho 'Error: avbrutt' >&2\nexit 1\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    v.ffmpeg = maler;
    const ReplayGainVerdier rg = ReplayGainMaling(j, v.temp + QStringLiteral("/lyd.m4a"));
    EXPECT_FALSE(rg.funnet);
    EXPECT_TRUE(j.ReplayValg.isEmpty());
    EXPECT_TRUE(v.loggHar(QStringLiteral("Info: Lagrer uten Replay Gain siden målingen i ffmpeg.exe feilet, "
                                         "rapporten ligger i ") +
                          j.ReplayFilnavn))
        << v.logg.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(j.ReplayFilnavn));
}

TEST(Plass, AdvarselMedBeggeTall) {
    EXPECT_EQ(PlassAdvarsel(QStringLiteral("ut-katalogen"), QStringLiteral("/ut"), 10 * MB, 1481 * MB),
              QStringLiteral("Advarsel! Lite ledig plass i ut-katalogen /ut: 10 MB ledig, men nedlastingen "
                             "anslås til ca. 1481 MB"));
    EXPECT_TRUE(
        PlassAdvarsel(QStringLiteral("ut-katalogen"), QStringLiteral("/ut"), 2000 * MB, 1481 * MB).isEmpty());
    EXPECT_TRUE(
        PlassAdvarsel(QStringLiteral("ut-katalogen"), QStringLiteral("/ut"), -1, 1481 * MB).isEmpty());
    EXPECT_TRUE(PlassAdvarsel(QStringLiteral("ut-katalogen"), QStringLiteral("/ut"), 10 * MB, 0).isEmpty());

    // Against the real folder: an estimate beyond any disk warns.
    TestVisning v;
    AdvarOmPlass(v, v.ut, v.temp, qint64(1) << 60);
    EXPECT_TRUE(v.loggHar(QStringLiteral("Advarsel! Lite ledig plass i ut-katalogen ") + v.ut));
    EXPECT_TRUE(v.loggHar(QStringLiteral("Advarsel! Lite ledig plass i temp-katalogen ") + v.temp));
    v.logg.clear();
    AdvarOmPlass(v, v.ut, v.temp, 1000);
    EXPECT_TRUE(v.logg.isEmpty());
}

TEST(Utfall, StatusOgSisteFeillinje) {
    TestVisning v;
    Kommando k(QStringLiteral("/bin/sh"));
    k.valg(QStringLiteral("-c"))
        .sitert(QStringLiteral("echo 'a: første' >&2; echo 'b: No space left on device' >&2; "
                               "echo 'Conversion failed!' >&2; exit 3"));
    ProsessUtfall u = KjorMedVakt(v.jobb(), k);
    EXPECT_TRUE(u.startet);
    EXPECT_FALSE(u.lyktes());
    EXPECT_EQ(u.status, 3);
    EXPECT_EQ(u.sisteFeillinje, QStringLiteral("b: No space left on device"));
    EXPECT_EQ(u.grunn(), QStringLiteral("status 3: b: No space left on device"));
    EXPECT_TRUE(StegFeilet(u));

    // ffmpeg may end with status 0 after failing to write its output.
    Kommando null(QStringLiteral("/bin/sh"));
    null.valg(QStringLiteral("-c"))
        .sitert(QStringLiteral("echo 'Error writing trailer of x.mkv: No space left on device' >&2; echo "
                               "'[libx264] kb/s:29.43' >&2"));
    u = KjorMedVakt(v.jobb(), null);
    EXPECT_TRUE(u.lyktes());
    EXPECT_TRUE(StegFeilet(u));
    EXPECT_EQ(u.sisteFeillinje, QStringLiteral("Error writing trailer of x.mkv: No space left on device"));

    // Much output does not pile up: only the tail is kept.
    Kommando mye(QStringLiteral("/bin/sh"));
    mye.valg(QStringLiteral("-c")).sitert(QStringLiteral("yes linje | head -n 5000000 >&2; echo slutt >&2"));
    u = KjorMedVakt(v.jobb(), mye);
    EXPECT_TRUE(u.lyktes());
    EXPECT_FALSE(StegFeilet(u));
    EXPECT_EQ(u.sisteFeillinje, QStringLiteral("slutt"));

    // Written to a file, the last line is read from there.
    Kommando tilFil(QStringLiteral("/bin/sh"));
    tilFil.valg(QStringLiteral("-c")).sitert(QStringLiteral("echo 'Feil i fil' >&2; exit 1"));
    tilFil.feilFil = v.temp + QStringLiteral("/feil.txt");
    u = KjorMedVakt(v.jobb(), tilFil);
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.sisteFeillinje, QStringLiteral("Feil i fil"));

    u = KjorMedVakt(v.jobb(), Kommando(v.temp + QStringLiteral("/finnes-ikke")));
    EXPECT_FALSE(u.startet);
    EXPECT_FALSE(u.lyktes());
}

} // namespace
