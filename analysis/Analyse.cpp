#include "analysis/Analyse.h"

#include "shell/Vindu.h"

namespace vmt {

void LabeledEditUrlChange(Vindu& v) {
    if (v.url().isEmpty() || !v.urlAktiv()) return;
    v.LoggLinje(QStringLiteral("Analyse startet: ") + v.url());
}

} // namespace vmt
