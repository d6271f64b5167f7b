// The process runner and the progress watchdog.

#include "download/Nedlasting.h"
#include "download/Vakt.h"
#include "platform/Fjerning.h"
#include "platform/Prosess.h"
#include "support/Pausemaler.h"
#include "support/TestVisning.h"
#include "support/Utskrift.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

using namespace vmt;

namespace {

TEST(NyMaks, HalvdelerTilPartall) {
    const std::pair<int, int> tabell[] = {{0, 0}, {1, 2}, {2, 3},  {3, 4},
                                          {4, 6}, {5, 8}, {7, 10}, {1481, 2222}};
    for (auto [for_, etter] : tabell)
        EXPECT_EQ(NyMaks(for_), etter) << for_;
    EXPECT_EQ(RundJevn(2.5), 2);
    EXPECT_EQ(RundJevn(3.5), 4);
    EXPECT_EQ(RundJevn(1552500000.0 / MB), 1481);
}

class Vakt : public testing::Test {
  protected:
    void SetUp() override {
        settKlokke([this] { return na; });
        fil = v.temp + "/vokser.bin";
        v.jobb().UtFilnavn = fil;
        v.settValg(Valg::Debug, true);
    }
    void TearDown() override { settKlokke({}); }
    void skriv(qint64 byte) {
        QFile f(fil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(byte);
    }
    TestVisning v;
    qint64 na = 1000;
    QString fil;
};

TEST_F(Vakt, StopperForstEtterMerEnnFemtenSekunderUtenVekst) {
    skriv(100);
    v.jobb().SisteLen = 0;
    tikkVakt(v);
    EXPECT_EQ(v.jobb().SisteTid, 1000);
    na += 15000;
    tikkVakt(v);
    EXPECT_FALSE(v.jobb().KillMe);
    na += 1;
    tikkVakt(v);
    EXPECT_TRUE(v.jobb().KillMe);
    EXPECT_EQ(v.logg, QStringList{"Debug: Time-out, lukker prosess etter 15 sekunder inaktivitet."});
    // Once set, no second time-out line.
    na += 20000;
    tikkVakt(v);
    EXPECT_EQ(v.logg.size(), 1);
}

TEST_F(Vakt, VekstFlytterFristen) {
    skriv(100);
    tikkVakt(v);
    na += 14000;
    skriv(200);
    tikkVakt(v);
    na += 14000;
    tikkVakt(v);
    EXPECT_FALSE(v.jobb().KillMe);
    EXPECT_EQ(v.jobb().SisteLen, 200);
}

TEST_F(Vakt, ViserStorrelseOgVokserMaksEnGangPerTikk) {
    v.jobb().settFremdriftMax(3);
    skriv(10 * MB + MB / 2);
    tikkVakt(v);
    EXPECT_EQ(v.fremdriftPos, 10);
    EXPECT_EQ(v.fremdriftMaks, 4);
    EXPECT_TRUE(v.label1Synlig);
    EXPECT_EQ(v.label1, "Lastet ned/behandlet " + QLocale::system().toString(10.5, 'f', 1) + " MB");
    // Same size: Max stays behind.
    tikkVakt(v);
    EXPECT_EQ(v.fremdriftMaks, 4);
    skriv(10 * MB + MB / 2 + 1);
    tikkVakt(v);
    EXPECT_EQ(v.fremdriftMaks, 6);
}

TEST_F(Vakt, NullMaksVokserAldri) {
    v.jobb().settFremdriftMax(0);
    skriv(3 * MB);
    tikkVakt(v);
    EXPECT_EQ(v.fremdriftMaks, 0);
}

TEST_F(Vakt, ManglendeFilVerkenVisesEllerStoppes) {
    v.jobb().settStorrelseTekst("forrige");
    v.jobb().visStorrelseTekst(true);
    v.jobb().UtFilnavn = v.temp + "/finnes-ikke.mkv";
    tikkVakt(v);
    na += 60000;
    tikkVakt(v);
    EXPECT_EQ(v.label1, "forrige");
    EXPECT_TRUE(v.label1Synlig);
    EXPECT_FALSE(v.jobb().KillMe);
    v.jobb().UtFilnavn.clear();
    tikkVakt(v);
    EXPECT_FALSE(v.label1Synlig);
}

// Work on a file in the background: the window's events run every 10 ms
// all the while (no gap over 100 ms), and the result comes back.
TEST(IBakgrunnen, VinduetLeverMensArbeidetGar) {
    TestVisning v;
    Pausemaler pauser;
    QElapsedTimer ur;
    ur.start();
    for (const bool svar : {true, false}) {
        pauser.fraNa();
        EXPECT_EQ(IBakgrunnen(v.jobb().rapport,
                              [svar] {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(400));
                                  return svar;
                              }),
                  svar);
    }
    pauser.stopp();
    EXPECT_GE(ur.elapsed(), 800);
    EXPECT_LT(pauser.storste(), 100);
}

TEST(FilStorrelse, StorrelseEllerMinusEn) {
    TestVisning v;
    const QString f = v.temp + "/f.bin";
    EXPECT_EQ(FilStorrelse(f), -1);
    EXPECT_EQ(FilStorrelse(QString()), -1);
    QFile fil(f);
    ASSERT_TRUE(fil.open(QIODevice::WriteOnly));
    fil.write("12345");
    fil.flush();
    EXPECT_EQ(FilStorrelse(f), 5); // while still open for writing
}

// A small program that writes its arguments, one per line, to the file in $UT.
QString argumentSkriver(TestVisning& v) {
    const QString s = v.temp + "/args.sh";
    QFile f(s);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\npwd > \"$UT.pwd\"\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$UT\"\necho "
            "feil >&2\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return s;
}

TEST(KjorProsess, HverSitertVerdiKommerFremSomEttArgument) {
    TestVisning v;
    const QString ut = v.temp + "/ut.txt";
    qputenv("UT", ut.toLocal8Bit());
    Kommando k(argumentSkriver(v));
    const QString fiendtlig = "a \"b\" $(touch /tmp/x); `y` & z > w | ; 'q' \\ *";
    k.valg("-i").sitert(fiendtlig).valg("-metadata").sitert("title=", "x y").sitert("");
    k.arbeidsmappe = v.ut;
    k.feilFil = v.temp + "/feil.txt";
    v.jobb().KillMe = true; // left over from an earlier kill: cleared at the start
    EXPECT_TRUE(KjorMedVakt(v.jobb(), k));
    qunsetenv("UT");
    QFile f(ut);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "-i|" + fiendtlig + "|-metadata|title=x y||");
    QFile pwd(ut + ".pwd");
    ASSERT_TRUE(pwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(pwd.readAll().trimmed(), v.ut.toLocal8Bit());
    QFile feil(k.feilFil);
    ASSERT_TRUE(feil.open(QIODevice::ReadOnly));
    EXPECT_EQ(feil.readAll(), "feil\n");
}

TEST(KjorProsess, ProgramSomIkkeFinnesGirFalse) {
    TestVisning v;
    EXPECT_FALSE(KjorMedVakt(v.jobb(), Kommando(v.temp + "/finnes-ikke")));
    EXPECT_FALSE(KjorMedVakt(v.jobb(), Kommando(QString())));
}

// A step that runs to its end shows a full bar; a stopped or unstarted one does not.
TEST(KjorProsess, FullFremdriftNarStegetErFerdig) {
    TestVisning v;
    v.jobb().settFremdriftMax(40);
    v.jobb().settFremdrift(3);
    EXPECT_TRUE(KjorMedVakt(v.jobb(), Kommando("/bin/true")));
    EXPECT_EQ(v.fremdriftPos, 40);

    v.jobb().settFremdrift(3);
    EXPECT_FALSE(KjorMedVakt(v.jobb(), Kommando(v.temp + "/finnes-ikke")));
    EXPECT_EQ(v.fremdriftPos, 3);

    QTimer::singleShot(200, [&] { v.jobb().KillMe = true; });
    Kommando k("/bin/sleep");
    k.valg("600");
    EXPECT_TRUE(KjorMedVakt(v.jobb(), k));
    EXPECT_EQ(v.fremdriftPos, 3);
}

TEST(KjorProsess, KillMeStopperProgrammet) {
    TestVisning v;
    QTimer::singleShot(200, [&] { v.jobb().KillMe = true; });
    QElapsedTimer tid;
    tid.start();
    Kommando k("/bin/sleep");
    k.valg("600");
    EXPECT_TRUE(KjorMedVakt(v.jobb(), k));
    EXPECT_LT(tid.elapsed(), 60000); // not the whole 600 s
    EXPECT_TRUE(v.jobb().KillMe);    // stays set until the next start
}

TEST(KjorProsess, ProgramSomOverserStoppSignaletDrepes) {
    TestVisning v;
    QTimer::singleShot(200, [&] { v.jobb().KillMe = true; });
    QElapsedTimer tid;
    tid.start();
    Kommando k("/bin/sh");
    k.valg("-c").sitert("trap '' TERM; while :; do sleep 0.1; done");
    EXPECT_TRUE(KjorMedVakt(v.jobb(), k));
    EXPECT_LT(tid.elapsed(), 60000); // not the whole 600 s
}

// Stopping from outside (the window's close) waits for the program while the
// window keeps handling its events, and kills one that ignores the polite stop
// once 2 s have passed (here on a clock running ten times faster).
TEST(StoppProsess, VinduetLeverMensProgrammetStoppes) {
    TestVisning v;
    bool iStopp = false;
    int tikk = 0;
    qint64 varighet = -1;
    QTimer tikker;
    QObject::connect(&tikker, &QTimer::timeout, [&] { tikk += iStopp; });
    tikker.start(10);
    QTimer::singleShot(200, [&] {
        const qint64 start = MonotonMs();
        QElapsedTimer ekte;
        ekte.start();
        settKlokke([start, ekte] { return start + ekte.elapsed() * 10; });
        iStopp = true;
        StoppProsess(v);
        iStopp = false;
        varighet = ekte.elapsed();
        settKlokke({});
    });
    Kommando k("/bin/sh");
    k.valg("-c").sitert("trap '' TERM; while :; do sleep 0.1; done");
    KjorMedVakt(v.jobb(), k);
    EXPECT_GE(varighet, 150); // it was not given up on at once
    EXPECT_LT(varighet, 3000);
    EXPECT_GT(tikk, 5);
}

// Waits runder times on the calling thread for work that ends on another,
// each wake-up coming at another moment (before, during or after the pump),
// with the wait's own timer set to an hour. True when a wait had to be
// rescued after 20 s: a lost wake-up.
bool VekkingGikkTapt(Rapport& r, int runder) {
    bool reddet = false;
    for (int i = 0; i < runder && !reddet; ++i) {
        std::atomic<bool> ferdig{false};
        QTimer redning;
        redning.setSingleShot(true);
        QObject::connect(&redning, &QTimer::timeout, [&] {
            reddet = true;
            ferdig = true;
        });
        redning.start(20000);
        std::thread arbeid([&ferdig, i] {
            if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
            ferdig = true;
            VekkVenter();
        });
        int etter = 0;
        VentMensPumper(
            r, [&ferdig] { return ferdig.load(); }, [&etter] { ++etter; }, 3600000);
        arbeid.join();
        EXPECT_GE(etter, 1); // the events ran at least once, after the last round too
    }
    return reddet;
}

// Work that ends on another thread wakes the waiting thread itself: no round
// is left to the timer.
TEST(VentMensPumper, ArbeidPaAnnenTradVekkerVentingen) {
    TestVisning v;
    EXPECT_FALSE(VekkingGikkTapt(v, 200));
}

namespace {
// A sink that only lets its own thread's events run.
struct Traadrapport : Rapport {
    void LoggLinje(const QString&, bool) override {}
    void pump() override { PumpHendelser(); }
    void settOpptatt(bool) override {}
};
} // namespace

// The orchestrator's thread waits the same way: work ending on a third
// thread wakes it at once, not after its hour-long timer.
TEST(VentMensPumper, VekkerOgsaAndreTraaderSomVenter) {
    TestVisning v; // the application object
    std::atomic<bool> reddet{false};
    std::unique_ptr<QThread> traad(QThread::create([&reddet] {
        Traadrapport r;
        reddet = VekkingGikkTapt(r, 100);
    }));
    traad->start();
    ASSERT_TRUE(traad->wait(120000));
    EXPECT_FALSE(reddet);
}

// Nothing waits on the window's thread: a wait there stops the program at
// once, where a test sees it, instead of freezing the window.
TEST(VentMensPumperDeathTest, NektesPaVinduetsTraad) {
    EXPECT_DEATH(
        {
            TestVisning v;
            MerkVindustraad();
            VentMensPumper(v, [] { return true; });
        },
        "vinduets tråd");
}

// Small files go at once; a large one goes on a worker thread while the
// events run, and the call returns only once it is gone.
TEST(FjernFil, SmaOgStoreFilerBorteNarKalletReturnerer) {
    TestVisning v;
    struct Tilfelle {
        const char* navn;
        qint64 storrelse; // -1: no such file
        bool fjernet;
    };
    const Tilfelle tilfeller[] = {
        {"liten.txt", 10, true},
        {"tom.txt", 0, true},
        {"stor.mkv", 64LL * 1024 * 1024, true},
        {"mangler.mkv", -1, false},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        const QString sti = v.temp + QLatin1Char('/') + QLatin1String(t.navn);
        if (t.storrelse >= 0) {
            QFile f(sti);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(t.storrelse)); // sparse: the size is what counts
        }
        EXPECT_EQ(FjernFil(v, sti), t.fjernet);
        EXPECT_FALSE(QFile::exists(sti));
    }
}

} // namespace

namespace {

TEST(HelFremdrift, TekstenHarDetSomErKjent) {
    const QString fart = QLocale::system().toString(3.2, 'f', 1);
    struct Sak {
        int prosent;
        double mbPerSek;
        qint64 sekIgjen;
        QString tekst;
    };
    const Sak saker[] = {
        {42, 3.2, 65, "42 %, " + fart + " MB/s, ca. 1:05 igjen"},
        {7, 0, -1, "7 %"},
        {99, 3.2, 3725, "99 %, " + fart + " MB/s, ca. 1:02:05 igjen"},
        {0, 0, 0, "0 %, ca. 0:00 igjen"},
        {-1, 3.2, 65, ""},
    };
    for (const Sak& s : saker) {
        Fremdrift f;
        f.prosent = s.prosent;
        f.bytePerSek = s.mbPerSek * MB;
        f.sekIgjen = s.sekIgjen;
        EXPECT_EQ(HelFremdriftTekst(f), s.tekst);
    }
}

// One bar over the whole job: the video's download, the audio's, then the
// remux into the final file, which writes about as much again from local
// files. The downloads' time is reckoned at the speed they brought their
// bytes since the job began (here at 1000 ms), the remux's at the speed of a
// pass over local files (a guess until it has been measured). The share is
// the job's time gone of its time gone and left, and never goes back when a
// step ends and the next begins.
TEST_F(Vakt, EnLinjeOverNedlastingOgRemux) {
    Jobb& j = v.jobb();
    j.NedlastFilnavn = v.temp + "/video.mkv";
    j.LydFilnavn = v.temp + "/lyd.m4a";
    j.ventetByte = 10 * MB;
    const QString uferdig = v.ut + "/Tittel.ufullstendig.mkv";
    auto lag = [](const QString& f, qint64 byte) {
        QFile fil(f);
        ASSERT_TRUE(fil.open(QIODevice::WriteOnly));
        fil.resize(byte);
    };
    struct Steg {
        qint64 tid;
        QString ut;      // the file the step writes
        qint64 mb;       // its size now
        int prosent;     // the whole job's share
        qint64 sekIgjen; // -1: not known yet
    };
    const Steg steg[] = {
        {1000, j.NedlastFilnavn, 3, 15, -1}, // no time gone: the bytes' share, 3 of 2 × 10 MB
        {2000, j.NedlastFilnavn, 6, 52, 1},  // 6 MB/s: 4 MB left, then 10 MB of remux at 40 MB/s
        {3000, j.LydFilnavn, 2, 72, 1},      // the audio: 8 of 10 MB at 4 MB/s
        {4000, uferdig, 0, 93, 0},           // the remux of 8 MB, at 40 MB/s
        {5000, uferdig, 4, 97, 0},           {6000, uferdig, 8, 99, 0}, // full only when the job ends
    };
    int forrige = -1;
    for (const Steg& s : steg) {
        SCOPED_TRACE(s.tid);
        na = s.tid;
        j.UtFilnavn = s.ut;
        if (s.ut == uferdig) j.sluttfilUnderArbeid = uferdig;
        lag(s.ut, s.mb * MB);
        tikkVakt(v);
        EXPECT_EQ(j.fremdrift.prosent, s.prosent);
        EXPECT_GE(j.fremdrift.prosent, forrige);
        forrige = j.fremdrift.prosent;
        if (s.sekIgjen >= 0) EXPECT_NEAR(double(j.fremdrift.sekIgjen), double(s.sekIgjen), 1.0);
        EXPECT_FALSE(j.fremdrift.eksakt);
    }
    EXPECT_GT(j.fremdrift.bytePerSek, 0);
}

// Without any estimate (no bandwidth, nothing downloaded yet) no share is shown.
TEST_F(Vakt, UtenAnslagIngenProsent) {
    Jobb& j = v.jobb();
    j.NedlastFilnavn = fil;
    skriv(0);
    tikkVakt(v);
    EXPECT_EQ(j.fremdrift.prosent, -1);
    EXPECT_TRUE(HelFremdriftTekst(j.fremdrift).isEmpty());
}

} // namespace
