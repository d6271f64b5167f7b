// The finished file's own header reader on any bytes: a Matroska file that
// is cut, bent or no Matroska file at all must give "not read" or sound
// values, never a crash or an endless walk.
#include "Felles.h"
#include "download/Kontroll.h"

#include <QFile>
#include <QTemporaryFile>

#include <cmath>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    static QTemporaryFile fil;
    static const bool apen = fil.open();
    if (!apen) return 0;
    fil.resize(0);
    fil.seek(0);
    fil.write(reinterpret_cast<const char*>(data), qint64(n));
    fil.flush();
    const Medieinnhold m = LesMatroska(fil.fileName());
    if (m.lest) {
        fuzz::Krev(m.sekunder >= 0 && std::isfinite(m.sekunder), "lengden er ingen lengde");
        for (const SporLengde& s : m.spor)
            fuzz::Krev(!std::isnan(s.sekunder), "sporlengden er NaN");
    }
    return 0;
}
