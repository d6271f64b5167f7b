#pragma once
// Following an analysis's requests at the fake server. The documents that do
// not depend on each other are fetched at once; tests that follow the
// requests one by one run the analysis with that off, then check that the
// same analysis with it on makes the same requests (in another order), writes
// the same log and ends the same way.

#include "support/FalskTjener.h"
#include "support/TestVisning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace vmt {

// True when the expected requests were made in this order (others may stand
// between them). An expected entry ending in "*" matches by its beginning.
inline ::testing::AssertionResult IRekkefolge(const QStringList& faktiske, const QStringList& forventet) {
    qsizetype i = 0;
    for (const QString& f : forventet) {
        const bool prefiks = f.endsWith(QLatin1Char('*'));
        const QString m = prefiks ? f.chopped(1) : f;
        while (i < faktiske.size() && !(prefiks ? faktiske[i].startsWith(m) : faktiske[i] == m))
            ++i;
        if (i == faktiske.size())
            return ::testing::AssertionFailure() << "mangler " << f.toStdString() << " i rekken:\n  "
                                                 << faktiske.join("\n  ").toStdString();
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// "host path" of every request since the log was emptied, sorted.
inline QStringList SorterteForesporsler(const FalskTjener& tjener) {
    QStringList ut = tjener.vertOgSti();
    ut.sort();
    return ut;
}

// When the request "host path" arrived at the server (its clock, in
// seconds); NaN when it was not made.
inline double Ankomst(const FalskTjener& tjener, const QString& foresporsel) {
    for (const QJsonObject& f : tjener.foresporsler())
        if (FalskTjener::vertOgSti(f) == foresporsel) return f.value(QStringLiteral("time")).toDouble();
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
inline void ForventSammeMedForhandshenting(FalskTjener& tjener, const QString& adresse, const TestVisning& w,
                                           QStringList enEtterEn) {
    tjener.tomLogg();
    TestVisning samtidig;
    samtidig.settUrl(adresse);
    enEtterEn.sort();
    EXPECT_EQ(SorterteForesporsler(tjener), enEtterEn);
    EXPECT_EQ(samtidig.sammenlignbarLogg(), w.sammenlignbarLogg());
    EXPECT_EQ(samtidig.strommer, w.strommer);
    EXPECT_EQ(samtidig.tittelTekst, w.tittelTekst);
}

} // namespace vmt
