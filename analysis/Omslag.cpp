#include "analysis/Omslag.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "shell/Vindu.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <algorithm>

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

void OmslagKilde1(Vindu& v, const Kjoring& k) {
    const char* ogImage = "property=\"og:image\" content=\"";
    const QByteArray adresse = k.SideTekst.contains(ogImage)
                                   ? VerdiEtter(k.SideTekst, ogImage)
                                   : VerdiEtter(k.SideTekst, "<meta itemProp=\"thumbnailUrl\" content=\"");
    OmslagNedlasting(v, adresse, 1);
}

void OmslagKilde2(Vindu& v, const Kjoring& k) {
    const QByteArray& d = k.ProgramDokument;
    const QByteArray adresse = d.contains("\"imageUrl\":\"") ? SisteVerdiEtter(d, "\"imageUrl\":\"")
                                                             : SisteVerdiEtter(d, "},{\"url\":\"");
    OmslagNedlasting(v, adresse, 2);
}

void OmslagKilde3(Vindu& v, const Kjoring& k) {
    if (!v.tilstand().program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.SideTekst.indexOf(" 960w");
    if (p < 0) return;
    const QByteArray foran = k.SideTekst.left(p);
    const int http = SisteForekomst(QByteArray("http"), foran);
    OmslagNedlasting(v, foran.mid(std::max(http - 1, 0)), 3);
}

void OmslagKilde4(Vindu& v, const Kjoring& k) {
    if (!v.tilstand().program.BildeFilnavn.isEmpty()) return;
    const qsizetype p = k.AvspillingDokument.indexOf("\"pixelWidth\":960");
    if (p < 0) return;
    OmslagNedlasting(v, SisteVerdiEtter(k.AvspillingDokument.left(p + 1), "{\"url\":\""), 4);
}

} // namespace vmt
