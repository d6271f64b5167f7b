// DekodHtml and FjernUlovligeTegn on any text, read both as a web document
// (Windows-1252) and as UTF-8.
#include "Felles.h"
#include "web/Tekst.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    for (const QString& inn : {Win1252(b), QString::fromUtf8(b)}) {
        const QString ut = DekodHtml(inn);
        fuzz::Krev(fuzz::HeleSurrogatpar(ut), "DekodHtml gir et halvt surrogatpar");
        const QString ren = FjernUlovligeTegn(ut);
        for (const QChar c : ren)
            fuzz::Krev(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F) && c != u'/' &&
                           c != u'\\' && c != u'?' && c != u'*' && c != u':',
                       "FjernUlovligeTegn lot et ulovlig tegn stå");
    }
    return 0;
}
