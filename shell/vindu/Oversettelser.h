#pragma once
// Qt's own texts (standard buttons such as "Ja"/"Nei", the file dialog, the
// fields' context menus) in Norwegian, as the rest of the window is.

#include <QString>

namespace vmt {

// Qt's Bokmål catalogues in the order tried: Bokmål, the older "no", where
// the installed translations hold one; else the program's own.
inline constexpr const char* NorskeKataloger[] = {"qtbase_nb", "qtbase_no"};
// The program's own Bokmål catalogue of Qt's texts, in its resources.
inline constexpr const char* EgenKatalog = ":/oversettelser/qtbase_nb.qm";

// Loads the first of NorskeKataloger found in mappe (by default Qt's
// translations folder), else EgenKatalog, into the running application,
// whatever the system's language. Never Nynorsk: the window is Bokmål.
// Returns the catalogue's name or path, empty when none could be loaded
// (Qt's texts then stay English).
QString LastNorskeOversettelser(const QString& mappe = QString());

} // namespace vmt
