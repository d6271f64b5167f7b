#include "analysis/Omslag.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

namespace vmt {

void OmslagNedlasting(const Kjoring& k, const QByteArray& adresse, int kilde) {
    k.program.BildeFilnavn = k.tempFil(QStringLiteral("temp-cover.jpg"));
    // An empty address would only fail; the name is set either way and the
    // missing file is simply not embedded.
    if (!adresse.isEmpty())
        HentSide(k.rapport, Win1252(adresse), k.program.adresse, false, k.program.BildeFilnavn);
    if (k.valg(Valg::Debug)) {
        k.logg(QStringLiteral("Debug: Cover art ") + Win1252(adresse));
        k.logg(QStringLiteral("Debug: Lagrer cover art %1 til ").arg(kilde) + k.program.BildeFilnavn);
    }
}

// An address cut after a marker that is not there is whatever text stands
// at that place (the response headers, say), never a picture: it stays empty
// and is not requested.
void OmslagKilde1(const Kjoring& k) {
    const char* ogImage = "property=\"og:image\" content=\"";
    const char* miniatyr = "<meta itemProp=\"thumbnailUrl\" content=\"";
    const QByteArray adresse = k.SideTekst.contains(ogImage)    ? VerdiEtter(k.SideTekst, ogImage)
                               : k.SideTekst.contains(miniatyr) ? VerdiEtter(k.SideTekst, miniatyr)
                                                                : QByteArray();
    OmslagNedlasting(k, adresse, 1);
}

QByteArray OmslagAdresse2(const QByteArray& d) {
    return d.contains("\"imageUrl\":\"") ? SisteVerdiEtter(d, "\"imageUrl\":\"")
           : d.contains("},{\"url\":\"") ? SisteVerdiEtter(d, "},{\"url\":\"")
                                         : QByteArray();
}

void OmslagKilde2(const Kjoring& k) {
    OmslagNedlasting(k, OmslagAdresse2(k.ProgramDokument), 2);
}

void OmslagKilde3(const Kjoring& k) {
    if (!k.program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.SideTekst.indexOf(" 960w");
    if (p < 0) return;
    const QByteArray foran = k.SideTekst.left(p);
    const int http = SisteForekomst(QByteArray("http"), foran);
    OmslagNedlasting(k, http > 0 ? foran.mid(http - 1) : QByteArray(), 3);
}

void OmslagKilde4(const Kjoring& k) {
    if (!k.program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.AvspillingDokument.indexOf("\"pixelWidth\":960");
    if (p < 0) return;
    const QByteArray foran = k.AvspillingDokument.left(p + 1);
    OmslagNedlasting(k, foran.contains("{\"url\":\"") ? SisteVerdiEtter(foran, "{\"url\":\"") : QByteArray(),
                     4);
}

} // namespace vmt
