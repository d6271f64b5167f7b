#include "chapters/Varighet.h"

#include "chapters/Tid.h"
#include "web/Kutt.h"

namespace vmt {

namespace {

// The number before the first x in u, times faktor, in 32 bits as the length
// has always been computed.
qint32 TallForan(const QByteArray& u, QByteArrayView x, qint32 faktor) {
    const qint32 tall = Heltall(u.left(u.indexOf(x)));
    return qint32(quint32(tall) * quint32(faktor));
}

void LoggLengde(Rapport& r, bool debug, qint64 sekunder) {
    if (debug) r.LoggLinje(QStringLiteral("Debug: Programlengde=%1 s").arg(sekunder));
}

} // namespace

qint64 VarighetSteg(Rapport& r, bool debug, const QByteArray& side) {
    qint64 sekunder = 0;

    // The page's description list: "1t 30min", "1 time, 30 minutter", "45min".
    if (side.contains("<dt>Varighet:</dt>")) {
        QByteArray u =
            kutt::Foran(kutt::EtterEllerTomV(kutt::EtterEllerTomV(side, "<dt>Varighet:</dt>"), "<dd>"),
                        "</dd>") +
            " ";
        if (u.contains("t ")) u = kutt::ErstattForste(u, "t ", " timer, ");
        if (u.contains("min") && !u.contains("minutt")) u = kutt::ErstattForste(u, "min", " minutt");
        if (u.startsWith("1 time")) {
            sekunder = 3600;
            u = u.mid(6);
            if (u.startsWith("r ")) u = u.mid(2);
        }
        if (u.contains(" timer")) sekunder = TallForan(u, " timer", 3600);
        if (u.contains(", ")) u = kutt::EtterEllerTom(u, ", ");
        if (u.contains(" minutt")) sekunder += TallForan(u, " minutt", 60);
        LoggLengde(r, debug, sekunder);
    }

    // A time element: "1 h 30 min", "45 min".
    if (sekunder == 0 && side.contains("<time>")) {
        QByteArray u = kutt::Mellom(side, "<time>", "</time>");
        if (u.contains(" h")) sekunder = TallForan(u, " h", 3600);
        if (u.contains("h ")) u = kutt::EtterEllerTom(u, "h ");
        if (u.contains(" min")) sekunder += TallForan(u, " min", 60);
        LoggLengde(r, debug, sekunder);
    }

    // A data value: milliseconds, seconds with a fraction, or a duration.
    if (sekunder == 0 && side.contains("\"duration\":")) {
        QByteArray u = kutt::Mellom(side, "\"duration\":", ",");
        if (u.contains(" min") || u.contains(" t ") || u.contains('P')) {
            // Whole seconds, without the wrap of a time of day.
            sekunder = MillisFraVarighet(u) / 1000;
        } else {
            if (u.contains('.')) u = u.left(u.indexOf('.')) + "000";
            if (u.contains(':')) u = kutt::EtterEllerTom(u, ":") + "000";
            u.replace('\'', QByteArray());
            sekunder = Heltall(u) / 1000;
        }
        LoggLengde(r, debug, sekunder);
    }
    return RimeligLengde(r, sekunder);
}

qint64 RimeligLengde(Rapport& r, qint64 sekunder) {
    if (sekunder >= 0 && sekunder <= LengsteProgram) return sekunder;
    r.LoggLinje(
        QStringLiteral("Info: Programlengden %1 s kan ikke stemme, regner lengden som ukjent").arg(sekunder));
    return 0;
}

} // namespace vmt
