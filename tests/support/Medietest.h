#pragma once
// A test suite against the generated media on the fake server: one server per
// suite, serving the world of Testmedier.

#include "download/Helhet.h"
#include "support/FalskTjener.h"
#include "support/Testmedier.h"

#include <gtest/gtest.h>

namespace vmt {

class Medietest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Testmedier::hent().klar);
        tjener = new FalskTjener({Testmedier::hent().verden});
        ASSERT_TRUE(tjener->kjorer());
        // A failed download is tried again after a short pause, not seconds.
        settForsokPause(20);
    }
    static void TearDownTestSuite() {
        settForsokPause(2000);
        delete tjener;
        tjener = nullptr;
    }

  public:
    // "http://127.0.0.1:PORT/medier/", the folder of the generated media.
    static QString base() {
        return tjener->adresse(QStringLiteral("127.0.0.1")) + QStringLiteral("/medier/");
    }

    static inline FalskTjener* tjener = nullptr;
};

} // namespace vmt
