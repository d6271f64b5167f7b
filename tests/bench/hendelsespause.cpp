// Measures the longest time the window's thread goes without handling events
// while one programme is analysed and downloaded: the window here is the
// in-memory test window, whose only event handling is its pump. The download
// begins where the progress timer is first switched on.
//
// hendelsespause WORLD ADDRESS: serves tests/fake/demo and WORLD, analyses
// ADDRESS as a command-line run (analysis, then the whole download).

#include "support/FalskTjener.h"
#include "support/TestVisning.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace vmt;

namespace {

struct Pause {
    qint64 lengst = 0; // ns
    QString etter;     // the last log line before it began
    QString under;     // the lines logged during it (the pump of the last one ended it)
};

class MaaltVindu : public TestVisning {
  public:
    void pump() override {
        merk();
        TestVisning::pump();
        forrige = klokke.nsecsElapsed();
        forrigeLogg = logg.size();
        ++pumper;
    }
    // Asleep in the event loop the thread answers every event as it comes:
    // no gap runs on while it waits there.
    void ventPaHendelse() override {
        merk();
        TestVisning::ventPaHendelse();
        forrige = klokke.nsecsElapsed();
        forrigeLogg = logg.size();
    }
    void merk() {
        const qint64 na = klokke.nsecsElapsed();
        Pause& p = nedlaster ? nedlasting : analyse;
        if (forrige >= 0 && na - forrige > p.lengst) {
            p.lengst = na - forrige;
            p.etter = logg.value(forrigeLogg - 1);
            p.under = logg.mid(forrigeLogg).join(QStringLiteral("\" \""));
        }
    }
    void settFase(Fase f) override {
        if (f == Fase::LasterNed) nedlaster = true;
        TestVisning::settFase(f);
    }
    QElapsedTimer klokke;
    qint64 forrige = -1;
    qsizetype forrigeLogg = 0;
    qint64 pumper = 0;
    bool nedlaster = false;
    Pause analyse, nedlasting;
};

void skriv(const char* fase, const Pause& p) {
    std::printf("lengste pause under %s: %.1f ms (etter loggen \"%s\"; logget i pausen: \"%s\")\n", fase,
                p.lengst / 1e6, qPrintable(p.etter), qPrintable(p.under));
}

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
    skriv("analysen", v.analyse);
    skriv("nedlastingen", v.nedlasting);
    if (v.avsluttKode == 0) return 0;
    for (const QString& l : v.logg.mid(v.logg.size() - 15))
        std::printf("  %s\n", qPrintable(l));
    return 1;
}
