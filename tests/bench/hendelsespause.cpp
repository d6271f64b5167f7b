// Measures the longest time the window's thread goes without handling events
// while one programme is analysed and downloaded: the window here is the
// in-memory test window, whose only event handling is its pump.
//
// hendelsespause WORLD ADDRESS: serves tests/fake/demo and WORLD, analyses
// ADDRESS as a command-line run (analysis, then the whole download).

#include "support/FalskTjener.h"
#include "support/TestVindu.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace vmt;

namespace {

class MaaltVindu : public TestVindu {
  public:
    void pump() override {
        const qint64 na = klokke.nsecsElapsed();
        if (forrige >= 0 && na - forrige > lengst) {
            lengst = na - forrige;
            etter = logg.isEmpty() ? QString() : logg.last();
        }
        TestVindu::pump();
        forrige = klokke.nsecsElapsed();
        ++pumper;
    }
    QElapsedTimer klokke;
    qint64 forrige = -1, lengst = 0;
    qint64 pumper = 0;
    QString etter;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "bruk: %s VERDEN ADRESSE\n", argv[0]);
        return 2;
    }
    MaaltVindu v;
    FalskTjener tjener({QStringLiteral(KILDEMAPPE "/tests/fake/demo"), QString::fromLocal8Bit(argv[1])});
    if (!tjener.kjorer()) return 1;
    tjener.brukSomEndepunkter();
    const QString adresse =
        QString::fromLocal8Bit(argv[2]).replace(QStringLiteral("PORT"), QString::number(tjener.port()));
    v.args = QStringList{adresse};
    v.settValg(Valg::Debug, false);

    QElapsedTimer tid;
    tid.start();
    v.klokke.start();
    v.settUrl(adresse);
    const double sek = tid.elapsed() / 1000.0;

    std::printf("adresse: %s\n", qPrintable(adresse));
    std::printf(
        "utfall: avslutt(%d), %s\n", v.avsluttKode,
        qPrintable(v.logg.filter(QStringLiteral("fullført")).value(0, v.logg.value(v.logg.size() - 1))));
    std::printf("tid: %.2f s, pumper: %lld\n", sek, static_cast<long long>(v.pumper));
    std::printf("lengste pause: %.1f ms (før loggen: \"%s\")\n", v.lengst / 1e6, qPrintable(v.etter));
    if (v.avsluttKode == 0) return 0;
    for (const QString& l : v.logg.mid(v.logg.size() - 15))
        std::printf("  %s\n", qPrintable(l));
    return 1;
}
