// The replay-gain report reader and the measurement's progress reader on any text.
#include "Felles.h"
#include "download/Lydmeta.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const ReplayGainVerdier r = LesReplayGain(fuzz::Bytes(data, n));
    fuzz::Krev(!r.funnet || (!r.gain.isEmpty() && !r.peak.isEmpty()), "funnet uten verdier");
    for (const QString& v : {r.gain, r.peak})
        fuzz::Krev(!v.contains(u'\r') && !v.contains(u'\n'), "linjeskift i verdien");
    const double malt = MaltTid(fuzz::Bytes(data, n));
    fuzz::Krev(malt >= 0 && malt < 1e10, "målt tid utenfor rimelighet");
    return 0;
}
