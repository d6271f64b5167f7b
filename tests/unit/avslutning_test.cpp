// The built program as a script runs it: ended by a termination signal in the
// middle of a download, and a command-line run whose analysis fails on a
// platform without a display.

#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace vmt;

namespace {

// The ids of the running processes whose parent is forelder.
QList<qint64> barn(qint64 forelder) {
    QList<qint64> ut;
    for (const QString& navn : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = navn.toLongLong(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read after ")".
        const QByteArray s = stat.readAll();
        const QList<QByteArray> felt = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (felt.size() > 1 && felt[1].toLongLong() == forelder && felt[0] != "Z") ut << pid;
    }
    return ut;
}

bool lever(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = stat.readAll();
    return s.mid(s.lastIndexOf(')') + 2, 1) != "Z";
}

// True once none of the processes lives, waiting up to five seconds.
bool alleBorte(const QList<qint64>& pider) {
    QElapsedTimer tid;
    tid.start();
    for (;;) {
        bool borte = true;
        for (const qint64 pid : pider)
            borte = borte && !lever(pid);
        if (borte) return true;
        if (tid.elapsed() >= 5000) return false;
        QThread::msleep(50);
    }
}

class Avslutning : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Testmedier::hent().klar);
        tjener = std::make_unique<FalskTjener>(QStringList{QStringLiteral(KILDEMAPPE "/tests/fake/demo"),
                                                           Testmedier::hent().verden,
                                                           QStringLiteral(KILDEMAPPE "/tests/fake/signal")});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
        ut = rot.path() + QStringLiteral("/ut");
        temp = rot.path() + QStringLiteral("/temp");
        QDir().mkpath(ut);
        QDir().mkpath(temp);
        QDir().mkpath(rot.path() + QStringLiteral("/config"));
        QFile ini(rot.path() + QStringLiteral("/config/VMT-strimhent.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Sti]\nUt=%1\nTemp=%2\nffmpeg.exe=%3\n[Valg]\n")
                      .arg(ut, temp, QStringLiteral("/usr/bin/ffmpeg"))
                      .toUtf8());
        ini.close();

        program.setProgram(QStringLiteral(PROGRAMFIL));
        QProcessEnvironment miljo = QProcessEnvironment::systemEnvironment();
        miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), rot.path() + QStringLiteral("/config"));
        miljo.insert(QStringLiteral("XDG_RUNTIME_DIR"), rot.path());
        miljo.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(miljo);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
    QStringList filer(const QString& mappe, const QString& monster) const {
        return QDir(mappe).entryList({monster}, QDir::Files);
    }
    // Starts the program on the demo programme and waits (up to 30 s) for
    // its ffmpeg; the ffmpeg processes, none when the program ended first.
    QList<qint64> startTilFfmpeg() {
        program.setArguments(
            {tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/DEMO10002024")});
        program.start();
        if (!program.waitForStarted()) return {};
        QElapsedTimer tid;
        tid.start();
        QList<qint64> ffmpeg;
        while (tid.elapsed() < 30000 && ffmpeg.isEmpty() && program.state() == QProcess::Running) {
            QThread::msleep(100);
            ffmpeg = barn(program.processId());
        }
        return ffmpeg;
    }
    QString loggtekst() const {
        const QStringList logger = filer(temp, QStringLiteral("Logg-*.txt"));
        if (logger.isEmpty()) return QString();
        QFile f(temp + QLatin1Char('/') + logger.first());
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    TestVisning app; // the application object the server launcher needs
    std::unique_ptr<FalskTjener> tjener;
    QTemporaryDir rot;
    QString ut, temp;
    QProcess program;
};

TEST_F(Avslutning, SigtermUnderNedlastingStopperFfmpegOgBeholderNedlastingen) {
    program.setArguments(
        {tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/DEMO10002024")});
    program.start();
    ASSERT_TRUE(program.waitForStarted());

    // Waits until ffmpeg writes the temporary download.
    QElapsedTimer tid;
    tid.start();
    QList<qint64> ffmpeg;
    while (tid.elapsed() < 30000 &&
           (ffmpeg.isEmpty() || filer(temp, QStringLiteral("*temp-video.mkv")).isEmpty())) {
        QThread::msleep(100);
        ffmpeg = barn(program.processId());
        ASSERT_EQ(program.state(), QProcess::Running);
    }
    ASSERT_FALSE(ffmpeg.isEmpty());
    ASSERT_FALSE(filer(temp, QStringLiteral("*temp-video.mkv")).isEmpty());

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    for (const qint64 pid : ffmpeg)
        EXPECT_FALSE(lever(pid)) << "ffmpeg " << pid << " lever fortsatt";
    const QStringList video = filer(temp, QStringLiteral("*temp-video.mkv"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_GT(QFileInfo(temp + QLatin1Char('/') + video[0]).size(), 0);
    EXPECT_TRUE(filer(ut, QStringLiteral("*")).isEmpty());
    const QString logg = loggtekst();
    EXPECT_TRUE(logg.contains(QStringLiteral("Feil! Avbrutt av signalet SIGTERM, avslutter.")))
        << logg.toStdString();
    EXPECT_TRUE(logg.contains(QStringLiteral("Info: Beholder de midlertidige filene: ") + temp +
                              QLatin1Char('/') + video[0]));
}

// A second signal while the first is being handled ends the program at once,
// with status 1, and its child with it.
TEST_F(Avslutning, AndreSignalAvslutterStraks) {
    const QList<qint64> ffmpeg = startTilFfmpeg();
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_FALSE(ffmpeg.isEmpty());
    ::kill(pid_t(program.processId()), SIGINT);
    ::kill(pid_t(program.processId()), SIGHUP);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(alleBorte(ffmpeg));
    EXPECT_TRUE(filer(ut, QStringLiteral("*")).isEmpty());
}

// Killed hard, the program takes its child with it.
TEST_F(Avslutning, SigkillTarMedSegFfmpeg) {
    const QList<qint64> ffmpeg = startTilFfmpeg();
    ASSERT_FALSE(ffmpeg.isEmpty());
    program.kill();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_TRUE(alleBorte(ffmpeg));
}

// Without a display, a command-line run whose page cannot be fetched ends by
// itself with status 1 and leaves its log. Settings that cannot be saved
// (their folder cannot exist here) are saved first, so the log and standard
// error both say so.
TEST_F(Avslutning, MislyktAnalyseUtenSkjermEnderMedStatus1) {
    QProcessEnvironment miljo = program.processEnvironment();
    miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/dev/null/ingen-mappe"));
    // No settings file: the temporary folder is the program's own in $TMPDIR.
    const QString system = rot.path() + QStringLiteral("/system-tmp");
    QDir().mkpath(system);
    miljo.insert(QStringLiteral("TMPDIR"), system);
    temp = system + QStringLiteral("/vmt-strimhent");
    program.setProcessEnvironment(miljo);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setArguments(
        {tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/FINNES-IKKE")});
    program.start();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString logg = loggtekst();
    EXPECT_TRUE(logg.contains(QStringLiteral("Feil! Greide ikke å laste ned siden."))) << logg.toStdString();
    const QString feil = QStringLiteral("Feil! Greide ikke å lagre oppsettet til /dev/null/ingen-mappe");
    EXPECT_TRUE(logg.contains(feil)) << logg.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains(feil));
}

} // namespace
