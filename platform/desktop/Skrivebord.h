#pragma once
// The desktop around the window: known folders, the file manager, the browser.

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
#include <functional>

namespace vmt::Skrivebord {

inline const QString FfmpegSide = QStringLiteral("https://ffmpeg.org/download.html");
inline const QString MkvToolNixSide = QStringLiteral("https://mkvtoolnix.download/downloads.html");

// The user's video folder (XDG videos directory), else the home folder.
QString videoMappe();
// The folder where installed programs live, for the program dialog's start.
QString programMappe();
// The platform's file name of a program named as on Windows ("ffmpeg.exe" -> "ffmpeg").
QString programfilnavn(const QString& windowsNavn);
// False on the offscreen and minimal platforms, where no one sees a dialog.
bool harSkjerm();
// Shows fil selected in the desktop's file manager (FileManager1 on D-Bus);
// when that is not available, opens its folder through apne.
void visFilIFilbehandler(const QString& fil, const std::function<void(const QUrl&)>& apne);

// Opens the address with the desktop's own program for it. False when it
// failed at once; vedFeil is called (on eier's thread) when the desktop's
// helper, started, ended saying that nothing took it.
bool apne(const QUrl& adresse, QObject* eier, const std::function<void()>& vedFeil);

} // namespace vmt::Skrivebord
