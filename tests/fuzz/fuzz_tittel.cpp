// The title step on any page, with the options and the extra title text
// chosen by the first byte and the text after the first NUL.
#include "Felles.h"
#include "analysis/Kjoring.h"
#include "analysis/Tittel.h"
#include "web/Tekst.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    fuzz::Lesemiljo& m = fuzz::Miljo();
    m.oppsett.sett(Valg::FjernKanal, data[0] & 1);
    m.oppsett.sett(Valg::LeggtilEpisode, data[0] & 2);
    m.oppsett.sett(Valg::RaskHtmlSjekk, data[0] & 4);
    const QByteArray b = fuzz::Bytes(data + 1, n - 1);
    const qsizetype nul = b.indexOf('\0');
    Kjoring k = m.kjoring();
    k.SideTekst = nul < 0 ? b : b.left(nul);
    const QString ekstra = nul < 0 ? QString() : QString::fromUtf8(b.mid(nul + 1));
    k.ekstraTittel = ekstra;
    m.program.adresse = QString::fromUtf8(k.SideTekst.left(200));
    TittelSteg(k);
    fuzz::Krev(fuzz::HeleSurrogatpar(k.Tittel), "halvt surrogatpar i tittelen");
    LagSesongEpisode(Win1252(b));
    ErDato(Win1252(b.left(40)));
    m.logg.clear();
    return 0;
}
