#include "shell/vindu/Ikon.h"

// The resource lives in a static library; naming its initialiser keeps the
// linker from dropping it. Must be called outside any namespace.
static void lastIkonRessurs() {
    Q_INIT_RESOURCE(ikon);
}

namespace vmt {

QIcon programIkon() {
    static const bool lastet = (lastIkonRessurs(), true);
    (void)lastet;
    return QIcon::fromTheme(ProgramId, QIcon(QStringLiteral(":/ikon/no.vmt.Strimhent.svg")));
}

} // namespace vmt
