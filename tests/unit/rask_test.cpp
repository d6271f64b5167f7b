// "Rask nedlasting" against the fake server with the real ffmpeg and
// mkvpropedit: the one-pass file against the file of the two-pass job, a
// pass that fails or is stopped, and audio-only streams.

#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Nedlasting.h"
#include "download/RaskNedlasting.h"
#include "download/Segmenthenting.h"
#include "platform/Prosess.h"
#include "settings/Innstillinger.h"
#include "support/FalskTjener.h"
#include "support/Lydsjekk.h"
#include "support/Medietest.h"
#include "support/Pausemaler.h"
#include "support/Segmentmedier.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"
#include "web/Tekst.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace vmt;

namespace {

const QString Tittel = QStringLiteral("Dagsrevyen 21 - Fjernsyn for alle");

class Rask : public Medietest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(v.ffmpeg.isEmpty());
        ASSERT_FALSE(v.mkvpropedit.isEmpty());
        forbered(v);
        v.oppsett().raskNedlasting = true;
        // A segment tried again after 10 ms, not seconds; one that stalls for 0.4 s is stuck.
        settSegmentPause(10);
        settSegmentStopp(400);
        tjener->settRegler({});
    }
    void TearDown() override {
        settSegmentPause(1000);
        settSegmentStopp(15000);
        tjener->settRegler({});
    }

    // A programme as the analysis leaves it: the stream list, subtitles and
    // chapters in the window's temporary folder.
    static void forbered(TestVisning& w) {
        w.kjorAnalyse = false;
        w.tittelTekst = Tittel;
        w.taAdresse(QStringLiteral("https://tv.vmt.localhost/program/DNPR1"));
        w.program().Sekunder = 4;
        w.settValg(Valg::Debug, true);
        w.settValg(Valg::UndertekstAutoPaa, true);
        settStromliste(w, base());
        w.program().VttFilnavn = kopi(w, Testmedier::hent().vtt, "Temp-VmtStr-x-temp-subs.vtt");
        w.program().KapFilnavn = kopi(w, Testmedier::hent().kapitler, "Temp-VmtStr-x-temp-chapters1.txt");
        w.program().BildeFilnavn = kopi(w, Testmedier::hent().bilde, "Temp-VmtStr-x-temp-cover.jpg");
    }

    static QString kopi(TestVisning& w, const QString& fra, const QString& navn) {
        const QString til = w.temp + QLatin1Char('/') + navn;
        QFile::copy(fra, til);
        return til;
    }

    // The video stream with its playlist replaced (the audio rendition stays).
    void medVideo(TestVisning& w, const QString& spilleliste) {
        QStringList linjer = w.program().ParamListe;
        linjer[6] = base() + spilleliste;
        settStromliste(w, linjer);
    }

    static QStringList filer(const QString& mappe) { return QDir(mappe).entryList(QDir::Files); }
    static QStringList segmentmapper(const TestVisning& w) {
        return QDir(w.temp).entryList({"Temp-VmtStr-segmenter-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    void forventVinduetTilbake() {
        EXPECT_TRUE(v.oppsettAktiv);
        EXPECT_TRUE(v.urlErAktiv);
        EXPECT_FALSE(v.timer2);
        EXPECT_FALSE(v.opptatt);
        EXPECT_FALSE(v.fremdriftSynlig);
        EXPECT_FALSE(JobbKjorer(v));
    }

    TestVisning v;
};

// What a player sees of a file: each stream's kind, codec, language, name
// and flags, and each chapter's start and title.
QStringList spor(const QString& fil) {
    const QJsonObject info = Ffprobe(fil);
    QStringList ut;
    for (const QJsonValue& s : info.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject o = s.toObject();
        ut << QStringLiteral("%1 %2 sprak=%3 navn=%4 default=%5 forced=%6 bilde=%7")
                  .arg(o.value("codec_type").toString(), o.value("codec_name").toString(), tag(o, "language"),
                       tag(o, "title"))
                  .arg(disposisjon(o, "default"))
                  .arg(disposisjon(o, "forced"))
                  .arg(disposisjon(o, "attached_pic"));
    }
    for (const QJsonValue& k : info.value(QStringLiteral("chapters")).toArray())
        ut << QStringLiteral("kapittel %1 %2")
                  .arg(k.toObject().value("start_time").toString(), tag(k.toObject(), "title"));
    return ut;
}

// Variants of the programme that take different roads through the remux.
struct Variant {
    const char* navn;
    std::function<void(TestVisning&)> lag;
    // The pass read a pipe per track while the fetch ran (not where the
    // same rendition is two tracks: a pipe is read once).
    bool strom = true;
};

class SammeSomToPass : public Rask, public testing::WithParamInterface<Variant> {};

TEST_P(SammeSomToPass, EttPassGirSammeSporSomNedlastingOgRemux) {
    TestVisning topass;
    forbered(topass);
    GetParam().lag(topass);
    topass.settValgtStrom(0);
    startNedlasting(topass);
    const QString forventet = topass.ut + QLatin1Char('/') + Tittel + ".mkv";
    ASSERT_TRUE(QFileInfo::exists(forventet)) << topass.logg.join('\n').toStdString();

    GetParam().lag(v);
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    startNedlasting(v);
    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    ASSERT_TRUE(QFileInfo::exists(mkv)) << v.logg.join('\n').toStdString();
    EXPECT_EQ(v.avsluttKode, 0);

    const QStringList ettPass = spor(mkv);
    EXPECT_EQ(ettPass, spor(forventet));
    // The chapters' ends too: the pass writes them (the last one with the
    // length the playlists promise), mkvpropedit leaves them to the player.
    const QJsonArray slutter = Ffprobe(mkv).value("chapters").toArray();
    const QJsonArray toPassSlutter = Ffprobe(forventet).value("chapters").toArray();
    ASSERT_EQ(slutter.size(), toPassSlutter.size());
    for (qsizetype i = 0; i < slutter.size(); ++i)
        EXPECT_NEAR(slutter[i].toObject().value("end_time").toString().toDouble(),
                    toPassSlutter[i].toObject().value("end_time").toString().toDouble(), 0.15)
            << i;
    // Subtitles and chapters went in with the pass: no conversion, no mkvpropedit.
    EXPECT_FALSE(v.loggHar("Konvertering i ffmpeg.exe av teksting"));
    EXPECT_FALSE(v.loggHar("Starter mkvpropedit.exe for å legge inn kapitler"));
    EXPECT_TRUE(v.loggHar("-f ffmetadata -i \"")) << v.logg.join('\n').toStdString();
    const double lengde = Ffprobe(mkv).value("format").toObject().value("duration").toString().toDouble();
    const double toPassLengde =
        Ffprobe(forventet).value("format").toObject().value("duration").toString().toDouble();
    EXPECT_NEAR(lengde, toPassLengde, 0.15);
    EXPECT_GT(lengde, 3.5);
    EXPECT_TRUE(ettPass.contains("kapittel 2.500000 Slutt")) << ettPass.join('\n').toStdString();
    EXPECT_EQ(ettPass.filter("video h264").size(), 1);
    // The program fetched the segments; one ffmpeg pass read them from the
    // temporary folder, and nothing from the web.
    EXPECT_TRUE(v.loggHar("Henter segmentene, 6 samtidige nedlastinger..."));
    EXPECT_TRUE(v.loggHar("Segmentene er hentet: "));
    EXPECT_TRUE(v.loggHar("Starter rask nedlasting via ffmpeg.exe"));
    EXPECT_FALSE(v.loggHar("KUN VIDEO") || v.loggHar("KUN AUDIO") || v.loggHar("Remux i ffmpeg"));
    EXPECT_TRUE(v.loggHar("-thread_queue_size 512 -protocol_whitelist file -i \"" + v.temp +
                          "/Temp-VmtStr-segmenter-"))
        << v.logg.join('\n').toStdString();
    EXPECT_FALSE(v.loggHar("-i \"http"));
    EXPECT_EQ(v.loggHar("/spor1.strom\""), GetParam().strom) << v.logg.join('\n').toStdString();
    EXPECT_FALSE(v.loggHar("Info: Passet mens segmentene ble hentet"));
    // The folder went once the file was checked.
    EXPECT_TRUE(segmentmapper(v).isEmpty());
    EXPECT_TRUE(v.loggHar("Nedlasting og remuxing fullført - " + mkv + " opprettet"));
    const QStringList temp = filer(v.temp);
    EXPECT_TRUE(temp.filter(".vtt").size() == temp.size()) << temp.join(' ').toStdString();
    EXPECT_EQ(filer(v.ut), QStringList{QFileInfo(mkv).fileName()});
    forventVinduetTilbake();
}

INSTANTIATE_TEST_SUITE_P(
    Varianter, SammeSomToPass,
    testing::Values(Variant{"EttLydsporEnTeksting", [](TestVisning&) {}},
                    // Two renditions of the group and two subtitle tracks: every
                    // track mapped by hand with its own language, name and flag.
                    Variant{"AlleLydsporOgFlereTekster",
                            [](TestVisning& w) {
                                QStringList l = w.program().ParamListe;
                                l.insert(5, Medietest::base() +
                                                "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Synstolk\","
                                                "LANGUAGE=\"no\",URI=\"lyd.m3u8\"");
                                settStromliste(w, l);
                                w.oppsett().spor.alleLydspor = true;
                                const QString vtt = w.program().VttFilnavn;
                                w.program().VttFilnavn.clear();
                                QFile::copy(vtt, w.temp + "/Temp-VmtStr-x-temp-subs-2.vtt");
                                w.program().undertekstspor = {
                                    {vtt, "ttv", "nor", "Norsk (teksting)", false},
                                    {w.temp + "/Temp-VmtStr-x-temp-subs-2.vtt", "nor", "nor", "Norsk", true}};
                            },
                            false},
                    // Fragmented MP4 with #EXT-X-MAP in both tracks.
                    Variant{"Fmp4MedMap",
                            [](TestVisning& w) { settStromliste(w, Medietest::base() + "fmp4/"); }},
                    // The video's segments encrypted with AES-128.
                    Variant{"Aes128",
                            [](TestVisning& w) {
                                ASSERT_TRUE(Segmentmedier::hent().klar);
                                settStromliste(w, Medietest::base() + "seg/aes/");
                            }},
                    // Each track one file, read by byte ranges.
                    Variant{"Byteomrader",
                            [](TestVisning& w) {
                                ASSERT_TRUE(Segmentmedier::hent().klar);
                                settStromliste(w, Medietest::base() + "seg/byte/");
                            }}),
    [](const testing::TestParamInfo<Variant>& i) { return std::string(i.param.navn); });

// A pass that does not end well leaves nothing under the final name and no
// unfinished file; what it read stays, and the log says why.
TEST_F(Rask, FeiletPassEtterlaterIngenFil) {
    v.args = QStringList{v.urlTekst};
    // An earlier file of the same name survives a failed pass.
    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    QFile gammel(mkv);
    ASSERT_TRUE(gammel.open(QIODevice::WriteOnly));
    gammel.write("forrige");
    gammel.close();
    medVideo(v, "finnes-ikke.m3u8");
    const QString kapitler = v.program().KapFilnavn;
    v.settValgtStrom(0);
    startNedlasting(v);

    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente spillelisten ")) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("404")) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Feil! Filen " + mkv + " ble ikke opprettet!"));
    EXPECT_EQ(v.avsluttKode, 1);
    EXPECT_EQ(filer(v.ut), QStringList{QFileInfo(mkv).fileName()});
    EXPECT_EQ(LesFil(mkv), QByteArray("forrige"));
    // The converted subtitles and the chapters stay for another try.
    EXPECT_TRUE(QFileInfo::exists(kapitler));
    EXPECT_TRUE(v.loggHar("Info: Beholder de midlertidige filene: "));
    EXPECT_TRUE(v.loggHar(kapitler));
    forventVinduetTilbake();
}

// The stream stops sending after ten seconds of media: the stalled segment
// is tried again and again, then the job ends without a final file, with
// the segments it got kept for the next try.
TEST_F(Rask, StoppetSegmentGirIngenSluttfil) {
    medVideo(v, "stopp.m3u8");
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    QString storrelse;
    QTimer klokke;
    klokke.setInterval(20);
    QObject::connect(&klokke, &QTimer::timeout, [&] {
        if (v.label1Synlig && v.label1.contains("segmenter")) storrelse = v.label1;
    });
    klokke.start();
    startNedlasting(v);

    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    EXPECT_TRUE(v.loggHar("Prøver igjen (3 av 3) å hente segment s1-00006.ts"))
        << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente segment s1-00006.ts (" + tjener->adresse("127.0.0.1") +
                          "/_/stall?s.ts): ingen data på 0,4 sekunder"))
        << v.logg.join('\n').toStdString();
    // The size text showed the segments beside the size.
    EXPECT_TRUE(storrelse.startsWith("Lastet ned/behandlet ")) << storrelse.toStdString();
    EXPECT_TRUE(storrelse.contains(" av 9 segmenter, ")) << storrelse.toStdString();
    EXPECT_TRUE(v.loggHar("Info: Segmentene som er hentet, ligger i " + v.temp + "/Temp-VmtStr-segmenter-"));
    EXPECT_EQ(segmentmapper(v).size(), 1);
    // The pass that read the segments as they came saw a short stream: its
    // file is not taken.
    EXPECT_FALSE(v.loggHar("Segmentene er hentet: "));
    EXPECT_FALSE(v.loggHar("Nedlasting og remuxing fullført"));
    EXPECT_TRUE(v.loggHar("Feil! Filen " + mkv + " ble ikke opprettet!"));
    EXPECT_TRUE(filer(v.ut).isEmpty()) << filer(v.ut).join(' ').toStdString();
    EXPECT_EQ(v.avsluttKode, 1);
    forventVinduetTilbake();
}

// "Avbryt" and the window's close both stop the fetch; nothing is left in
// the output folder, and the segments fetched stay for the next try.
TEST_F(Rask, AvbrytOgLukkingStopperHentingen) {
    settSegmentStopp(60000); // the stalled segment waits until the job is stopped
    for (const bool lukk : {false, true}) {
        TestVisning w;
        forbered(w);
        w.oppsett().raskNedlasting = true;
        medVideo(w, "stopp.m3u8");
        w.settValgtStrom(0);
        bool hentet = false;
        QTimer::singleShot(1500, [&] {
            const QStringList m = segmentmapper(w);
            hentet =
                m.size() == 1 && !QDir(w.temp + "/" + m[0]).entryList({"s1-*.ts"}, QDir::Files).isEmpty();
            if (lukk)
                AvbrytJobb(w);
            else
                AvbrytNedlasting(w);
        });
        QElapsedTimer ur;
        ur.start();
        startNedlasting(w);
        EXPECT_LT(ur.elapsed(), 5000) << lukk;
        EXPECT_TRUE(hentet) << lukk;
        EXPECT_TRUE(filer(w.ut).isEmpty()) << lukk << filer(w.ut).join(' ').toStdString();
        EXPECT_FALSE(w.loggHar("Nedlasting og remuxing fullført"));
        EXPECT_FALSE(w.loggHar("Segmentene er hentet: "));
        EXPECT_FALSE(w.loggHar("Feil! Greide ikke å hente segment"));
        EXPECT_EQ(w.loggHar("Nedlastingen ble avbrutt."), !lukk);
        EXPECT_TRUE(w.loggHar("Info: Beholder de midlertidige filene: ")) << lukk;
        EXPECT_EQ(segmentmapper(w).size(), 1) << lukk;
        EXPECT_FALSE(JobbKjorer(w));
    }
}

// A segment that answers 404 for good ends the job with status 1 and says
// which; the next run, once the segment is there, asks the server only for
// the segments the first did not get, and the folder goes with the check.
TEST_F(Rask, Varig404OgNyttForsokHenterBareDetSomMangler) {
    ASSERT_TRUE(Segmentmedier::hent().klar);
    settStromliste(v, base() + "seg/ts/");
    v.oppsett().samtidigeNedlastinger = 2;
    tjener->settRegler(
        {QJsonObject{{"path", "/medier/seg/ts/video_004.ts"}, {"answer", "status"}, {"code", 404}}});
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    startNedlasting(v);
    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    EXPECT_TRUE(v.loggHar("Feil! Greide ikke å hente segment s1-00005.ts (" + base() +
                          "seg/ts/video_004.ts): tjeneren svarte 404"))
        << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Henter segmentene, 2 samtidige nedlastinger..."));
    EXPECT_TRUE(v.loggHar("Feil! Filen " + mkv + " ble ikke opprettet!"));
    EXPECT_EQ(v.avsluttKode, 1);
    EXPECT_TRUE(filer(v.ut).isEmpty());
    ASSERT_EQ(segmentmapper(v).size(), 1);
    const QString mappe = v.temp + "/" + segmentmapper(v)[0];
    const QStringList forste = QDir(mappe).entryList({"s*-*.ts"}, QDir::Files);
    EXPECT_FALSE(forste.contains("s1-00005.ts"));

    tjener->settRegler({});
    tjener->tomLogg();
    TestVisning andre;
    forbered(andre);
    andre.oppsett().raskNedlasting = true;
    settStromliste(andre, base() + "seg/ts/");
    // The same temporary folder: the next run finds the segments there.
    andre.oppsett().temp = v.oppsett().temp;
    andre.settValgtStrom(0);
    andre.args = QStringList{andre.urlTekst};
    startNedlasting(andre);
    const QString mkv2 = andre.ut + QLatin1Char('/') + Tittel + ".mkv";
    ASSERT_TRUE(QFileInfo::exists(mkv2)) << andre.logg.join('\n').toStdString();
    EXPECT_EQ(andre.avsluttKode, 0);
    // Content asked for (GET); the kept files only proven (HEAD).
    QStringList spurt, bevist;
    for (const QJsonObject& f : tjener->foresporsler()) {
        const QString sti = f.value("path").toString();
        if (!sti.startsWith("/medier/seg/ts/") || !sti.endsWith(".ts")) continue;
        (f.value("method").toString() == "HEAD" ? bevist : spurt) << sti;
    }
    EXPECT_EQ(bevist.size(), forste.size());
    const int totalt = 6 + int(QDir(Segmentmedier::hent().mappe + "/ts").entryList({"lyd_*.ts"}).size());
    // Each missing segment asked for (a request libcurl repeats by itself on
    // a connection that closed under it counts once), none of those on disk.
    const QSet<QString> ulike(spurt.begin(), spurt.end());
    EXPECT_EQ(ulike.size(), totalt - forste.size()) << spurt.join(' ').toStdString() << "\n"
                                                    << andre.logg.join('\n').toStdString();
    for (const QString& f : forste) {
        const int nr = f.mid(3, 5).toInt() - 1;
        const QString navn =
            (f.startsWith("s1-") ? "video_" : "lyd_") + QString("%1.ts").arg(nr, 3, 10, QChar('0'));
        EXPECT_FALSE(ulike.contains("/medier/seg/ts/" + navn)) << navn.toStdString();
    }
    EXPECT_TRUE(spurt.contains("/medier/seg/ts/video_004.ts"));
    EXPECT_FALSE(QFileInfo::exists(mappe));
    EXPECT_NEAR(Ffprobe(mkv2).value("format").toObject().value("duration").toString().toDouble(), 6.0, 0.2);
}

class RaskLyd : public Rask, public testing::WithParamInterface<Lydvalg> {};

TEST_P(RaskLyd, LydBlirFilMedOmslagKapitlerOgReplayGain) {
    v.settValg(Valg::RekodAAC, GetParam().rekodAAC);
    v.settValg(Valg::ReplayGain, true);
    v.settValg(Valg::FfmpegHack2, true);
    v.settValgtStrom(1);
    // The window's events run every 10 ms through the whole job, the
    // replay-gain measurement and the tags written into the file included.
    Pausemaler pauser;
    startNedlasting(v);
    pauser.stopp();
    EXPECT_LT(pauser.storste(), 100);

    const QString fil = v.ut + QLatin1Char('/') + Tittel + GetParam().endelse;
    ASSERT_TRUE(QFileInfo::exists(fil)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Starter rask nedlasting via ffmpeg.exe - lyd, omslag og kapitler i én omgang..."));
    const QJsonObject info = ForventLydfil(fil, GetParam());
    EXPECT_EQ(spor(fil).filter("kapittel"),
              (QStringList{"kapittel 0.000000 Åpning", "kapittel 2.500000 Slutt"}));
    const QJsonObject format = info.value("format").toObject();
    EXPECT_FALSE(v.loggHar("Info: Fant ikke lengden")) << v.logg.join('\n').toStdString();
    EXPECT_LT(format.value("duration").toString().toDouble(), 5.0)
        << format.value("duration").toString().toStdString();
    EXPECT_EQ(filer(v.ut), QStringList{QFileInfo(fil).fileName()});
    EXPECT_TRUE(filer(v.temp).filter("-meta.txt").isEmpty()) << filer(v.temp).join(' ').toStdString();
    EXPECT_TRUE(filer(v.temp).filter("cover").isEmpty());
    forventVinduetTilbake();
}

INSTANTIATE_TEST_SUITE_P(M4aOgMp3, RaskLyd, M4aOgMp3());

// Off by default; written once turned on, and read back.
TEST(RaskInnstilling, LagresSomRaskNedlastingIValg) {
    QTemporaryDir d;
    const QString fil = d.path() + "/VMT-strimhent.ini";
    Oppsett o;
    ASSERT_TRUE(LagreOppsett(fil, o));
    EXPECT_FALSE(LesFil(fil).contains("RaskNedlasting"));
    EXPECT_FALSE(LesOppsett(QString(), fil, o).raskNedlasting);
    o.raskNedlasting = true;
    ASSERT_TRUE(LagreOppsett(fil, o));
    const QByteArray tekst = LesFil(fil);
    EXPECT_TRUE(tekst.contains("[Valg]"));
    EXPECT_TRUE(tekst.contains("RaskNedlasting=1"));
    EXPECT_TRUE(LesOppsett(QString(), fil, Oppsett{}).raskNedlasting);
    o.raskNedlasting = false;
    ASSERT_TRUE(LagreOppsett(fil, o));
    EXPECT_TRUE(LesFil(fil).contains("RaskNedlasting=0"));
}

// "Samtidige nedlastinger" beside RaskNedlasting: 6 unless set, held to 1..16,
// written once changed.
TEST(RaskInnstilling, SamtidigeNedlastingerHoldesInnenforGrensene) {
    QTemporaryDir d;
    const QString fil = d.path() + "/VMT-strimhent.ini";
    Oppsett o;
    ASSERT_TRUE(LagreOppsett(fil, o));
    EXPECT_FALSE(LesFil(fil).contains("SamtidigeNedlastinger"));
    EXPECT_EQ(LesOppsett(QString(), fil, Oppsett{}).samtidigeNedlastinger, 6);
    const struct {
        const char* verdi;
        int forventet;
    } tilfeller[] = {{"3", 3}, {"40", 16}, {"0", 1}, {"-2", 1}, {"mange", 6}};
    for (const auto& t : tilfeller) {
        QFile f(fil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Valg]\nRaskNedlasting=1\nSamtidigeNedlastinger=") + t.verdi + "\n");
        f.close();
        EXPECT_EQ(LesOppsett(QString(), fil, Oppsett{}).samtidigeNedlastinger, t.forventet) << t.verdi;
    }
    o.samtidigeNedlastinger = 8;
    ASSERT_TRUE(LagreOppsett(fil, o));
    EXPECT_TRUE(LesFil(fil).contains("SamtidigeNedlastinger=8"));
}

} // namespace
