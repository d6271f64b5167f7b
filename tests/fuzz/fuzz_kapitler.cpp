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
    fuzz::Lesemiljo& m = fuzz::Miljo();
    Kjoring k = m.kjoring();
    k.SideTekst = fuzz::Bytes(data, n);
    k.ProgramDokument = k.SideTekst;
    m.program.KapFilnavn.clear();
    try {
        m.program.KapFilnavn = KapittelSteg(m.steg(), k.SideTekst, k.ProgramDokument, k.Tittel);
    } catch (const Konverteringsfeil&) {
    }
    // Held to a length taken from the input: what stays lies inside it.
    if (!m.program.KapFilnavn.isEmpty()) {
        const qint64 sekunder = n > 0 ? qint64(data[0]) * 60 : 0;
        try {
            AvgrensKapitler(m.steg(), m.program.KapFilnavn, sekunder);
        } catch (const Konverteringsfeil&) {
        }
        QStringList utelatt;
        const QString& fil = m.program.KapFilnavn;
        QStringList linjer = QString::fromUtf8(fil.isEmpty() ? QByteArray() : LesFil(fil).mid(3))
                                 .split(QStringLiteral("\r\n"));
        if (!linjer.isEmpty() && linjer.last().isEmpty()) linjer.removeLast();
        KapitlerInnenfor(linjer, sekunder * 1000, utelatt);
        fuzz::Krev(utelatt.isEmpty() || sekunder == 0, "kapittel utenfor etter avgrensing");
    }
    // One chapter file per input would fill the folder.
    if (!m.program.KapFilnavn.isEmpty()) QFile::remove(m.program.KapFilnavn);
    m.logg.clear();
    return 0;
}
