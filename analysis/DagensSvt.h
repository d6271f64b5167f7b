#pragma once
// SVT Play as it serves programmes today: the video's identifier and the
// highlights (chapters) from the page's URQL_DATA script (or the identifier
// from the address's id= parameter), then the video API's document with its
// stream and subtitle references. A programme that has expired or is not
// yet broadcast ("smartStart": null, no video references) ends in a message.

#include "analysis/DagensProgram.h"

#include <QByteArray>
#include <QString>

namespace vmt {

class Vindu;

// detailsPageByPath.smartStart.videoSvtId from the URQL_DATA script, whose
// values hold the data as a JSON string (or as an object); else the
// address's id= parameter. Empty when none.
QString SvtVideoId(const QString& adresse, const QByteArray& side);

// For SVT Play, SVT Flow and Öppet arkiv addresses. gjelder stays false for
// a page with neither a video identifier nor today's URQL_DATA script that
// is no Öppet arkiv or SVT Flow page.
DagensProgram DagensSvt(Vindu& v, const QString& adresse, const QByteArray& side);

} // namespace vmt
