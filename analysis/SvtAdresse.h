#pragma once
// SVT addresses (SVT Play, SVT Flow, Öppet arkiv) must carry "?type=embed" so
// that their page is that of the embedded player. The URL intake repairs them
// so; comparisons with the command-line argument apply the same repair.

#include <QString>

namespace vmt {

// True when one of the SVT web hosts followed by "/" stands in the address
// from its second character on.
bool ErSvtAdresse(const QString& adresse);
// The address with "?type=embed" appended when it is an SVT address without
// it (also after an existing query); any other address unchanged.
QString ReparertArgument(const QString& adresse);

} // namespace vmt
