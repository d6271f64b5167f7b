#pragma once
// The program's name on the desktop: the launcher's and metainfo's id, and
// the icon the window shows.

#include <QIcon>
#include <QString>

namespace vmt {

// The desktop id: the launcher is ProgramId + ".desktop", the icon theme name ProgramId.
inline const QString ProgramId = QStringLiteral("no.vmt.Strimhent");

// The installed theme icon, else the copy built into the program.
QIcon programIkon();

} // namespace vmt
