// The built program asked for help or its version: it prints to stdout and
// ends with status 0 without a window, so it needs no display.

#include "support/Programkjoring.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using vmt::Programutfall;

Programutfall kjor(const QStringList& argumenter, const QString& utfil = QString()) {
    return vmt::KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), argumenter, 20000, QProcessEnvironment(), utfil);
}

} // namespace

TEST(Hjelp, SkriverTilStdoutOgAvsluttesUtenVindu) {
    struct T {
        const char* argument;
        const char* bit; // a piece the output must hold
    };
    for (const T& t : {T{"--help", "Bruk: vmt-strimhent [ADRESSE [TITTEL]]"}, T{"-h", "--version"},
                       T{"--help", "avslutter med status 0 når filen ble laget"},
                       T{"--version", "vmt-strimhent " VMT_VERSJON "\n"}}) {
        const Programutfall u = kjor({QString::fromUtf8(t.argument)});
        EXPECT_EQ(u.status, 0) << t.argument << ": " << u.feil.toStdString();
        EXPECT_TRUE(u.ut.contains(QString::fromUtf8(t.bit))) << t.argument << ": " << u.ut.toStdString();
        EXPECT_TRUE(u.feil.isEmpty()) << t.argument << ": " << u.feil.toStdString();
    }
}

TEST(Hjelp, VersjonenErBareEnLinje) {
    EXPECT_EQ(kjor({QStringLiteral("--version")}).ut, QStringLiteral("vmt-strimhent " VMT_VERSJON "\n"));
}

// Output that cannot be written is no success.
TEST(Hjelp, FullDiskGirStatus1) {
    for (const char* argument : {"--help", "--version"})
        EXPECT_EQ(kjor({QString::fromUtf8(argument)}, QStringLiteral("/dev/full")).status, 1) << argument;
}
