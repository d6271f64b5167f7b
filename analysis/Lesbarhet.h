#pragma once
// Whether a fetched document that says it is JSON can be read as JSON. The
// stages cut their values from the text as before; this only tells a broken
// document from a missing right when a later step fails.

#include "analysis/Kjoring.h"

#include <QByteArray>
#include <QString>

namespace vmt {

// For a response (header lines, an empty line, the body) whose Content-Type
// names JSON or whose body begins with "{" or "[": the parser's reason when
// the body is not valid JSON. Empty otherwise.
QString JsonFeil(const QByteArray& medHoder);

// Notes the document in k.UlesbartDokument when it is unreadable JSON and
// no earlier document was.
void NoterUlesbart(Kjoring& k, const QString& adresse, const QByteArray& medHoder);

// "Feil! Kunne ikke lese dokumentet " + address and reason.
QString UlesbartMelding(const Kjoring& k);

} // namespace vmt
