// The six chapter sources on any page and programme document (the input
// serves as both). A time they cannot read is a conversion error.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "chapters/Kapitler.h"
#include "chapters/Tid.h"
#include "web/Tekst.h"

#include <QFile>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    TestVisning& v = fuzz::Vindu();
    Kjoring k;
    k.SideTekst = fuzz::Bytes(data, n);
    k.ProgramDokument = k.SideTekst;
    v.program().KapFilnavn.clear();
    try {
        v.program().KapFilnavn = KapittelSteg(StegFra(v), k.SideTekst, k.ProgramDokument, k.Tittel);
    } catch (const Konverteringsfeil&) {
    }
    // Held to a length taken from the input: what stays lies inside it.
    if (!v.program().KapFilnavn.isEmpty()) {
        const qint64 sekunder = n > 0 ? qint64(data[0]) * 60 : 0;
        try {
            AvgrensKapitler(StegFra(v), v.program().KapFilnavn, sekunder);
        } catch (const Konverteringsfeil&) {
        }
        QStringList utelatt;
        const QString& fil = v.program().KapFilnavn;
        QStringList linjer = QString::fromUtf8(fil.isEmpty() ? QByteArray() : LesFil(fil).mid(3))
                                 .split(QStringLiteral("\r\n"));
        if (!linjer.isEmpty() && linjer.last().isEmpty()) linjer.removeLast();
        KapitlerInnenfor(linjer, sekunder * 1000, utelatt);
        fuzz::Krev(utelatt.isEmpty() || sekunder == 0, "kapittel utenfor etter avgrensing");
    }
    // One chapter file per input would fill the folder.
    if (!v.program().KapFilnavn.isEmpty()) QFile::remove(v.program().KapFilnavn);
    v.logg.clear();
    return 0;
}
