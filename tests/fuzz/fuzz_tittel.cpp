// The title step on any page, with the options and the extra title text
// chosen by the first byte and the text after the first NUL.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "analysis/Tittel.h"
#include "web/Tekst.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    TestVisning& v = fuzz::Vindu();
    v.settValg(Valg::FjernKanal, data[0] & 1);
    v.settValg(Valg::LeggtilEpisode, data[0] & 2);
    v.settValg(Valg::RaskHtmlSjekk, data[0] & 4);
    const QByteArray b = fuzz::Bytes(data + 1, n - 1);
    const qsizetype nul = b.indexOf('\0');
    Kjoring k;
    k.SideTekst = nul < 0 ? b : b.left(nul);
    const QString ekstra = nul < 0 ? QString() : QString::fromUtf8(b.mid(nul + 1));
    v.args = QStringList{QString(), ekstra};
    v.urlTekst = QString::fromUtf8(k.SideTekst.left(200));
    TittelSteg(v, k);
    fuzz::Krev(fuzz::HeleSurrogatpar(k.Tittel), "halvt surrogatpar i tittelen");
    LagSesongEpisode(Win1252(b));
    ErDato(Win1252(b.left(40)));
    v.logg.clear();
    return 0;
}
