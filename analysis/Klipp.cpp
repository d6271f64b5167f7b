#include "analysis/Klipp.h"
#include "web/Kutt.h"

#include "web/Tekst.h"

#include "web/Steg.h"
#include <stdexcept>

namespace vmt {

QByteArray TekstEtterEllerFraLengde(const QByteArray& tekst, const QByteArray& m) {
    // indexOf gives -1 for a missing marker: the cut then starts at n - 1.
    const qsizetype start = tekst.indexOf(m) + m.size();
    return start < 0 ? tekst : tekst.mid(start);
}

QByteArray TekstEtterSisteEllerFraLengde(const QByteArray& tekst, const QByteArray& m) {
    const qsizetype start = SisteForekomst(m, tekst) - 1 + m.size();
    return start < 0 ? tekst : tekst.mid(start);
}

QByteArray VerdiEtter(const QByteArray& tekst, const QByteArray& m) {
    return kutt::Foran(TekstEtterEllerFraLengde(tekst, m), "\"");
}

QByteArray SisteVerdiEtter(const QByteArray& tekst, const QByteArray& m) {
    return kutt::Foran(TekstEtterSisteEllerFraLengde(tekst, m), "\"");
}

QByteArray AsciiStore(const QByteArray& tekst) {
    QByteArray t = tekst;
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return t;
}

void DebugLagre(const Steg& s, const QByteArray& tekst, const QString& suffiks, const QString& melding) {
    const QString fil = s.tempFil(suffiks);
    s.logg(melding + fil);
    // A file that cannot be created ends the run like any error a stage does not handle.
    if (!SkrivLinjer(fil, tekst))
        throw std::runtime_error(QStringLiteral("Kan ikke opprette filen \"%1\".").arg(fil).toStdString());
}

} // namespace vmt
