#pragma once
// The documents of an analysis that do not depend on each other are fetched
// at once. Tests that follow the requests one by one run the analysis with
// that off, then call this: the same analysis with it on must make the same
// requests (in another order), write the same log and end the same way.

#include "support/FalskTjener.h"
#include "support/TestVindu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace vmt {

// "host path" of every request since the log was emptied, sorted.
inline QStringList SorterteForesporsler(const FalskTjener& tjener) {
    QStringList ut;
    for (const QJsonObject& f : tjener.foresporsler())
        ut << f.value(QStringLiteral("host")).toString() + QLatin1Char(' ') +
                  f.value(QStringLiteral("path")).toString();
    ut.sort();
    return ut;
}

// When the request "host path" arrived at the server (its clock, in
// seconds); NaN when it was not made.
inline double Ankomst(const FalskTjener& tjener, const QString& foresporsel) {
    for (const QJsonObject& f : tjener.foresporsler())
        if (f.value(QStringLiteral("host")).toString() + QLatin1Char(' ') +
                f.value(QStringLiteral("path")).toString() ==
            foresporsel)
            return f.value(QStringLiteral("time")).toDouble();
    ADD_FAILURE() << "ingen forespørsel " << foresporsel.toStdString();
    return std::numeric_limits<double>::quiet_NaN();
}

// How far apart the requests arrived, in seconds.
inline double Spredning(const FalskTjener& tjener, const QStringList& foresporsler) {
    double forste = std::numeric_limits<double>::max(), siste = std::numeric_limits<double>::lowest();
    for (const QString& f : foresporsler) {
        forste = std::min(forste, Ankomst(tjener, f));
        siste = std::max(siste, Ankomst(tjener, f));
    }
    return siste - forste;
}

// enEtterEn: the requests the run in w made one by one ("host path").
inline void ForventSammeMedForhandshenting(FalskTjener& tjener, const QString& adresse, const TestVindu& w,
                                           QStringList enEtterEn) {
    tjener.tomLogg();
    TestVindu samtidig;
    samtidig.settUrl(adresse);
    enEtterEn.sort();
    EXPECT_EQ(SorterteForesporsler(tjener), enEtterEn);
    EXPECT_EQ(samtidig.sammenlignbarLogg(), w.sammenlignbarLogg());
    EXPECT_EQ(samtidig.strommer, w.strommer);
    EXPECT_EQ(samtidig.tittelTekst, w.tittelTekst);
}

} // namespace vmt
