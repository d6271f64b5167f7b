#pragma once
// The chapter step: six sources in order, written as the chapter file.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace vmt {

class Vindu;
struct Kjoring;

void KapittelSteg(Vindu& v, Kjoring& k);

// A chapter list read from a document by other means: start times as
// "hh:mm:ss.zzz", titles as text. Becomes the chapter file of source kilde
// when no chapter file is named yet and the list is not empty.
void LagreKapittelliste(Vindu& v, Kjoring& k, const QList<QPair<QByteArray, QString>>& kapitler, int kilde);

} // namespace vmt
