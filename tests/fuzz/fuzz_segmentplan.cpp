// The segment reader of "Rask nedlasting" on any input: a plan either has a
// reason or pieces, every piece's address passes the address rule, its
// byte range is sane, an encrypted piece has a 16-byte IV and a key that
// exists, and an init segment it names comes before it.
#include "Felles.h"
#include "download/Medieliste.h"
#include "download/Segmenthenting.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    for (const bool http : {false, true}) {
        const Segmentplan p =
            LesSegmentplan(b, QStringLiteral("https://cdn.localhost/a/b/video.m3u8"), http, 1);
        fuzz::Krev(p.feil.isEmpty() || p.deler.isEmpty(), "feil med deler");
        if (!p.feil.isEmpty()) continue;
        fuzz::Krev(p.segmenter > 0, "plan uten segmenter");
        for (int i = 0; i < p.deler.size(); ++i) {
            const Segmentdel& d = p.deler[i];
            fuzz::Krev(AdresseFeil(d.adresse, http).isEmpty(), "adresse som ikke er tillatt");
            fuzz::Krev(d.lengde == -1 || (d.lengde > 0 && d.fra >= 0), "byteområde");
            fuzz::Krev(d.nokkel < 0 || (d.nokkel < p.nokler.size() && d.iv.size() == 16), "nøkkel");
            fuzz::Krev(d.map < i && (d.map < 0 || p.deler[d.map].init), "init-segment");
            fuzz::Krev(!d.fil.contains(QLatin1Char('/')) && !d.fil.isEmpty(), "filnavn");
        }
        for (const QString& k : p.nokler)
            fuzz::Krev(AdresseFeil(k, http).isEmpty(), "nøkkeladresse som ikke er tillatt");
    }
    return 0;
}
