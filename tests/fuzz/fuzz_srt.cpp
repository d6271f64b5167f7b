// The subtitle page to SRT on any page: a time it cannot read is a
// conversion error, anything else gives three lines per paragraph.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "chapters/Tid.h"
#include "subtitles/UndertekstKilder.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    try {
        const QList<QByteArray> l = SrtFraUndertekstside(b);
        fuzz::Krev(l.size() % 3 == 0, "ufullstendig replikk");
    } catch (const Konverteringsfeil&) {
    }
    try {
        TidFraTekst(b);
    } catch (const Konverteringsfeil&) {
    }
    return 0;
}
