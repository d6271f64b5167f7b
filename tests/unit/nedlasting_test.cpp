// Whole download jobs against the fake server with the real ffmpeg and
// mkvpropedit, the results checked with ffprobe.

#include "analysis/Kjoring.h"
#include "analysis/Strommer.h"
#include "analysis/VmtMedia.h"
#include "download/Jobb.h"
#include "download/Lydmeta.h"
#include "download/Nedlasting.h"
#include "download/Podkast.h"
#include "platform/Prosess.h"
#include "support/FalskTjener.h"
#include "support/Lydsjekk.h"
#include "support/Medietest.h"
#include "support/Segmentmedier.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

using namespace vmt;

namespace {

// Each test starts from one window state: a title, the DNPR1 address, a four-second programme and
// the fake server's stream list. Analysis is off, so nothing replaces these values before the
// download steps run.
class Nedlasting : public Medietest {
  protected:
    void SetUp() override {
        // Every test here runs the real ffmpeg; without a path the test stops at once.
        ASSERT_FALSE(v.ffmpeg.isEmpty());
        v.kjorAnalyse = false;
        v.tittelTekst = QStringLiteral("Dagsrevyen 21 - Fjernsyn for alle");
        v.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/DNPR1"));
        v.program().Sekunder = 4;
        // In the tests below, stream 0 runs a video step and an audio step and remuxes them to
        // mkv, while stream 1 gives one audio file.
        settStromliste(v, base());
    }

    // A copy in the temporary folder, as the analysis would have left it.
    QString kopi(const QString& fra, const QString& navn) {
        // The returned path is used whether or not the copy succeeded; QFile::copy does not
        // overwrite a file that is already there.
        const QString til = v.temp + QLatin1Char('/') + navn;
        QFile::copy(fra, til);
        return til;
    }

    // Only files are listed; tests that must also find no leftover folder check for folders on
    // their own.
    QStringList tempFiler() const { return QDir(v.temp).entryList(QDir::Files); }
    QStringList utFiler() const { return QDir(v.ut).entryList(QDir::Files); }

    // The state every job must leave, whether it finished, failed or was stopped: input enabled
    // again, timer1 on and timer2 off, not busy, progress hidden, and the address, title, stream
    // list and parameter list emptied.
    void forventVinduetTilbake() {
        EXPECT_TRUE(v.oppsettAktiv);
        EXPECT_TRUE(v.urlErAktiv);
        EXPECT_TRUE(v.tittelErAktiv);
        EXPECT_TRUE(v.timer1);
        EXPECT_TRUE(v.slippmal);
        EXPECT_FALSE(v.timer2);
        EXPECT_FALSE(v.opptatt);
        EXPECT_FALSE(v.fremdriftSynlig);
        EXPECT_TRUE(v.urlTekst.isEmpty());
        EXPECT_TRUE(v.tittelTekst.isEmpty());
        EXPECT_EQ(int(v.strommer.size()), 0);
        EXPECT_TRUE(v.program().ParamListe.isEmpty());
    }

    TestVisning v;
};

TEST_F(Nedlasting, VideoBlirMkvMedLydUndertekstOgKapitler) {
    // Debug makes the job log its ffmpeg command lines, which lets the remux's output name be
    // checked below.
    v.settValg(Valg::Debug, true);
    v.settValg(Valg::UndertekstAutoPaa, true);
    v.settValg(Valg::VisNedlastet, true);
    v.program().VttFilnavn = kopi(Testmedier::hent().vtt, "Temp-VmtStr-x-temp-subs.vtt");
    v.program().KapFilnavn = kopi(Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
    v.program().BildeFilnavn = kopi(Testmedier::hent().bilde, "Temp-VmtStr-x-temp-cover.jpg");
    // Stream 0 downloads video and audio in separate steps, and the remux joins them with the
    // subtitles, chapters and cover.
    v.settValgtStrom(0);

    startNedlasting(v);

    const QString mkv = v.ut + "/Dagsrevyen 21 - Fjernsyn for alle.mkv";
    ASSERT_TRUE(QFileInfo::exists(mkv)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Starter nedlasting av KUN VIDEO via ffmpeg.exe..."));
    EXPECT_TRUE(v.loggHar("Starter nedlasting av KUN AUDIO via ffmpeg.exe..."));
    EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + mkv + " opprettet"));
    // The remux writes under a name of its own, which becomes the final one once the file is checked.
    EXPECT_TRUE(v.loggHar(" -disposition:s:s:0 default+forced -y \"" + v.ut +
                          "/Dagsrevyen 21 - Fjernsyn for alle.ufullstendig.mkv\""));
    // VisNedlastet shows the finished file once, under its final name.
    EXPECT_EQ(v.vist, QStringList{mkv});

    const QJsonObject info = Ffprobe(mkv);
    ASSERT_EQ(FfprobeStrommer(info, "video").size(), 1);
    EXPECT_EQ(FfprobeStrommer(info, "video")[0].toObject().value("width").toInt(), 160);
    ASSERT_EQ(FfprobeStrommer(info, "audio").size(), 1);
    EXPECT_EQ(FfprobeStrommer(info, "audio")[0].toObject().value("codec_name").toString(), "aac");
    // Players pick the video and audio tracks to play by their default flags.
    EXPECT_EQ(disposisjon(FfprobeStrommer(info, "video")[0].toObject(), "default"), 1);
    EXPECT_EQ(disposisjon(FfprobeStrommer(info, "audio")[0].toObject(), "default"), 1);
    ASSERT_EQ(FfprobeStrommer(info, "subtitle").size(), 1);
    const QJsonObject sub = FfprobeStrommer(info, "subtitle")[0].toObject();
    EXPECT_EQ(sub.value("codec_name").toString(), "subrip");
    EXPECT_EQ(tag(sub, "language"), "nor");
    // With UndertekstAutoPaa on, the subtitle is marked both default and forced; the next test
    // shows that without it the subtitle is only default.
    EXPECT_EQ(disposisjon(sub, "default"), 1);
    EXPECT_EQ(disposisjon(sub, "forced"), 1);
    EXPECT_EQ(kapittelTitler(info), (QStringList{"Åpning", "Slutt"}));

    // Only the WebVTT file stays behind.
    EXPECT_EQ(tempFiler(), QStringList{"Temp-VmtStr-x-temp-subs.vtt"});
    EXPECT_EQ(utFiler(), QStringList{QFileInfo(mkv).fileName()});
    forventVinduetTilbake();
    // Without command-line arguments the exit code stays -1; runs started from arguments end with
    // 0 or 1.
    EXPECT_EQ(v.avsluttKode, -1);
}

// An .srt file already in the temporary folder is muxed in as the only subtitle and removed
// afterwards.
TEST_F(Nedlasting, UndertekstUtenAutoErBareStandard) {
    v.settValg(Valg::UndertekstAutoPaa, false);
    v.program().SrtFilnavn = v.temp + "/Temp-VmtStr-x-temp-subs.srt";
    QFile srt(v.program().SrtFilnavn);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\r\n00:00:00,500 --> 00:00:01,500\r\nHei\r\n\r\n");
    srt.close();
    v.settValgtStrom(0);
    startNedlasting(v);
    const QJsonObject info = Ffprobe(v.ut + "/Dagsrevyen 21 - Fjernsyn for alle.mkv");
    ASSERT_EQ(FfprobeStrommer(info, "subtitle").size(), 1);
    const QJsonObject sub = FfprobeStrommer(info, "subtitle")[0].toObject();
    EXPECT_EQ(disposisjon(sub, "default"), 1);
    EXPECT_EQ(disposisjon(sub, "forced"), 0);
    EXPECT_TRUE(tempFiler().isEmpty());
}

// Each case gives whether to re-encode to AAC and the file ending to expect; M4aOgMp3 supplies the
// cases.
class Lydnedlasting : public Nedlasting, public testing::WithParamInterface<Lydvalg> {};

TEST_P(Lydnedlasting, LydBlirFilMedKapitlerCoverOgReplayGain) {
    v.settValg(Valg::RekodAAC, GetParam().rekodAAC);
    v.settValg(Valg::ReplayGain, true);
    v.settValg(Valg::FfmpegHack2, true);
    v.program().KapFilnavn = kopi(Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
    v.program().BildeFilnavn = kopi(Testmedier::hent().bilde, "Temp-VmtStr-x-temp-cover.jpg");
    // Stream 1 has audio only, so one download step runs, logged without "KUN".
    v.settValgtStrom(1);

    startNedlasting(v);

    const QString fil = v.ut + "/Dagsrevyen 21 - Fjernsyn for alle" + GetParam().endelse;
    ASSERT_TRUE(QFileInfo::exists(fil)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Starter nedlasting via ffmpeg.exe..."));
    // ForventLydfil checks the saved audio file against the chosen Lydvalg.
    ForventLydfil(fil, GetParam());
    EXPECT_TRUE(tempFiler().isEmpty()) << tempFiler().join(' ').toStdString();
    forventVinduetTilbake();
}

// An audio-only stream that names an audio group says once that it downloads
// audio, fetches each segment once (the group's rendition is the same sound),
// leaves nothing in the temporary folder, and the bar's share of the whole job
// only grows, from the first download to the remux.
class Lydgruppe : public Nedlasting, public testing::WithParamInterface<bool> {};

TEST_P(Lydgruppe, LydstromHentesEnGang) {
    // The parameter picks the fast or the normal download mode; the single "KUN AUDIO" log line is
    // checked only in the normal mode.
    v.oppsett().raskNedlasting = GetParam();
    const QString b = base();
    // The group's rendition and the variant both point at lyd.m3u8, so the job must fetch that
    // sound once, not once for each.
    settStromliste(
        v, QStringList{
               "#EXTM3U",
               b + "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Norsk\",DEFAULT=YES,URI=\"lyd.m3u8\"",
               "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\",AUDIO=\"aud\"",
               b + "lyd.m3u8",
           });
    v.settValgtStrom(0);
    // The server log is emptied first, so only this job's requests are counted.
    tjener->tomLogg();
    startNedlasting(v);
    const QString fil = v.ut + "/Dagsrevyen 21 - Fjernsyn for alle.m4a";
    ASSERT_TRUE(QFileInfo::exists(fil)) << v.logg.join('\n').toStdString();
    EXPECT_FALSE(v.loggHar("KUN VIDEO")) << v.logg.join('\n').toStdString();
    if (!GetParam()) EXPECT_EQ(v.logg.filter("Starter nedlasting av KUN AUDIO via ffmpeg.exe...").size(), 1);

    QHash<QString, int> segmenter;
    // Requests are counted per path for the audio segments; any count above 1 means a segment was
    // fetched twice.
    for (const QJsonObject& f : tjener->foresporsler()) {
        const QString sti = f.value("path").toString();
        if (sti.contains("/medier/lyd_")) ++segmenter[sti];
    }
    EXPECT_FALSE(segmenter.isEmpty());
    for (auto s = segmenter.cbegin(); s != segmenter.cend(); ++s)
        EXPECT_EQ(s.value(), 1) << s.key().toStdString();
    EXPECT_TRUE(tempFiler().isEmpty()) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(QDir(v.temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // prosenter holds each percentage shown, in order; -1 marks the bar's reset and is not part of
    // the job's progress.
    QList<int> vist = v.prosenter;
    vist.removeAll(-1); // the bar given back at the end
    ASSERT_FALSE(vist.isEmpty());
    for (int i = 1; i < vist.size(); ++i)
        EXPECT_GE(vist[i], vist[i - 1]) << i;
    // The bar shows at most 99 while the job runs, never 100.
    EXPECT_LE(vist.last(), 99);
}

INSTANTIATE_TEST_SUITE_P(ToOmgangerOgRask, Lydgruppe, testing::Bool());

// Half way through a job of two downloads (video, then its audio) from a
// server that sends at a steady rate, the time left the job shows as its
// second step starts is within a quarter of the time the job then still
// took. The playlist tells the stream's average rate; the remux after the
// downloads runs on local files, far faster than the network.
TEST_F(Nedlasting, TidIgjenHalvveisStemmer) {
    // The segment media must be ready first; their size sets how long the server waits.
    ASSERT_TRUE(Segmentmedier::hent().klar);
    const QString mappe = Segmentmedier::hent().mappe + "/ts";
    qint64 alle = 0;
    const QStringList segmenter = QDir(mappe).entryList({"*.ts"}, QDir::Files);
    for (const QString& f : segmenter)
        alle += QFileInfo(mappe + '/' + f).size();
    ASSERT_GT(alle, 0);
    // About four seconds for everything: each segment waits as long as its bytes take at that rate.
    const double bytePerMs = double(alle) / 4000.0;
    QJsonArray regler;
    for (const QString& f : segmenter)
        regler << QJsonObject{{"path", "/medier/seg/ts/" + f},
                              {"answer", "pause"},
                              {"ms", int(double(QFileInfo(mappe + '/' + f).size()) / bytePerMs)}};
    tjener->settRegler(regler);
    // The playlist's average rate in bits per second: 1,000,000 bytes over six seconds give
    // 1,333,333, and BANDWIDTH is set 30% above that, 1,733,333.
    const qint64 snitt = alle * 8 / 6; // six seconds of video and audio
    const QString b = base() + "seg/ts/";
    settStromliste(
        v, QStringList{
               "#EXTM3U",
               b + "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Norsk\",DEFAULT=YES,URI=\"lyd.m3u8\"",
               QString("#EXT-X-STREAM-INF:BANDWIDTH=%1,AVERAGE-BANDWIDTH=%2,RESOLUTION=160x90,"
                       "CODECS=\"avc1.42c00d,mp4a.40.2\",AUDIO=\"aud\"")
                   .arg(snitt * 13 / 10)
                   .arg(snitt),
               b + "video.m3u8",
           });
    // Six seconds match the divisor in snitt, so the programme's length and the playlist's rate
    // agree.
    v.program().Sekunder = 6;
    v.settValgtStrom(0);
    struct Avlesning {
        qint64 ms;
        qint64 sekIgjen;
        int prosent;
    };
    QList<Avlesning> avlest;
    // Only readings that carry a time left are kept, each with the monotonic time it arrived.
    v.vedFremdrift = [&](const Fremdrift& f) {
        if (f.sekIgjen >= 0) avlest << Avlesning{MonotonMs(), f.sekIgjen, f.prosent};
    };
    qint64 andreSteg = -1;
    // The log line of the audio step marks when the job's second step started.
    v.vedLogg = [&](const QString& linje) {
        if (linje.startsWith(QLatin1String("Starter nedlasting av KUN AUDIO"))) andreSteg = MonotonMs();
    };
    const qint64 start = MonotonMs();
    startNedlasting(v);
    const qint64 slutt = MonotonMs();
    // The callbacks hold references to this test's locals, so they are cleared before those locals
    // end; the server's pause rules are removed as well.
    v.vedFremdrift = {};
    v.vedLogg = {};
    tjener->settRegler({});
    ASSERT_TRUE(QFileInfo::exists(v.ut + "/Dagsrevyen 21 - Fjernsyn for alle.mkv"))
        << v.logg.join('\n').toStdString();
    ASSERT_GE(andreSteg, 0) << v.logg.join('\n').toStdString();

    std::string alleAvlest = "andre steg etter " + std::to_string(andreSteg - start) + " ms av " +
                             std::to_string(slutt - start) + " ms\n";
    // halvveis is the first reading at or after the start of the second step; its true time left
    // runs from that reading to the job's end.
    const Avlesning* halvveis = nullptr;
    for (const Avlesning& a : avlest) {
        alleAvlest += std::to_string(a.ms - start) + " ms: " + std::to_string(a.prosent) + " %, " +
                      std::to_string(a.sekIgjen) + " s igjen (sant " + std::to_string(slutt - a.ms) +
                      " ms)\n";
        if (!halvveis && a.ms >= andreSteg) halvveis = &a;
    }
    ASSERT_NE(halvveis, nullptr) << alleAvlest;
    const double sant = double(slutt - halvveis->ms) / 1000.0;
    // Worked: if 3 s truly remained, any shown value from 2.25 to 3.75 s passes.
    EXPECT_NEAR(double(halvveis->sekIgjen), sant, 0.25 * sant) << alleAvlest;
    // Neither the whole job's share nor its time left jumps from one end to the other.
    EXPECT_GE(halvveis->prosent, 25) << alleAvlest;
    EXPECT_LE(halvveis->prosent, 75) << alleAvlest;
}

INSTANTIATE_TEST_SUITE_P(M4aOgMp3, Lydnedlasting, M4aOgMp3());

// Podcast jobs run through LastNedPodkast with the title and link set in k; ReplayGain is on, so
// the replay-gain tags are checked in every case.
class Podkast : public Nedlasting {
  protected:
    // k is copied from the window's run when the fixture is built; SetUp then fills in its title
    // and link.
    Kjoring k = v.kjoring();
    void SetUp() override {
        Nedlasting::SetUp();
        k.Tittel = QStringLiteral("Ukens podkast: episode 7");
        k.MediaLenke = (base() + "episode.mp3").toLatin1();
        v.settValg(Valg::ReplayGain, true);
    }
    void forventMp3(bool medBilde) {
        const QString fil = v.ut + "/Ukens podkast: episode 7.mp3";
        ASSERT_TRUE(QFileInfo::exists(fil)) << v.logg.join('\n').toStdString();
        EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + fil + " opprettet"));
        const QJsonObject info = Ffprobe(fil);
        ASSERT_EQ(FfprobeStrommer(info, "audio").size(), 1);
        EXPECT_EQ(FfprobeStrommer(info, "video").size(), medBilde ? 1 : 0);
        if (medBilde) {
            const QJsonObject b = FfprobeStrommer(info, "video")[0].toObject();
            // The cover is stored as an attached picture tagged as the front cover, not as a video
            // track.
            EXPECT_EQ(disposisjon(b, "attached_pic"), 1);
            EXPECT_EQ(tag(b, "comment"), "Cover (front)");
        }
        const QJsonObject format = info.value("format").toObject();
        EXPECT_TRUE(tag(format, "replaygain_track_gain").endsWith(" dB"));
        EXPECT_FALSE(tag(format, "replaygain_track_peak").isEmpty());
        // varslet lists each file the job gave notice of; only the saved mp3 is there.
        EXPECT_EQ(v.varslet, QStringList{fil});
    }
};

TEST_F(Podkast, EpisodeBlirMp3MedCoverOgMerker) {
    v.program().BildeFilnavn = kopi(Testmedier::hent().bilde, "Temp-VmtStr-x-temp-cover.jpg");
    v.styring().jobber().LastNedPodkast(Win1252(k.MediaLenke), k.Tittel);
    forventMp3(true);
    EXPECT_TRUE(v.oppsettAktiv); // given back once the episode is saved
}

TEST_F(Podkast, EpisodeUtenCoverBlirOgsaMp3) {
    v.styring().jobber().LastNedPodkast(Win1252(k.MediaLenke), k.Tittel);
    forventMp3(false);
}

// An existing file with the episode's name is left alone; the new file gets " (2)", and the old
// one keeps its 6 bytes.
TEST_F(Podkast, EpisodeSomFinnesLagresVedSiden) {
    const QString gammel = v.ut + "/Ukens podkast: episode 7.mp3";
    {
        QFile f(gammel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("gammel");
    }
    v.styring().jobber().LastNedPodkast(Win1252(k.MediaLenke), k.Tittel);
    const QString ny = v.ut + "/Ukens podkast: episode 7 (2).mp3";
    ASSERT_TRUE(QFileInfo::exists(ny)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + ny + " opprettet"));
    EXPECT_EQ(v.varslet, QStringList{ny});
    EXPECT_EQ(QFileInfo(gammel).size(), 6);
}

TEST_F(Podkast, ManifestetPaProgramApiGirMp3Adressen) {
    // The fake server answers for the program API's host as well, so the manifest request is both
    // answered and logged.
    tjener->brukSomEndepunkter();
    k.MediaLenke = "https://psapi.vmt.localhost/radio/catalog/podcast/ep7";
    // PodkastManifest writes the mp3 address from the manifest back into k.MediaLenke.
    PodkastManifest(k);
    EXPECT_EQ(k.MediaLenke, (base() + "episode.mp3").toLatin1());
    bool sett = false;
    // The request must have gone to the API host, with the podcast path and the eea-portability
    // query.
    for (const QJsonObject& f : tjener->foresporsler())
        if (f.value("host").toString() == "psapi.vmt.localhost" &&
            f.value("path").toString() == "/playback/manifest/podcast/ep7?eea-portability=true")
            sett = true;
    EXPECT_TRUE(sett);
}

TEST_F(Podkast, LukketVinduStopperOverforingen) {
    // The slow endpoint sends 50,000,000 bytes with pauses of 200 ms, so the abort after one
    // second comes in the middle of the transfer.
    k.MediaLenke = (tjener->adresse("127.0.0.1") + "/_/slow?n=50000000&ms=200").toLatin1();
    QTimer::singleShot(1000, [&] { AvbrytJobb(v); });
    v.styring().jobber().LastNedPodkast(Win1252(k.MediaLenke), k.Tittel);
    EXPECT_TRUE(v.loggHar("Feil: Avbrutt"));
    EXPECT_TRUE(tempFiler().isEmpty()) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(utFiler().isEmpty());
    // No cover or save step runs after the abort, and nothing is left in either folder.
    EXPECT_FALSE(v.loggHar("Legger til cover") || v.loggHar("Lagrer podcast"));
}

// "Avbryt" handled while the line before the transfer lets the events run:
// the episode is not asked for at all.
TEST_F(Podkast, AvbrytRettForOverforingenHenterIngenting) {
    // The abort is pressed from the log callback, at the line logged just before the transfer
    // starts.
    v.vedLogg = [this](const QString& linje) {
        if (linje == QLatin1String("Fant podcast .mp3, laster ned...")) AvbrytNedlasting(v);
    };
    tjener->tomLogg();
    v.styring().jobber().LastNedPodkast(Win1252(k.MediaLenke), k.Tittel);
    v.vedLogg = {};
    for (const QJsonObject& f : tjener->foresporsler())
        EXPECT_FALSE(f.value("path").toString().endsWith("episode.mp3"));
    EXPECT_TRUE(tempFiler().isEmpty()) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(utFiler().isEmpty());
    EXPECT_FALSE(v.loggHar("Legger til cover") || v.loggHar("Lagrer podcast"));
}

TEST_F(Nedlasting, StoppetServerGirFeilEtterTreForsokOgBeholderNedlastingen) {
    v.settValg(Valg::Debug, true);
    // Arguments make this a command-line run, so the failure must end with exit code 1.
    v.args = QStringList{v.urlTekst};
    Program& p = v.program();
    p.ParamListe[8] = base() + "stopp.m3u8";
    p.ParamListe[7] = "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=160x90";
    p.strommer = {StromOppforingFra(p.ParamListe, 7)};
    v.visStrommer({"BANDWIDTH=200000, RESOLUTION=160x90"});
    v.settValgtStrom(0);

    // The watchdog's time runs ten times faster: 15 s without growth take 1.5 s.
    const qint64 start = MonotonMs();
    QElapsedTimer ekte;
    ekte.start();
    // The clock is replaced only for this job and restored right after, so later tests run on the
    // real clock.
    settKlokke([start, ekte] { return start + ekte.elapsed() * 10; });
    startNedlasting(v);
    settKlokke({});

    // A stream that stops is not a programme: three tries, then a failure
    // that says why, and what came stays for another try.
    const QString logg = v.logg.join('\n');
    // Each of the three tries ends with one timeout; tries 2 and 3 are logged as retries, followed
    // by the failure with its reason.
    EXPECT_EQ(v.logg.filter("Debug: Time-out, lukker prosess etter 15 sekunder inaktivitet.").size(), 3)
        << logg.toStdString();
    EXPECT_TRUE(v.loggHar("Prøver igjen (2 av 3) etter feil: stoppet etter 15 sekunder uten fremdrift"));
    EXPECT_TRUE(v.loggHar("Prøver igjen (3 av 3) etter feil: stoppet etter 15 sekunder uten fremdrift"));
    EXPECT_TRUE(v.loggHar("Feil! Nedlastingen mislyktes: stoppet etter 15 sekunder uten fremdrift"));
    EXPECT_FALSE(v.loggHar("fullført"));
    EXPECT_FALSE(v.loggHar("Remux i ffmpeg.exe"));
    const QString mkv = v.ut + "/Dagsrevyen 21 - Fjernsyn for alle.mkv";
    EXPECT_TRUE(v.loggHar("Feil! Filen " + mkv + " ble ikke opprettet!"));
    EXPECT_TRUE(utFiler().isEmpty()) << utFiler().join(' ').toStdString();
    // Exactly one partial video file is kept, and the log names it by its full path.
    const QStringList video = tempFiler().filter("temp-video.mkv");
    ASSERT_EQ(video.size(), 1) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(v.loggHar("Info: Beholder de midlertidige filene: " + v.temp + '/' + video[0]));
    EXPECT_EQ(v.avsluttKode, 1);
    forventVinduetTilbake();
}

TEST_F(Nedlasting, KommandolinjekjoringEnderMedRiktigStatus) {
    // Stream 1 run from arguments ends with code 0. The second window below has an ffmpeg path in
    // a folder that does not exist.
    v.args = QStringList{v.urlTekst};
    v.settValgtStrom(1);
    startNedlasting(v);
    EXPECT_EQ(v.avsluttKode, 0);

    TestVisning feil;
    feil.kjorAnalyse = false;
    feil.tittelTekst = QStringLiteral("https://tv.vmt.localhost/program/X");
    feil.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/X"));
    feil.args = QStringList{feil.urlTekst};
    feil.ffmpeg = feil.temp + "/finnes-ikke/ffmpeg";
    settStromliste(feil, base());
    feil.settValgtStrom(0);
    startNedlasting(feil);
    // The path is refused before any download step starts, so the run ends with 1.
    EXPECT_EQ(feil.avsluttKode, 1);
    // Refused before any step ran, with the message that names the tool.
    EXPECT_TRUE(feil.loggHar("Feil! Sti til ffmpeg.exe ikke korrekt!"));
    EXPECT_FALSE(feil.loggHar("Starter nedlasting"));
}

TEST_F(Nedlasting, FiendtligeTitlerBlirIUtmappen) {
    const QString titler[] = {"../../utenfor", "/tmp/utenfor", "-y",
                              ".skjult",       "..",           QString(300, QChar(u'å'))};
    // Each hostile title is saved as its own audio-only file in the output folder.
    for (const QString& tittel : titler) {
        v.tittelTekst = tittel;
        v.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/A"));
        settStromliste(v, base());
        v.settValgtStrom(1);
        startNedlasting(v);
        EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført")) << tittel.toStdString();
        v.logg.clear();
    }
    EXPECT_EQ(utFiler().size(), 6) << utFiler().join(" | ").toStdString();
    for (const QString& f : utFiler()) {
        // No name starts with '.' or '-', and each stays within 255 bytes of UTF-8; the 300 'å'
        // title alone is 600 bytes before it is cut.
        EXPECT_FALSE(f.startsWith('.') || f.startsWith('-')) << f.toStdString();
        EXPECT_LE(f.toUtf8().size(), 255);
        EXPECT_TRUE(f.endsWith(".m4a"));
    }
    // Nothing was written beside the output folder.
    EXPECT_EQ(QDir(v.rot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"prog", "temp", "ut"}));
}

// A naming rule puts a programme in a folder of its own below the output
// folder, "Mediebibliotek" with its .nfo file, poster and tags; a hostile
// title or rule never writes beside the output folder.
TEST_F(Nedlasting, NavneregelForEttProgram) {
    // The Mediebibliotek rule makes a folder named after the title with the m4a, a <movie> .nfo
    // and poster.jpg, a byte-for-byte copy of the cover, and it sets the file's title tag.
    v.oppsett().filnavn = QStringLiteral("Mediebibliotek");
    v.program().BildeFilnavn = kopi(Testmedier::hent().bilde, "Temp-VmtStr-x-temp-cover.jpg");
    v.settValgtStrom(1);
    startNedlasting(v);
    const QString mappe = v.ut + "/Dagsrevyen 21 - Fjernsyn for alle";
    const QString m4a = mappe + "/Dagsrevyen 21 - Fjernsyn for alle.m4a";
    ASSERT_TRUE(QFileInfo::exists(m4a)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + m4a + " opprettet"));
    EXPECT_EQ(QDir(mappe).entryList(QDir::Files),
              (QStringList{"Dagsrevyen 21 - Fjernsyn for alle.m4a", "Dagsrevyen 21 - Fjernsyn for alle.nfo",
                           "poster.jpg"}));
    QFile nfo(mappe + "/Dagsrevyen 21 - Fjernsyn for alle.nfo");
    ASSERT_TRUE(nfo.open(QIODevice::ReadOnly));
    const QByteArray xml = nfo.readAll();
    EXPECT_TRUE(xml.contains("<movie>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<title>Dagsrevyen 21 - Fjernsyn for alle</title>")) << xml.constData();
    QFile kilde(Testmedier::hent().bilde), poster(mappe + "/poster.jpg");
    ASSERT_TRUE(kilde.open(QIODevice::ReadOnly) && poster.open(QIODevice::ReadOnly));
    EXPECT_EQ(poster.readAll(), kilde.readAll());
    const QJsonObject info = Ffprobe(m4a);
    EXPECT_EQ(tag(info.value("format").toObject(), "title"), "Dagsrevyen 21 - Fjernsyn for alle");
    // Every file went into the programme's folder; none is at the output folder's top level.
    EXPECT_EQ(utFiler(), QStringList());

    // A rule built from ".." parts and placeholders, combined with hostile titles, must still keep
    // every file below the output folder.
    v.oppsett().filnavn = QStringLiteral("../{tittel}/../{id}/{tittel}");
    for (const QString& tittel :
         {QStringLiteral("../../utenfor"), QStringLiteral("/tmp/x"), QStringLiteral("..")}) {
        v.tittelTekst = tittel;
        v.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/A"));
        settStromliste(v, base());
        v.settValgtStrom(1);
        startNedlasting(v);
        EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført")) << tittel.toStdString();
        v.logg.clear();
    }
    EXPECT_EQ(QDir(v.rot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"prog", "temp", "ut"}));
    QStringList laget;
    for (QDirIterator it(v.ut, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        laget << QDir(v.ut).relativeFilePath(it.next());
    laget.sort();
    // Worked from the expected names: "/" in a title turns into "_" and leading dots into "_", so
    // "../../utenfor" becomes "___.._utenfor" and "/tmp/x" becomes "_tmp_x"; ".." alone leaves no
    // title, and its file is saved as "uten tittel.m4a".
    EXPECT_EQ(laget,
              (QStringList{"Dagsrevyen 21 - Fjernsyn for alle/Dagsrevyen 21 - Fjernsyn for alle.m4a",
                           "Dagsrevyen 21 - Fjernsyn for alle/Dagsrevyen 21 - Fjernsyn for alle.nfo",
                           "Dagsrevyen 21 - Fjernsyn for alle/poster.jpg", "___.._utenfor/___.._utenfor.m4a",
                           "_tmp_x/_tmp_x.m4a", "uten tittel.m4a"}));
}

// A final file already there stays; the new one is saved beside it and the
// log names that one, in both download modes; "Overskriv filer som finnes"
// replaces it instead.
TEST_F(Nedlasting, FilSomFinnesBeholdesOgDenNyeLagresVedSiden) {
    const QString navn = QStringLiteral("Dagsrevyen 21 - Fjernsyn for alle");
    for (const bool rask : {false, true}) {
        // The output folder is made anew in each mode, so the file counts start from zero.
        QDir(v.ut).removeRecursively();
        QDir().mkpath(v.ut);
        v.oppsett().raskNedlasting = rask;
        v.settValg(Valg::OverskrivFiler, false);
        const QString gammel = v.ut + '/' + navn + ".m4a";
        {
            QFile f(gammel);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("gammel");
        }
        const auto lagre = [&] {
            v.logg.clear();
            v.tittelTekst = navn;
            v.urlTekst = QStringLiteral("https://tv.vmt.localhost/program/DNPR1");
            settStromliste(v, base());
            v.settValgtStrom(1);
            startNedlasting(v);
        };
        const auto innhold = [](const QString& fil) {
            QFile f(fil);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        // Two more saves get " (2)" and then " (3)"; the old file keeps its content each time.
        for (const char* nummer : {" (2)", " (3)"}) {
            lagre();
            const QString ny = v.ut + '/' + navn + nummer + ".m4a";
            ASSERT_TRUE(QFileInfo::exists(ny)) << rask << '\n' << v.logg.join('\n').toStdString();
            EXPECT_EQ(FfprobeStrommer(Ffprobe(ny), "audio").size(), 1);
            EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + ny + " opprettet"));
            EXPECT_TRUE(
                v.loggHar("Info: " + gammel + " finnes fra før og blir liggende; den nye filen heter " + ny));
            EXPECT_EQ(innhold(gammel), "gammel");
        }
        EXPECT_EQ(utFiler().size(), 3) << utFiler().join(" | ").toStdString();

        // With OverskrivFiler on, the plain name is reused and the old file replaced, so the count
        // stays at 3 and no "finnes fra før" line is logged.
        v.settValg(Valg::OverskrivFiler, true);
        lagre();
        EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + gammel + " opprettet"))
            << v.logg.join('\n').toStdString();
        EXPECT_FALSE(v.loggHar("finnes fra før"));
        EXPECT_EQ(FfprobeStrommer(Ffprobe(gammel), "audio").size(), 1);
        EXPECT_EQ(utFiler().size(), 3) << utFiler().join(" | ").toStdString();
    }
}

TEST_F(Nedlasting, TempfilenBeholdesNarSluttfilenUteblir) {
    // The output folder does not exist, so the final file cannot be made; the downloaded
    // temp-audio.m4a stays and the log names it.
    v.oppsett().ut = v.ut + "/finnes-ikke";
    v.settValgtStrom(1);
    startNedlasting(v);
    ASSERT_EQ(tempFiler().size(), 1);
    const QString temp = v.temp + "/" + tempFiler().first();
    EXPECT_TRUE(temp.endsWith("temp-audio.m4a"));
    EXPECT_TRUE(v.loggHar("Feil! Filen " + v.oppsett().ut +
                          "/Dagsrevyen 21 - Fjernsyn for alle.m4a ble ikke opprettet!"));
    EXPECT_TRUE(v.loggHar(temp));
    forventVinduetTilbake();
}

// ffmpeg fails on a file it cannot read and gives neither an ffmetadata
// export nor a replay-gain report: the chapters are kept, the tags left out.
TEST_F(Nedlasting, UtenEksportOgRapportFortsetterMedMelding) {
    // KapittelKonvertering and ReplayGainMaling are called directly on a file that does not exist,
    // so every ffmpeg call in them fails.
    Jobb& j = v.jobb();
    j.program.KapFilnavn = kopi(Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
    const QString lyd = v.temp + "/finnes-ikke.m4a";
    KapittelKonvertering(j, lyd);
    EXPECT_TRUE(v.loggHar("Info: Bruker ikke metadataeksporten siden ffmpeg.exe feilet"));
    const QStringList meta = LesLinjerUtf8(j.MetaFilnavn);
    ASSERT_FALSE(meta.isEmpty());
    EXPECT_EQ(meta.first(), ";FFMETADATA1");
    EXPECT_TRUE(meta.contains("title=Åpning"));
    // No sound to measure: the last chapter ends a hundredth after its start.
    EXPECT_TRUE(meta.contains("END=251")) << meta.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Info: Fant ikke lengden på lyden"));

    // A failed measurement reports nothing found and leaves ReplayValg empty, so the file is saved
    // without Replay Gain tags.
    const ReplayGainVerdier rg = ReplayGainMaling(j, lyd);
    EXPECT_FALSE(rg.funnet);
    EXPECT_TRUE(j.ReplayValg.isEmpty());
    EXPECT_TRUE(v.loggHar("Info: Lagrer uten Replay Gain siden målingen i ffmpeg.exe feilet"));
}

TEST_F(Nedlasting, IngenValgtStromGjorIngenting) {
    // -1 means no stream is chosen: nothing is logged, and the window keeps its input and both
    // streams.
    v.settValgtStrom(-1);
    startNedlasting(v);
    EXPECT_TRUE(v.logg.isEmpty());
    EXPECT_TRUE(v.oppsettAktiv);
    EXPECT_TRUE(v.urlErAktiv);
    EXPECT_EQ(int(v.strommer.size()), 2);
}

TEST_F(Nedlasting, UtenStromadresseGisVinduetTilbake) {
    v.args = QStringList{v.urlTekst};
    // An empty parameter list and an entry with no address: the job logs both errors, ends with 1
    // and leaves no temporary file.
    v.program().ParamListe.clear();
    v.program().KapFilnavn = kopi(Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
    StromOppforing utenAdresse;
    utenAdresse.tekst = "RESOLUTION=160x90";
    v.program().strommer = {utenAdresse};
    v.visStrommer({utenAdresse.tekst});
    v.settValgtStrom(0);
    startNedlasting(v);
    EXPECT_TRUE(v.loggHar("Feil! Fant ikke url til valgt stream!"));
    EXPECT_TRUE(v.loggHar("Info: Fant ingen gyldig BANDWIDTH for valgt stream"));
    EXPECT_EQ(v.avsluttKode, 1);
    EXPECT_TRUE(tempFiler().isEmpty());
    forventVinduetTilbake();
}

// Closing the window (or a termination signal) stops the job; what was
// downloaded stays for another try and the log names it.
TEST_F(Nedlasting, LukketVinduStopperJobbenOgBeholderNedlastingen) {
    QStringList linjer = v.program().ParamListe;
    linjer[6] = base() + "stopp.m3u8";
    settStromliste(v, linjer);
    v.program().KapFilnavn = kopi(Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
    v.settValgtStrom(0);
    bool startet = false;
    // After 1.5 s the partial video must already exist; AvbrytJobb then acts as the closed window.
    QTimer::singleShot(1500, [&] {
        startet = !tempFiler().filter("temp-video.mkv").isEmpty();
        AvbrytJobb(v);
    });
    startNedlasting(v);
    EXPECT_TRUE(startet);
    const QStringList video = tempFiler().filter("temp-video.mkv");
    ASSERT_EQ(video.size(), 1) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(v.program().KapFilnavn));
    // The log names each kept file, separated by ", ": the partial video and then the chapter
    // file.
    EXPECT_TRUE(v.loggHar("Info: Beholder de midlertidige filene: " + v.temp + '/' + video[0] + ", " +
                          v.program().KapFilnavn));
    EXPECT_TRUE(utFiler().isEmpty());
    // No later step ran.
    EXPECT_FALSE(v.loggHar("Starter nedlasting av KUN AUDIO"));
    EXPECT_FALSE(v.loggHar("Remux"));
}

// "Avbryt" pressed while the line before the video step lets the events run:
// the step does not start, where it would otherwise run to its end first.
TEST_F(Nedlasting, AvbrytRettForEtStegStarterDetIkke) {
    // Debug logs the "Kjører" line before each step's command; the callback presses Avbryt at the
    // first one for the video step.
    v.settValg(Valg::Debug, true);
    v.settValgtStrom(0);
    int trykk = 0;
    v.vedLogg = [&](const QString& linje) {
        if (!trykk && linje.startsWith(QStringLiteral("Debug: Kjører ")) &&
            linje.contains(QLatin1String("temp-video"))) {
            ++trykk;
            AvbrytNedlasting(v);
        }
    };
    startNedlasting(v);
    v.vedLogg = {};
    // The callback must have pressed exactly once, so the abort came before the video step and not
    // later.
    EXPECT_EQ(trykk, 1);
    EXPECT_TRUE(tempFiler().filter("temp-video.mkv").isEmpty()) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(v.loggHar("Nedlastingen ble avbrutt.")) << v.logg.join('\n').toStdString();
    EXPECT_FALSE(v.loggHar("Starter nedlasting av KUN AUDIO"));
    EXPECT_TRUE(utFiler().isEmpty());
    // No job is left running after the abort.
    EXPECT_FALSE(JobbKjorer(v));
    forventVinduetTilbake();
}

// "Avbryt" during the video download: the program stops, the download stays
// and is named, and the window comes back as after any job.
TEST_F(Nedlasting, AvbrytBeholderNedlastingenOgGirVinduetTilbake) {
    // The same stalled video step as above, but stopped with the Avbryt button in a command-line
    // run, which ends with code 1.
    QStringList linjer = v.program().ParamListe;
    linjer[6] = base() + "stopp.m3u8";
    settStromliste(v, linjer);
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    bool startet = false;
    QTimer::singleShot(1500, [&] {
        startet = !tempFiler().filter("temp-video.mkv").isEmpty();
        AvbrytNedlasting(v);
    });
    startNedlasting(v);
    EXPECT_TRUE(startet);
    EXPECT_FALSE(tempFiler().filter("temp-video.mkv").isEmpty()) << tempFiler().join(' ').toStdString();
    EXPECT_TRUE(v.loggHar("Info: Beholder de midlertidige filene: "));
    EXPECT_TRUE(v.loggHar("Nedlastingen ble avbrutt."));
    EXPECT_FALSE(v.loggHar("Starter nedlasting av KUN AUDIO"));
    EXPECT_TRUE(utFiler().isEmpty());
    EXPECT_EQ(v.avsluttKode, 1);
    EXPECT_FALSE(JobbKjorer(v));
    forventVinduetTilbake();
}

} // namespace
