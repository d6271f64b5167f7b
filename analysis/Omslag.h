#pragma once
// Cover art: four sources, each read from the text its stage has at hand, each
// downloading the picture into a temporary file named in BildeFilnavn.

#include <QByteArray>

namespace vmt {

struct Kjoring;

// Downloads adresse into a new temporary cover file and names it in
// BildeFilnavn; kilde (1 to 4) is named in the debug line.
void OmslagNedlasting(const Kjoring& k, const QByteArray& adresse, int kilde);

// Source 1: the podcast page's og:image, else its thumbnailUrl.
void OmslagKilde1(const Kjoring& k);
// Source 2: the last imageUrl of the programme document, else its last
// "},{"url":"" entry.
void OmslagKilde2(const Kjoring& k);
// The address source 2 asks for; empty when the document names none.
QByteArray OmslagAdresse2(const QByteArray& programDokument);
// Source 3: the srcset candidate written before " 960w" in the page; only
// when no cover is named yet.
void OmslagKilde3(const Kjoring& k);
// Source 4: the 960-pixel image of the playback document; only when no cover
// is named yet.
void OmslagKilde4(const Kjoring& k);

} // namespace vmt
