#pragma once
// VGTV (now on its own TV host) and Aftenposten's web-TV: the asset document
// of their video platform, fetched over HTTPS.

#include "analysis/DagensProgram.h"

#include <QByteArray>
#include <QString>

namespace vmt {

struct Steg;

// The asset identifier: the segment after "/video/" in the address, else the
// page's data-videoid attribute. Empty when none.
QString VgVideoId(const QString& adresse, const QByteArray& side);

DagensProgram DagensVg(const Steg& s, const QString& adresse, const QByteArray& side);

} // namespace vmt
