// The strict time parsers of chapters and duration, and the number reader they share.
#include "analysis/Kjoring.h"
#include "chapters/Tid.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {
// Formats with TidTekst's default form, which the tables show as hh:mm:ss.zzz with a dot.
std::string Vis(const QTime& t) {
    return TidTekst(t).toStdString();
}

// Returns the message of a thrown Konverteringsfeil, or "ingen feil" when the call returns
// normally. Any other exception type propagates and fails the test.
std::string FeilTekst(auto&& kall) {
    try {
        kall();
    } catch (const Konverteringsfeil& e) {
        return e.what();
    }
    return "ingen feil";
}
} // namespace

// Leading blanks and a sign are accepted. Trailing blanks, fractions, letters, hex, a lone sign
// and values outside the 32-bit range give an empty optional. INT32_MIN still fits.
TEST(LesHeltall, GodtarBlankerForanOgFortegn) {
    EXPECT_EQ(LesHeltall(" 12"), 12);
    EXPECT_EQ(LesHeltall("+5"), 5);
    EXPECT_EQ(LesHeltall("-7"), -7);
    EXPECT_EQ(LesHeltall("-2147483648"), INT32_MIN);
    for (const char* t : {"", " ", "-", "12 ", "1.5", "1a", "2147483648", "0x10"})
        EXPECT_FALSE(LesHeltall(t).has_value()) << t;
}

// Reads PT durations with H, M and S fields. Fractional seconds are truncated to milliseconds, so
// 1.23456 gives .234. A bare trailing dot is allowed, surrounding quotes are dropped, "1 t 30 min"
// is also read, and empty input gives zero.
TEST(TidFraVarighet, LeserVarigheter) {
    const struct {
        const char* inn;
        const char* ut;
    } tilfeller[] = {
        {"PT0S", "00:00:00.000"},       {"PT5S", "00:00:05.000"},
        {"PT1H2M3.5S", "01:02:03.500"}, {"PT1H2M3.25S", "01:02:03.250"},
        {"PT45M", "00:45:00.000"},      {"PT5.25S", "00:00:05.250"},
        {"PT2M5.5S", "00:02:05.500"},   {"PT1H30S", "01:00:30.000"},
        {"1 t 30 min", "01:30:00.000"}, {"\"PT45M\"", "00:45:00.000"},
        {"PT3.S", "00:00:03.000"},      {"PT1H2M", "01:02:00.000"},
        {"PT1.23456S", "00:00:01.234"}, {"", "00:00:00.000"},
        {" \"PT45M\"", "00:00:00.000"}, // a blank-padded unit is ignored
    };
    for (const auto& t : tilfeller)
        EXPECT_EQ(Vis(TidFraVarighet(t.inn)), t.ut) << t.inn;
}

TEST(TidFraVarighet, FeltUtoverVanligOmfangNormaliseres) {
    // Any non-negative field value is a valid duration: seconds carry into
    // minutes, minutes into hours; as a time of day it wraps past 24 hours.
    const struct {
        const char* inn;
        const char* tid;
        qint64 millis;
    } tilfeller[] = {
        {"PT300S", "00:05:00.000", 300000},
        {"PT60S", "00:01:00.000", 60000},
        {"PT90M", "01:30:00.000", 5400000},
        {"PT1H90M30.5S", "02:30:30.500", 9030500},
        {"PT24H", "00:00:00.000", 86400000},
        {"PT25H", "01:00:00.000", 90000000},
        {"PT100H", "04:00:00.000", 360000000},
        {"PT2147483647S", "03:14:07.000", 2147483647000},
        {"PT2147483647H", "07:00:00.000", 2147483647LL * 3600000},
        {"PT2147483647H2147483647M2147483647S", "12:21:07.000",
         2147483647LL * 3600000 + 2147483647LL * 60000 + 2147483647LL * 1000},
    };
    // Worked example: PT2147483647S is 2147483647000 ms. That is 24855 whole days plus 11647 s, so
    // the time of day shows 03:14:07 while the millisecond count stays exact.
    for (const auto& t : tilfeller) {
        EXPECT_EQ(Vis(TidFraVarighet(t.inn)), t.tid) << t.inn;
        EXPECT_EQ(MillisFraVarighet(t.inn), t.millis) << t.inn;
    }
}

// Each message quotes the rejected field text. For PT.5S the integer part before the dot is empty,
// so the quoted text is ''.
TEST(TidFraVarighet, UgyldigeTallOgFeltGirKonverteringsfeil) {
    EXPECT_EQ(FeilTekst([] { TidFraVarighet("PT2147483648S"); }),
              "'2147483648' er ikke en gyldig heltallsverdi");
    EXPECT_EQ(FeilTekst([] { TidFraVarighet("PT1.5H"); }), "'1.5' er ikke en gyldig heltallsverdi");
    EXPECT_EQ(FeilTekst([] { TidFraVarighet("PT.5S"); }), "'' er ikke en gyldig heltallsverdi");
}

// Either ',' or '.' may separate the milliseconds. The millisecond field is read as a number
// without padding, so ",5" is 5 ms, not 500. A leading minus is dropped.
TEST(TidFraTekst, LeserFastePosisjoner) {
    EXPECT_EQ(Vis(TidFraTekst("00:00:01,000")), "00:00:01.000");
    EXPECT_EQ(Vis(TidFraTekst("00:00:01.000")), "00:00:01.000");
    EXPECT_EQ(Vis(TidFraTekst("01:02:03,250")), "01:02:03.250");
    EXPECT_EQ(Vis(TidFraTekst("00:00:01,5")), "00:00:01.005"); // nothing appended
    EXPECT_EQ(Vis(TidFraTekst("-00:00:02,000")), "00:00:02.000");
}

// A non-numeric field and missing milliseconds fail on the number. An hour of 24 or a minute of 61
// fails the time check, which quotes the whole text.
TEST(TidFraTekst, UgyldigeDelerGirKonverteringsfeil) {
    EXPECT_EQ(FeilTekst([] { TidFraTekst("ab:00:00,000"); }), "'ab' er ikke en gyldig heltallsverdi");
    EXPECT_EQ(FeilTekst([] { TidFraTekst("00:00:01"); }), "'' er ikke en gyldig heltallsverdi");
    EXPECT_EQ(FeilTekst([] { TidFraTekst("24:00:00,000"); }), "'24:00:00,000' er ikke en gyldig tid");
    EXPECT_EQ(FeilTekst([] { TidFraTekst("00:61:00,000"); }), "'00:61:00,000' er ikke en gyldig tid");
}

TEST(Tid, SumOver24TimerGarRundt) {
    // QTime::addMSecs wraps at midnight: 23:59:59 plus 4 s gives 00:00:03, shown here with a ','
    // separator.
    const QTime slutt = TidFraTekst("23:59:59,000").addMSecs(4000);
    EXPECT_EQ(TidTekst(slutt, ','), "00:00:03,000");
}

// Chapter times and lengths are no time of day: the hours go on past 23, and
// the text reads back to the same milliseconds.
TEST(KlokkeTekst, TimerOver24GarIkkeRundt) {
    const struct {
        qint64 ms;
        const char* tekst;
    } tilfeller[] = {
        {0, "00:00:00.000"},        {3000, "00:00:03.000"},       {86408000, "24:00:08.000"},
        {90008000, "25:00:08.000"}, {360000000, "100:00:00.000"}, {8640000000, "2400:00:00.000"},
        {-5000, "-00:00:05.000"},
    };
    // Each row must read back to its own milliseconds. For example, 86408000 ms is 24 h plus 8 s,
    // shown as 24:00:08.000 with no wrap. Negative values get a leading minus.
    for (const auto& t : tilfeller) {
        EXPECT_EQ(KlokkeTekst(t.ms), t.tekst) << t.ms;
        EXPECT_EQ(MillisFraKlokke(t.tekst), t.ms) << t.tekst;
    }
    // For INT64_MIN, only the leading minus is checked.
    EXPECT_EQ(KlokkeTekst(INT64_MIN).left(1), "-");
}

// Hours may have one digit, and the fraction may have any length, but only its first three digits
// count. Surrounding blanks are ignored. Minutes or seconds of 60 or more, wrong field counts,
// negative fields and a ten-digit hour are rejected.
TEST(MillisFraKlokke, LeserKlokketeksterOgAvviserAnnet) {
    EXPECT_EQ(MillisFraKlokke("1:02:03"), 3723000);
    EXPECT_EQ(MillisFraKlokke("00:01:15.5"), 75500);
    EXPECT_EQ(MillisFraKlokke("00:00:01.2345"), 1234); // digits past the third do not count
    EXPECT_EQ(MillisFraKlokke(" 00:00:02.000 "), 2000);
    for (const char* t : {"", "abc.000", "00:00", "00:60:00.000", "00:00:60.000", "00:00:01.x", "1:2:3:4",
                          "::", "00:-1:00", "1234567890:00:00.000"})
        EXPECT_FALSE(MillisFraKlokke(t).has_value()) << t;
}

// Pads on the left up to the width and never cuts a longer number. A negative number gets its
// zeros before the sign, so -5 at width 3 gives "0-5".
TEST(NullFyll, FyllerMedNuller) {
    EXPECT_EQ(NullFyll(5, 2), "05");
    EXPECT_EQ(NullFyll(0, 2), "00");
    EXPECT_EQ(NullFyll(123, 2), "123");
    EXPECT_EQ(NullFyll(-5, 3), "0-5");
}
