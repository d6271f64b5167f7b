#pragma once
// Qt's own texts (standard buttons such as "Ja"/"Nei", the file dialog, the
// fields' context menus) in Norwegian, as the rest of the window is.

#include <QString>

namespace vmt {

// Qt's Norwegian catalogues in the order tried: Bokmål, the older "no", and
// Nynorsk where the installed translations hold no Bokmål one.
inline constexpr const char* NorskeKataloger[] = {"qtbase_nb", "qtbase_no", "qtbase_nn"};

// Loads the first of NorskeKataloger found in mappe (by default Qt's
// translations folder) into the running application, whatever the system's
// language. Returns the catalogue's name, empty when none was found (Qt's
// texts then stay English).
QString LastNorskeOversettelser(const QString& mappe = QString());

} // namespace vmt
