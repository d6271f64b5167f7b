#include "web/Tekst.h"

namespace vmt {
// Placeholder bodies; the real helpers follow.
QString Win1252(const QByteArray& b) { return QString::fromLatin1(b); }
QByteArray TilWin1252(const QString& t) { return t.toLatin1(); }
} // namespace vmt
