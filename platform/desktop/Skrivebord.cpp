/*
 * Connects the window to the desktop. It resolves known folders and program file names, reveals a
 * file in the file manager over the session D-Bus (falling back to opening its folder), and opens
 * addresses. On Unix other than macOS it opens them through xdg-open so that failure is reported,
 * and elsewhere through QDesktopServices.
 */
#include "platform/desktop/Skrivebord.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace vmt::Skrivebord {

QString videoMappe() {
    const QString mappe = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return mappe.isEmpty() ? QDir::homePath() : mappe;
}

QString programMappe() {
    // A set ProgramFiles(x86) variable wins; without it the folder is /usr/bin.
    const QString windows = qEnvironmentVariable("ProgramFiles(x86)");
    return windows.isEmpty() ? QStringLiteral("/usr/bin") : windows;
}

QString programfilnavn(const QString& windowsNavn) {
#ifdef Q_OS_WIN
    return windowsNavn;
#else
    QString navn = windowsNavn;
    // For example, "ffmpeg.EXE" loses its last four characters and becomes "ffmpeg"; a name
    // without the ending stays as it is.
    if (navn.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) navn.chop(4);
    return navn;
#endif
}

bool harSkjerm() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

void visFilIFilbehandler(const QString& fil, const std::function<void(const QUrl&)>& apne) {
    const QUrl mappe = QUrl::fromLocalFile(QFileInfo(fil).absolutePath());
    QDBusConnection buss = QDBusConnection::sessionBus();
    if (buss.isConnected()) {
        QDBusMessage melding = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // The arguments are a list holding the file's URL, followed by an empty second string.
        melding << QStringList{QUrl::fromLocalFile(fil).toString()} << QString();
        // Asynchronous, so a slow or missing file manager never holds the window.
        auto* vakt = new QDBusPendingCallWatcher(buss.asyncCall(melding, 5000));
        // If the call fails, whether there is no file manager or the 5000 ms timeout passes, the
        // folder is opened instead. The watcher deletes itself in either case.
        QObject::connect(vakt, &QDBusPendingCallWatcher::finished, [vakt, mappe, apne] {
            if (vakt->isError()) apne(mappe);
            vakt->deleteLater();
        });
        return;
    }
    apne(mappe);
}

bool apne(const QUrl& adresse, QObject* eier, const std::function<void()>& vedFeil) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open says by its status whether anything took the address, which
    // the desktop services leave unsaid once the helper has started.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        // Parented to eier, so the process object goes with it if it never ends.
        auto* p = new QProcess(eier);
        p->setProgram(xdgOpen);
        p->setArguments(
            {adresse.isLocalFile() ? adresse.toLocalFile() : adresse.toString(QUrl::FullyEncoded)});
        p->setStandardInputFile(QProcess::nullDevice());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(p, &QProcess::finished, p, [p, vedFeil](int kode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || kode != 0) vedFeil();
            p->deleteLater();
        });
        // Only FailedToStart is handled here, because then finished is never emitted. Other errors
        // are left to the finished handler.
        QObject::connect(p, &QProcess::errorOccurred, p, [p, vedFeil](QProcess::ProcessError feil) {
            if (feil != QProcess::FailedToStart) return;
            vedFeil();
            p->deleteLater();
        });
        p->start();
        // True only means the helper was started; its failure arrives later through vedFeil.
        return true;
    }
#endif
    Q_UNUSED(eier);
    return QDesktopServices::openUrl(adresse);
}

} // namespace vmt::Skrivebord
