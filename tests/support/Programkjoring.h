#pragma once
// Outside programs the tests run: the tools that make and read media, and
// the built program itself where no window could open.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vmt {

// A tool run to its end: true when it ended normally with status 0; what it
// wrote is shown as a warning when it did not.
inline bool KjorVerktoy(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) return false;
    if (p.exitCode() != 0) qWarning("%s: %s", qPrintable(program), p.readAll().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Programutfall {
    int status = -1; // -1 when it crashed or did not end in time
    QString ut, feil;
};

// The program run where no window could open: no display, and the X11
// platform asked for, which ends the program at once if it tries. miljo
// adds to the environment; utfil, when given, takes standard output.
inline Programutfall KjorUtenSkjerm(const QString& program, const QStringList& argumenter, int ms,
                                    const QProcessEnvironment& miljo = QProcessEnvironment(),
                                    const QString& utfil = QString()) {
    QProcessEnvironment alt = QProcessEnvironment::systemEnvironment();
    alt.remove(QStringLiteral("DISPLAY"));
    alt.remove(QStringLiteral("WAYLAND_DISPLAY"));
    alt.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    alt.insert(miljo);
    QProcess p;
    p.setProcessEnvironment(alt);
    if (!utfil.isEmpty()) p.setStandardOutputFile(utfil);
    p.start(program, argumenter);
    Programutfall u;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return u;
    }
    u.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.ut = QString::fromUtf8(p.readAllStandardOutput());
    u.feil = QString::fromUtf8(p.readAllStandardError());
    return u;
}

} // namespace vmt
