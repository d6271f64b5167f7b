// The media playlist reader, the address rule and ffprobe's answer on any
// input: the rule lets only web addresses through, the length is a finite
// sum of positive parts, and the attribute reader never reads past the list.
#include "Felles.h"
#include "download/Kontroll.h"
#include "download/Medieliste.h"

#include <QUrl>

#include <cmath>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    const Medieliste m = LesMedieliste(b, QStringLiteral("https://cdn.localhost/a/b/video.m3u8"));
    fuzz::Krev(std::isfinite(m.sekunder) && m.sekunder >= 0, "lengden er ikke et tall");
    fuzz::Krev(m.lest || m.adresser.isEmpty(), "adresser uten spilleliste");
    for (const QString& a : m.adresser) {
        // The rule never lets anything but a web address through.
        if (AdresseFeil(a, true).isEmpty()) {
            const QString skjema = QUrl(a).scheme().toLower();
            fuzz::Krev(skjema == QLatin1String("http") || skjema == QLatin1String("https"),
                       "ikke en nettadresse");
        }
    }
    const QString t = QString::fromUtf8(b);
    const QString v = Attributt(t, QStringLiteral("URI"));
    fuzz::Krev(v.size() <= t.size(), "verdien er lengre enn listen");

    const Medieinnhold f = TolkFfprobe(b);
    for (const SporLengde& s : f.spor)
        fuzz::Krev(s.sekunder == -1 || (std::isfinite(s.sekunder) && s.sekunder >= 0), "sporlengde");
    fuzz::Krev(f.sekunder == -1 || (std::isfinite(f.sekunder) && f.sekunder >= 0), "fillengde");
    return 0;
}
