// The search documents as their readers take them: the first byte picks the
// reader (the programme API's, the web search's, radio's, SVT's), the rest
// is the document. Every hit kept has a clean title and an address on the
// service's own host.
#include "Felles.h"
#include "analysis/Sok.h"
#include "web/Endepunkter.h"

#include <QUrl>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    const QByteArray dok = fuzz::Bytes(data + 1, n - 1);
    bool (*const lesere[])(const QByteArray&, QList<Treff>&) = {LesVmtProgramSok, LesVmtWebSok,
                                                                LesVmtRadioSok, LesSvtSok};
    QList<Treff> treff;
    lesere[data[0] % 4](dok, treff);
    fuzz::Krev(treff.size() <= 2 * MaksTreffPerDokument, "for mange treff");
    const Endepunkter& e = endepunkter();
    for (const Treff& t : treff) {
        fuzz::Krev(!t.tittel.isEmpty() && t.tittel.size() <= 200, "tittel tom eller for lang");
        for (const QChar c : t.tittel)
            fuzz::Krev(c.category() != QChar::Other_Control, "kontrolltegn i tittelen");
        const QUrl url(t.adresse);
        const QString vert = url.host();
        fuzz::Krev(url.isValid() &&
                       (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")),
                   "adresse uten http(s)");
        fuzz::Krev(vert == QUrl(e.TvWeb).host() || vert == QStringLiteral("radio.") + e.Domene ||
                       vert == e.SvtPlay,
                   "adresse på en fremmed vert");
        fuzz::Krev(!t.adresse.contains(QLatin1Char('?')) && !t.adresse.contains(QLatin1Char('#')),
                   "adresse med spørring");
        for (const QString& ledd : url.path().split(QLatin1Char('/')))
            fuzz::Krev(ledd != QLatin1String(".") && ledd != QLatin1String(".."), "adresse med sti ut");
    }
    return 0;
}
