// The programme's length from the page's three notations.
#include "analysis/Kjoring.h"
#include "chapters/Tid.h"
#include "chapters/Varighet.h"
#include "support//TestVisning.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {
// Wraps the fragment in an HTTP response header and an HTML body, then runs VarighetSteg with the
// Debug option as set. The result is written back into program().Sekunder, so the return shows
// what the step produced rather than the 99 set above.
qint64 Lengde(const QByteArray& side) {
    TestVisning v;
    v.program().Sekunder = 99; // a length of an earlier analysis never survives
    Kjoring k = v.kjoring();
    k.SideTekst = "HTTP/1.1 200 OK\r\n\r\n<html><body>" + side + "</body></html>";
    v.program().Sekunder = VarighetSteg(v, v.valg(Valg::Debug), k.SideTekst);
    return v.program().Sekunder;
}
} // namespace

// Covers the "Varighet:" dt/dd pair, the <time> element and a JSON "duration" in a script.
// Example: "1t 30min" gives 1·3600 + 30·60 = 5400, and "PT1H2M3S" gives 3600 + 120 + 3 = 3723. The
// expected values show that 3600000 and 3600.5 both give 3600.
TEST(VarighetSteg, LeserDeTreSkrivematene) {
    const struct {
        const char* side;
        qint64 sekunder;
    } tilfeller[] = {
        {"<dl><dt>Varighet:</dt><dd>1t 30min</dd></dl>", 5400},
        {"<dl><dt>Varighet:</dt><dd>2t 5min</dd></dl>", 7500},
        {"<dl><dt>Varighet:</dt><dd>45min</dd></dl>", 2700},
        {"<dl><dt>Varighet:</dt><dd>1t</dd></dl>", 3600},
        {"<dl><dt>Varighet:</dt><dd>1 time 5min</dd></dl>", 3900},
        {"<dl><dt>Varighet:</dt><dd>1 time, 30 minutter</dd></dl>", 5400},
        {"<dl><dt>Varighet:</dt><dd>2 timer, 30 minutter</dd></dl>", 9000},
        {"<dl><dt>Varighet:</dt><dd>45 minutter</dd></dl>", 2700},
        {"<p><time>1 h 30 min</time></p>", 5400},
        {"<p><time>45 min</time></p>", 2700},
        {"<script>{\"duration\":3600000,\"id\":1}</script>", 3600},
        {"<script>{\"duration\":3600.5,\"id\":1}</script>", 3600},
        {"<script>{\"duration\":\"PT1H2M3S\",\"id\":1}</script>", 3723},
        {"<script>{\"duration\":\"PT45M\",\"id\":1}</script>", 2700},
        {"<script>{\"duration\":\"1 t 30 min\",\"id\":1}</script>", 5400},
        // Field values past their usual range, normalised; no wrap at 24 hours.
        {"<script>{\"duration\":\"PT300S\",\"id\":1}</script>", 300},
        {"<script>{\"duration\":\"PT90M\",\"id\":1}</script>", 5400},
        {"<script>{\"duration\":\"PT25H\",\"id\":1}</script>", 90000},
        // The first notation that yields a length wins; a 0 lets the next try.
        {"<dt>Varighet:</dt><dd>45min</dd><script>{\"duration\":3600000,}</script>", 2700},
        {"<dt>Varighet:</dt><dd>0min</dd><time>1 h 30 min</time>", 5400},
        {"<dt>Varighet:</dt><dd>0min</dd><script>{\"duration\":3600000,}</script>", 3600},
        {"<p>Ingen lengde her</p>", 0},
    };
    // The page text is streamed with each failure so the failing case can be named.
    for (const auto& t : tilfeller)
        EXPECT_EQ(Lengde(t.side), t.sekunder) << t.side;
}

// An unreadable number raises Konverteringsfeil instead of returning 0. The three pages are a
// blank between number and unit, a fractional ISO hour and a null duration.
TEST(VarighetSteg, UleseligTallGirKonverteringsfeil) {
    for (const char* side : {
             "<dt>Varighet:</dt><dd>1t 30 min</dd>", // a blank between number and unit
             "<script>{\"duration\":\"PT1.5H\",\"id\":1}</script>",
             "<script>{\"duration\":null,\"id\":1}</script>",
         })
        EXPECT_THROW(Lengde(side), Konverteringsfeil) << side;
}

// A length past 100 days is no programme's: it counts as unknown, and the log says so.
TEST(VarighetSteg, UrimeligLengdeRegnesSomUkjent) {
    // The limit is exactly 100 days: 2400 h gives 2400·3600 = 8640000 s and is kept, while 2401 h
    // goes over and gives 0.
    const struct {
        const char* side;
        qint64 sekunder;
    } tilfeller[] = {
        {"<dl><dt>Varighet:</dt><dd>2400t</dd></dl>", 8640000}, // 100 days: still a length
        {"<dl><dt>Varighet:</dt><dd>2401t</dd></dl>", 0},
        {"<dl><dt>Varighet:</dt><dd>1000000t</dd></dl>", 0}, // past 32 bits: it went negative
        {"<script>{\"duration\":\"PT999999999H\",\"id\":1}</script>", 0},
    };
    // The page is streamed so a failing case is named.
    for (const auto& t : tilfeller)
        EXPECT_EQ(Lengde(t.side), t.sekunder) << t.side;

    // The step is called directly with Debug off. "2401 h 0 min" gives 2401·3600 = 8643600 s,
    // which must produce exactly one Info line and no debug line.
    TestVisning v;
    EXPECT_EQ(VarighetSteg(v, false, "<time>2401 h 0 min</time>"), 0);
    EXPECT_EQ(v.logg, QStringList{QStringLiteral(
                          "Info: Programlengden 8643600 s kan ikke stemme, regner lengden som ukjent")});
    // A negative length, one past LengsteProgram and a huge value are each rejected as 0 with a
    // single log line, which is why the log is cleared each round.
    for (const qint64 s : {qint64(-1), LengsteProgram + 1, qint64(86399999913600)}) {
        v.logg.clear();
        EXPECT_EQ(RimeligLengde(v, s), 0) << s;
        EXPECT_EQ(v.logg.size(), 1) << s;
    }
    // The boundaries pass silently: LengsteProgram itself is kept, and 0 means unknown without a
    // log line.
    v.logg.clear();
    EXPECT_EQ(RimeligLengde(v, LengsteProgram), LengsteProgram);
    EXPECT_EQ(RimeligLengde(v, 0), 0);
    EXPECT_TRUE(v.logg.isEmpty());
}

// With Debug off no "Programlengde" line appears. After settValg turns it on, the same page logs
// 45·60 = 2700 s as the first log line.
TEST(VarighetSteg, LoggerLengdenMedDebug) {
    TestVisning v;
    Kjoring k = v.kjoring();
    k.SideTekst = "<time>45 min</time>";
    VarighetSteg(v, v.valg(Valg::Debug), k.SideTekst);
    EXPECT_FALSE(v.loggHar(QStringLiteral("Programlengde")));
    v.settValg(Valg::Debug, true);
    VarighetSteg(v, v.valg(Valg::Debug), k.SideTekst);
    EXPECT_EQ(v.logg.value(0), QStringLiteral("Debug: Programlengde=2700 s"));
}
