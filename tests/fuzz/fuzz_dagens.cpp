// Today's routes as they read the services' JSON documents: the first byte
// picks the route and the address, the rest is the page followed by the
// documents the route asks for, in order, split at "\n---\n". A document
// the input does not hold counts as a failed request.
#include "Felles.h"
#include "analysis/DagensJson.h"
#include "analysis/DagensSvt.h"
#include "analysis/DagensVg.h"
#include "analysis/DagensVmt.h"
#include "analysis/Katalog.h"
#include "web/Tekst.h"

#include <QList>

using namespace vmt;

namespace {

const char* const Adresser[] = {
    "https://tv.vmt.no/program/DAGS24000103",
    "https://tv.vmt.no/program/dagens-film",
    "https://radio.vmt.no/podkast/dagspodden/l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b",
    "https://www.svtplay.se/video/jDAG1/dokument-inifran",
    "https://www.svtplay.se/video/jDAG1/dokument?id=DAGSVT1",
    "https://tv.vg.no/video/98765/dagens-klipp",
    "https://www.aftenposten.no/video/",
    "https://tv.vmt.no/serie/kveldsserie",
    "https://tv.vmt.no/serie/kveldsserie/sesong/1",
    "https://radio.vmt.no/serie/morgenradio",
    "https://radio.vmt.no/podkast/lyttepodden",
    "https://www.svtplay.se/fjallbacka",
};
constexpr int AntallAdresser = int(sizeof(Adresser) / sizeof(Adresser[0]));

void SjekkProgram(const DagensProgram& p) {
    fuzz::Krev(p.sekunder >= 0, "negativ lengde");
    for (const DagensKapittel& k : p.kapitler)
        fuzz::Krev(k.startMs >= 0, "kapittel før start");
    const int u = ValgtUndertekst(p.undertekster);
    fuzz::Krev(u >= -1 && u < p.undertekster.size(), "valgt undertekst utenfor listen");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    const QString adresse = QString::fromLatin1(Adresser[data[0] % AntallAdresser]);
    QList<QByteArray> deler;
    const QByteArray b = fuzz::Bytes(data + 1, n - 1);
    for (qsizetype fra = 0;;) {
        const qsizetype til = b.indexOf("\n---\n", fra);
        deler << b.mid(fra, til < 0 ? -1 : til - fra);
        if (til < 0) break;
        fra = til + 5;
    }
    const QByteArray side = deler.takeFirst();
    settJsonKilde([&deler](const QString&) { return deler.isEmpty() ? QByteArray() : deler.takeFirst(); });

    fuzz::Lesemiljo& m = fuzz::Miljo();
    m.logg.clear();
    const KatalogAdresse ka = TolkKatalogAdresse(adresse);
    if (ka.slag != KatalogSlag::Ingen) {
        deler.prepend(side);
        // SVT's series page is a page, not a document: read from the input itself.
        const Katalog k = ka.slag == KatalogSlag::SvtSerie ? SvtKatalogFraSide(m.steg(), ka, side)
                                                           : LesKatalog(m.steg(), ka);
        fuzz::Krev(k.antall() <= MaksEpisoder, "flere episoder enn grensen");
        for (const KatalogSesong& s : k.sesonger)
            for (const KatalogEpisode& e : s.episoder)
                fuzz::Krev(e.sekunder >= 0, "negativ episodelengde");
    } else if (adresse.contains(QLatin1String("vmt"))) {
        SjekkProgram(DagensVmt(m.steg(), adresse, side));
    } else if (adresse.contains(QLatin1String("svt"))) {
        SjekkProgram(DagensSvt(m.steg(), adresse, side));
    } else {
        SjekkProgram(DagensVg(m.steg(), adresse, side));
    }
    // The pure readers on the same bytes.
    JsonObjektTekst(side, 0);
    IsoVarighetMs(Win1252(side.left(64)));
    settJsonKilde({});
    return 0;
}
