// The six chapter sources on any page and programme document (the input
// serves as both). A time they cannot read is a conversion error.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "chapters/Kapitler.h"
#include "chapters/Tid.h"

#include <QFile>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    TestVindu& v = fuzz::Vindu();
    Kjoring k;
    k.SideTekst = fuzz::Bytes(data, n);
    k.ProgramDokument = k.SideTekst;
    v.tilstand().program.KapFilnavn.clear();
    try {
        v.tilstand().program.KapFilnavn = KapittelSteg(StegFra(v), k.SideTekst, k.ProgramDokument, k.Tittel);
    } catch (const Konverteringsfeil&) {
    }
    // One chapter file per input would fill the folder.
    if (!v.tilstand().program.KapFilnavn.isEmpty()) QFile::remove(v.tilstand().program.KapFilnavn);
    v.logg.clear();
    return 0;
}
