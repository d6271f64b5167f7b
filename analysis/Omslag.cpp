#include "analysis/Omslag.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "shell/Vindu.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

namespace vmt {

void OmslagNedlasting(Vindu& v, const QByteArray& adresse, int kilde) {
    Tilstand& t = v.tilstand();
    t.program.BildeFilnavn = TempFilnavn(v, QStringLiteral("temp-cover.jpg"));
    // An empty address would only fail; the name is set either way and the
    // missing file is simply not embedded.
    if (!adresse.isEmpty())
        HentSide(v, Win1252(adresse), v.tilstand().program.adresse, false, t.program.BildeFilnavn);
    if (v.valg(Valg::Debug)) {
        v.LoggLinje(QStringLiteral("Debug: Cover art ") + Win1252(adresse));
        v.LoggLinje(QStringLiteral("Debug: Lagrer cover art %1 til ").arg(kilde) + t.program.BildeFilnavn);
    }
}

// An address cut after a marker that is not there is whatever text stands
// at that place (the response headers, say), never a picture: it stays empty
// and is not requested.
void OmslagKilde1(Vindu& v, const Kjoring& k) {
    const char* ogImage = "property=\"og:image\" content=\"";
    const char* miniatyr = "<meta itemProp=\"thumbnailUrl\" content=\"";
    const QByteArray adresse = k.SideTekst.contains(ogImage)    ? VerdiEtter(k.SideTekst, ogImage)
                               : k.SideTekst.contains(miniatyr) ? VerdiEtter(k.SideTekst, miniatyr)
                                                                : QByteArray();
    OmslagNedlasting(v, adresse, 1);
}

QByteArray OmslagAdresse2(const QByteArray& d) {
    return d.contains("\"imageUrl\":\"") ? SisteVerdiEtter(d, "\"imageUrl\":\"")
           : d.contains("},{\"url\":\"") ? SisteVerdiEtter(d, "},{\"url\":\"")
                                         : QByteArray();
}

void OmslagKilde2(Vindu& v, const Kjoring& k) {
    OmslagNedlasting(v, OmslagAdresse2(k.ProgramDokument), 2);
}

void OmslagKilde3(Vindu& v, const Kjoring& k) {
    if (!v.tilstand().program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.SideTekst.indexOf(" 960w");
    if (p < 0) return;
    const QByteArray foran = k.SideTekst.left(p);
    const int http = SisteForekomst(QByteArray("http"), foran);
    OmslagNedlasting(v, http > 0 ? foran.mid(http - 1) : QByteArray(), 3);
}

void OmslagKilde4(Vindu& v, const Kjoring& k) {
    if (!v.tilstand().program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.AvspillingDokument.indexOf("\"pixelWidth\":960");
    if (p < 0) return;
    const QByteArray foran = k.AvspillingDokument.left(p + 1);
    OmslagNedlasting(v, foran.contains("{\"url\":\"") ? SisteVerdiEtter(foran, "{\"url\":\"") : QByteArray(),
                     4);
}

} // namespace vmt
