#pragma once
// A test suite against today's routes: one fake server per suite that serves
// the generated media and answers as the services' own hosts (the endpoints
// point at it).

#include "download/Helhet.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"

#include <gtest/gtest.h>

#include <string>

namespace vmt {

class Dagenstest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestVisning forApp;
        ASSERT_TRUE(Testmedier::hent().klar);
        tjener = new FalskTjener({Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag")});
        ASSERT_TRUE(tjener->kjorer());
        tjener->brukSomEndepunkter();
        // A failed download is tried again after a short pause, not seconds.
        settForsokPause(20);
    }
    static void TearDownTestSuite() {
        settForsokPause(2000);
        delete tjener;
        tjener = nullptr;
    }
    // The address of sti on the fake server standing in for vert.
    static QString adr(const char* vert, const char* sti) {
        return tjener->adresse(QString::fromLatin1(vert)) + QString::fromUtf8(sti);
    }
    static std::string logg(const TestVisning& w) { return w.logg.join('\n').toStdString(); }

    static inline FalskTjener* tjener = nullptr;
};

} // namespace vmt
