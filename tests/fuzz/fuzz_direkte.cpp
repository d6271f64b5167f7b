// A live channel's documents and sliding playlist on any input: the first
// byte picks the reader (the playlist, the buffer document, the programme
// guide, the channel manifest). A playlist either has a reason or can be
// followed: every address passes the address rule, sequence numbers rise by
// one, an encrypted segment has a 16-byte IV and a key that exists. A
// programme read has a start before its end.
#include "Felles.h"
#include "analysis/Direkte.h"
#include "download/Direkteliste.h"
#include "download/Medieliste.h"

using namespace vmt;

namespace {

void SjekkProgrammer(const QVector<Direkteprogram>& programmer, const QString& feil) {
    fuzz::Krev(feil.isEmpty() || programmer.isEmpty(), "feil med programmer");
    for (const Direkteprogram& p : programmer)
        fuzz::Krev(p.start.isValid() && p.slutt.isValid() && p.start < p.slutt,
                   "program uten gyldige grenser");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    const QByteArray dok = fuzz::Bytes(data + 1, n - 1);
    QString navn;
    QString feil;
    switch (data[0] % 4) {
    case 0:
        for (const bool http : {false, true}) {
            const Direkteliste l =
                LesDirekteliste(dok, QStringLiteral("https://cdn.localhost/p1/index.m3u8"), http);
            if (!l.feil.isEmpty()) continue;
            if (l.master)
                fuzz::Krev(l.variant.isEmpty() || AdresseFeil(l.variant, http).isEmpty(), "variant");
            for (qsizetype i = 0; i < l.segmenter.size(); ++i) {
                const Direktesegment& s = l.segmenter[i];
                fuzz::Krev(AdresseFeil(s.adresse, http).isEmpty(), "adresse som ikke er tillatt");
                fuzz::Krev(i == 0 || s.nummer == l.segmenter[i - 1].nummer + 1, "sekvensnummer");
                fuzz::Krev(s.sekunder >= 0, "negativ lengde");
                fuzz::Krev(s.nokkel < 0 || (s.nokkel < l.nokler.size() && s.iv.size() == 16), "nøkkel");
            }
            for (const QString& k : l.nokler)
                fuzz::Krev(AdresseFeil(k, http).isEmpty(), "nøkkeladresse som ikke er tillatt");
        }
        break;
    case 1: {
        const QVector<Direkteprogram> p = LesLivebuffer(dok, navn, feil);
        SjekkProgrammer(p, feil);
        break;
    }
    case 2: {
        const QVector<Direkteprogram> p = LesEpg(dok, QStringLiteral("vmt1"), navn, feil);
        SjekkProgrammer(p, feil);
        break;
    }
    default: {
        QDateTime buffer;
        const QString url = LesKanalmanifest(dok, buffer, feil);
        fuzz::Krev(url.isEmpty() != feil.isEmpty(), "manifest med både adresse og feil, eller ingen");
        break;
    }
    }
    return 0;
}
