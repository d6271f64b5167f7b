// The duration step and the time parsers on any text.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "chapters/Tid.h"
#include "chapters/Varighet.h"

#include <cstring>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    try {
        const qint64 ms = MillisFraVarighet(b);
        fuzz::Krev(ms >= 0, "negativ varighet");
        fuzz::Krev(TidFraVarighet(b).isValid(), "ugyldig tid");
    } catch (const Konverteringsfeil&) {
    }
    try {
        fuzz::Krev(TidFraTekst(b).isValid(), "ugyldig tid");
    } catch (const Konverteringsfeil&) {
    }
    // A clock text reads back from its own writing, hours past a day included.
    if (const auto ms = MillisFraKlokke(b))
        fuzz::Krev(MillisFraKlokke(KlokkeTekst(*ms)) == ms, "klokketekst");
    LesHeltall(b);
    if (n >= 9) {
        qint64 verdi;
        std::memcpy(&verdi, data, sizeof verdi);
        NullFyll(verdi, data[8] % 40);
    }

    fuzz::Lesemiljo& m = fuzz::Miljo();
    Kjoring k = m.kjoring();
    k.SideTekst = b;
    try {
        VarighetSteg(m, m.oppsett.pa(Valg::Debug), k.SideTekst);
    } catch (const Konverteringsfeil&) {
    }
    m.logg.clear();
    return 0;
}
