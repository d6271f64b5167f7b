// The built program asked for help or its version: it prints to stdout and
// ends with status 0 without a window, so it needs no display.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Utfall {
    int status = -1;
    QString ut, feil;
};

// Runs the program where no window could open: no display, and the X11
// platform asked for, which ends the program at once if it tries.
Utfall kjor(const QStringList& argumenter, const QString& utfil = QString()) {
    QProcessEnvironment miljo = QProcessEnvironment::systemEnvironment();
    miljo.remove(QStringLiteral("DISPLAY"));
    miljo.remove(QStringLiteral("WAYLAND_DISPLAY"));
    miljo.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess p;
    p.setProcessEnvironment(miljo);
    if (!utfil.isEmpty()) p.setStandardOutputFile(utfil);
    p.start(QStringLiteral(PROGRAMFIL), argumenter);
    Utfall u;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return u;
    }
    u.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.ut = QString::fromUtf8(p.readAllStandardOutput());
    u.feil = QString::fromUtf8(p.readAllStandardError());
    return u;
}

} // namespace

TEST(Hjelp, SkriverTilStdoutOgAvsluttesUtenVindu) {
    struct T {
        const char* argument;
        const char* bit; // a piece the output must hold
    };
    for (const T& t : {T{"--help", "Bruk: vmt-strimhent [ADRESSE [TITTEL]]"}, T{"-h", "--version"},
                       T{"--help", "avslutter med status 0 når filen ble laget"},
                       T{"--version", "vmt-strimhent " VMT_VERSJON "\n"}}) {
        const Utfall u = kjor({QString::fromUtf8(t.argument)});
        EXPECT_EQ(u.status, 0) << t.argument << ": " << u.feil.toStdString();
        EXPECT_TRUE(u.ut.contains(QString::fromUtf8(t.bit))) << t.argument << ": " << u.ut.toStdString();
        EXPECT_TRUE(u.feil.isEmpty()) << t.argument << ": " << u.feil.toStdString();
    }
}

TEST(Hjelp, VersjonenErBareEnLinje) {
    EXPECT_EQ(kjor({QStringLiteral("--version")}).ut, QStringLiteral("vmt-strimhent " VMT_VERSJON "\n"));
}

// Output that cannot be written is no success.
TEST(Hjelp, FullDiskGirStatus1) {
    for (const char* argument : {"--help", "--version"})
        EXPECT_EQ(kjor({QString::fromUtf8(argument)}, QStringLiteral("/dev/full")).status, 1) << argument;
}
