/*
 * Recognises SVT addresses by their host and appends the embed query to any that lack it.
 */
#include "analysis/SvtAdresse.h"

#include "web/Endepunkter.h"

namespace vmt {

bool ErSvtAdresse(const QString& adresse) {
    const Endepunkter& e = endepunkter();
    for (const QString& vert : {e.SvtFlow, e.SvtPlay, e.OppetArkiv})
        if (!vert.isEmpty() && adresse.indexOf(vert + QLatin1Char('/'), 1) >= 0) return true;
    return false;
}

QString ReparertArgument(const QString& adresse) {
    const QString embed = QStringLiteral("?type=embed");
    if (ErSvtAdresse(adresse) && !adresse.contains(embed)) return adresse + embed;
    return adresse;
}

} // namespace vmt
