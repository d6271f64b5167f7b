// Termination signals in a process of their own each (the handlers are
// installed once per process): the first one reaches the event loop through
// the pipe and leaves the process running; a second one, or a first one whose
// orderly end takes too long, ends the process with status 1.

#include "platform/Signaler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace vmt;

namespace {

using testing::ExitedWithCode;

TEST(Signaler, ForsteSignalGaarTilRoretOgProsessenLever) {
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(
            {
                const int ror = FangAvslutningssignaler(60000);
                ::raise(s);
                std::_Exit(ror >= 0 && LesSignal(ror) == s && LesSignal(ror) == 0 ? 7 : 8);
            },
            ExitedWithCode(7), "")
            << SignalNavn(s).toStdString();
}

// The first signal is still waiting in the pipe (the program is busy): a
// second one does not wait for it.
TEST(Signaler, AndreSignalAvslutterStraksMedStatus1) {
    EXPECT_EXIT(
        {
            FangAvslutningssignaler(60000);
            ::raise(SIGTERM);
            ::raise(SIGINT);
            std::_Exit(0);
        },
        ExitedWithCode(1), "Nytt avbruddssignal");
}

// An orderly end that hangs (nothing reads the pipe) is cut off at the deadline.
TEST(Signaler, AvslutningSomHengerAvbrytesVedFristen) {
    EXPECT_EXIT(
        {
            FangAvslutningssignaler(100);
            ::raise(SIGHUP);
            for (;;)
                ::pause();
        },
        ExitedWithCode(1), "tok for lang tid");
}

} // namespace
