#include "download/Vakt.h"

#include "download/Jobb.h"
#include "download/Nedlasting.h"
#include "platform/Prosess.h"
#include "shell/Vindu.h"

#include <QLocale>

#include <cmath>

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

void Timer2Timer(Vindu& v) {
    Tilstand& t = v.tilstand();
    if (t.UtFilnavn.isEmpty()) {
        v.visStorrelseTekst(false);
        return;
    }
    // A file that does not exist yet is neither shown nor timed.
    const qint64 storrelse = FilStorrelse(t.UtFilnavn);
    if (storrelse < 0) return;

    v.settStorrelseTekst(StorrelseTekst(storrelse));
    v.visStorrelseTekst(true);
    v.settFremdrift(int(storrelse / MB));

    const qint64 na = MonotonMs();
    if (storrelse != t.SisteLen) {
        t.SisteTid = na;
        t.SisteLen = storrelse;
        if (storrelse / MB > v.fremdriftMax()) v.settFremdriftMax(NyMaks(v.fremdriftMax()));
    } else if (!t.KillMe && na - t.SisteTid > StoppEtterMs) {
        // Set before logging: the log lets the timer run again.
        t.KillMe = true;
        if (v.valg(Valg::Debug))
            v.LoggLinje(QStringLiteral("Debug: Time-out, lukker prosess etter 15 sekunder inaktivitet."));
    }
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

ProsessUtfall KjorMedVakt(Vindu& v, const Kommando& k) {
    Tilstand& t = v.tilstand();
    // A stop that came while the lines before this step let the events run:
    // the program would otherwise run to its end, since the runner clears the
    // kill flag an earlier step may have left.
    if (JobbAvbrutt(v)) {
        ProsessUtfall ikkeStartet;
        ikkeStartet.stoppet = true;
        return ikkeStartet;
    }
    const ProsessUtfall utfall = KjorProsess(v, k, t.KillMe, t.SisteTid);
    // A step that ran to its end ends with a full bar; one that was stopped does not.
    if (utfall.startet && !utfall.stoppet && !t.KillMe && !v.lukkes()) {
        v.settFremdrift(v.fremdriftMax());
        v.pump();
    }
    return utfall;
}

} // namespace vmt
