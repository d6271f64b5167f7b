#pragma once
// The broadcaster's programmes as its web player reads them today: the
// identifier from the address or the page's pageData script, then the
// programme API's manifest and metadata documents.

#include "analysis/DagensProgram.h"

#include <QByteArray>
#include <QString>

namespace vmt {

struct Steg;
class Forhandshenting;

// The programme identifier: a path segment of four capitals and eight digits,
// or "l_" + a UUID (a podcast episode); else initialState.selectedEpisodePrfId
// or initialState.program.prfId of the page's pageData script. Empty when none.
QString VmtIdentifikator(const QString& adresse, const QByteArray& side);

// Programme (TV or radio) or podcast episode; gjelder stays false when no
// identifier is found. With forhand the metadata comes in beside the manifest.
DagensProgram DagensVmt(const Steg& s, const QString& adresse, const QByteArray& side,
                        Forhandshenting* forhand = nullptr);

} // namespace vmt
