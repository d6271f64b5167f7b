// The TTML converter and its clock reader on any document.
#include "Felles.h"
#include "subtitles/TtmlTilVtt.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    const QByteArray vtt = TtmlTilVtt(b);
    fuzz::Krev(vtt.startsWith("\xEF\xBB\xBFWEBVTT\r\n"), "WebVTT uten hode");
    fuzz::Krev(TidFraKapittelTekst(b).isValid(), "ugyldig tid");
    return 0;
}
