#include "download/Vakt.h"

#include "download/Jobb.h"
#include "platform/Prosess.h"

#include <QLocale>

#include <atomic>
#include <cmath>
#include <thread>

namespace vmt {

qint64 RundJevn(double x) {
    // The default floating-point rounding mode rounds halves to even.
    return qint64(std::nearbyint(x));
}

int NyMaks(int maks) {
    return int(RundJevn(maks * 1.5));
}

QString StorrelseTekst(qint64 byte) {
    return QStringLiteral("Lastet ned/behandlet ") + QLocale::system().toString(double(byte) / MB, 'f', 1) +
           QStringLiteral(" MB");
}

QString ForventetTekst(qint64 mb) {
    return QStringLiteral("Forventet filstørrelse ca. ") + QString::number(mb) + QStringLiteral(" MB");
}

bool StegFeilet(const ProsessUtfall& u) {
    if (!u.lyktes()) return true;
    for (const QString& l : u.sisteLinjer)
        if (l.contains(QLatin1String("No space left on device")) ||
            l.startsWith(QLatin1String("Error writing trailer")) ||
            l.startsWith(QLatin1String("Error closing file")))
            return true;
    return false;
}

bool IBakgrunnen(Rapport& r, const std::function<bool()>& arbeid) {
    std::atomic<bool> ferdig{false};
    bool resultat = false;
    std::thread t([&] {
        resultat = arbeid();
        ferdig = true;
        VekkVenter();
    });
    VentMensPumper(r, [&] { return ferdig.load(); });
    // A wait that gave up (the window closing) still lets the work finish.
    t.join();
    return resultat;
}

ProsessUtfall KjorMedVakt(Jobb& j, const Kommando& k) {
    // A stop that came while the lines before this step let the events run:
    // the program would otherwise run to its end, since the runner clears the
    // kill flag an earlier step may have left.
    if (j.avbrutt) {
        ProsessUtfall ikkeStartet;
        ikkeStartet.stoppet = true;
        return ikkeStartet;
    }
    ProsessUtfall utfall = KjorProsess(j.rapport, k, j.KillMe, j.SisteTid);
    // A step that ran to its end ends with a full bar; one that was stopped does not.
    if (utfall.startet && !utfall.stoppet && !j.KillMe && !j.rapport.lukkes()) {
        j.settFremdrift(j.fremdriftMax());
        // The whole job's share as the step left it, however short it was.
        j.helFremdriftAvFiler();
        j.rapport.pump();
    }
    return utfall;
}

} // namespace vmt
