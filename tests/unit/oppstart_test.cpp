/*
 * Checks that setting a URL on the test window starts one analysis.
 */
#include "support/TestVindu.h"

#include <gtest/gtest.h>

using namespace vmt;

TEST(TestVindu, UrlEndringStarterAnalyse) {
    TestVindu v;
    v.settUrl(QStringLiteral("https://tv.vmt.no/serie/x"));
    EXPECT_EQ(v.analyser, 1);
}
