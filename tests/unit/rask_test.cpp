// "Rask nedlasting" against the fake server with the real ffmpeg and
// mkvpropedit: the one-pass file against the file of the two-pass job, a
// pass that fails or is stopped, and audio-only streams.

#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Nedlasting.h"
#include "download/RaskNedlasting.h"
#include "platform/Prosess.h"
#include "settings/Innstillinger.h"
#include "support/FalskTjener.h"
#include "support/Medietest.h"
#include "support/TestVisning.h"
#include "support/Testmedier.h"
#include "support/Utskrift.h"
#include "web/Tekst.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

QString tag(const QJsonObject& o, const char* navn) {
    return o.value(QStringLiteral("tags")).toObject().value(QLatin1String(navn)).toString();
}
int disposisjon(const QJsonObject& o, const char* navn) {
    return o.value(QStringLiteral("disposition")).toObject().value(QLatin1String(navn)).toInt();
}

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
};

class SammeSomToPass : public Rask, public testing::WithParamInterface<Variant> {};

TEST_P(SammeSomToPass, EttPassGirSammeSporSomNedlastingOgRemux) {
    TestVisning topass;
    forbered(topass);
    GetParam().lag(topass);
    topass.settValgtStrom(0);
    Button6Click(topass);
    const QString forventet = topass.ut + QLatin1Char('/') + Tittel + ".mkv";
    ASSERT_TRUE(QFileInfo::exists(forventet)) << topass.logg.join('\n').toStdString();

    GetParam().lag(v);
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    Button6Click(v);
    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    ASSERT_TRUE(QFileInfo::exists(mkv)) << v.logg.join('\n').toStdString();
    EXPECT_EQ(v.avsluttKode, 0);

    const QStringList ettPass = spor(mkv);
    EXPECT_EQ(ettPass, spor(forventet));
    EXPECT_TRUE(ettPass.contains("kapittel 2.500000 Slutt")) << ettPass.join('\n').toStdString();
    EXPECT_EQ(ettPass.filter("video h264").size(), 1);
    // One ffmpeg pass read the playlists; no download went through the temporary folder.
    EXPECT_TRUE(v.loggHar("Starter rask nedlasting via ffmpeg.exe"));
    EXPECT_FALSE(v.loggHar("KUN VIDEO") || v.loggHar("KUN AUDIO") || v.loggHar("Remux i ffmpeg"));
    // Each playlist is read with the web guard: only the protocols a plain-http programme needs.
    EXPECT_TRUE(v.loggHar("-thread_queue_size 512 -protocol_whitelist http,https,tls,tcp,crypto -reconnect 1 "
                          "-reconnect_on_network_error 1 -reconnect_delay_max 10 -rw_timeout 30000000 -i \"" +
                          base() + "video.m3u8\""));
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
    Button6Click(v);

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

// The stream stops sending after ten seconds of media: the watchdog stops
// the pass, and the part it wrote never gets the final name.
TEST_F(Rask, StoppetPassGirIngenSluttfil) {
    medVideo(v, "stopp.m3u8");
    v.settValgtStrom(0);
    v.args = QStringList{v.urlTekst};
    QString fulgt;
    QString storrelse;
    QTimer klokke;
    klokke.setInterval(100);
    QObject::connect(&klokke, &QTimer::timeout, [&] {
        if (v.label1Synlig && fulgt.isEmpty()) {
            fulgt = v.jobb().UtFilnavn;
            storrelse = v.label1;
        }
    });
    klokke.start();
    // The watchdog's time runs ten times faster: 15 s without growth take 1.5 s.
    const qint64 start = MonotonMs();
    QElapsedTimer ekte;
    ekte.start();
    settKlokke([start, ekte] { return start + ekte.elapsed() * 10; });
    Button6Click(v);
    settKlokke({});

    const QString mkv = v.ut + QLatin1Char('/') + Tittel + ".mkv";
    EXPECT_TRUE(v.loggHar("Debug: Time-out, lukker prosess etter 15 sekunder inaktivitet."));
    // The bar and the size text followed the one file the pass wrote.
    EXPECT_EQ(fulgt, v.ut + QLatin1Char('/') + Tittel + ".ufullstendig.mkv");
    EXPECT_TRUE(storrelse.startsWith("Lastet ned/behandlet ")) << storrelse.toStdString();
    EXPECT_TRUE(v.loggHar("Fjernet den ufullstendige filen " + fulgt));
    EXPECT_TRUE(v.loggHar("Feil! Filen " + mkv + " ble ikke opprettet!"));
    EXPECT_TRUE(filer(v.ut).isEmpty()) << filer(v.ut).join(' ').toStdString();
    EXPECT_EQ(v.avsluttKode, 1);
    forventVinduetTilbake();
}

// "Avbryt" and the window's close both stop the pass and remove its file.
TEST_F(Rask, AvbrytOgLukkingFjernerDenUferdigeFilen) {
    for (const bool lukk : {false, true}) {
        TestVisning w;
        forbered(w);
        w.oppsett().raskNedlasting = true;
        medVideo(w, "stopp.m3u8");
        w.settValgtStrom(0);
        bool skrev = false;
        QTimer::singleShot(1500, [&] {
            skrev = FilStorrelse(w.ut + QLatin1Char('/') + Tittel + ".ufullstendig.mkv") > 0;
            if (lukk)
                AvbrytJobb(w);
            else
                AvbrytNedlasting(w);
        });
        Button6Click(w);
        EXPECT_TRUE(skrev) << lukk;
        EXPECT_TRUE(filer(w.ut).isEmpty()) << lukk << filer(w.ut).join(' ').toStdString();
        EXPECT_FALSE(w.loggHar("Nedlasting og remuxing fullført"));
        EXPECT_FALSE(w.loggHar("mkvpropedit"));
        EXPECT_EQ(w.loggHar("Nedlastingen ble avbrutt."), !lukk);
        // The subtitles and chapters made for the pass are named for another try.
        EXPECT_TRUE(w.loggHar("Info: Beholder de midlertidige filene: ")) << lukk;
        EXPECT_FALSE(JobbKjorer(w));
    }
}

struct Lydvalg {
    bool rekodAAC;
    const char* endelse;
    const char* kodek;
};

class RaskLyd : public Rask, public testing::WithParamInterface<Lydvalg> {};

TEST_P(RaskLyd, LydBlirFilMedOmslagKapitlerOgReplayGain) {
    v.settValg(Valg::RekodAAC, GetParam().rekodAAC);
    v.settValg(Valg::ReplayGain, true);
    v.settValg(Valg::FfmpegHack2, true);
    v.settValgtStrom(1);
    Button6Click(v);

    const QString fil = v.ut + QLatin1Char('/') + Tittel + GetParam().endelse;
    ASSERT_TRUE(QFileInfo::exists(fil)) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(v.loggHar("Starter rask nedlasting via ffmpeg.exe - lyd, omslag og kapitler i én omgang..."));
    const QJsonObject info = Ffprobe(fil);
    const QJsonArray lyd = FfprobeStrommer(info, "audio");
    ASSERT_EQ(lyd.size(), 1);
    EXPECT_EQ(lyd[0].toObject().value("codec_name").toString(), GetParam().kodek);
    const QJsonArray bilder = FfprobeStrommer(info, "video");
    ASSERT_EQ(bilder.size(), 1);
    EXPECT_EQ(disposisjon(bilder[0].toObject(), "attached_pic"), 1);
    EXPECT_EQ(spor(fil).filter("kapittel"),
              (QStringList{"kapittel 0.000000 Åpning", "kapittel 2.500000 Slutt"}));
    const QJsonObject format = info.value("format").toObject();
    EXPECT_FALSE(v.loggHar("Info: Fant ikke lengden")) << v.logg.join('\n').toStdString();
    EXPECT_LT(format.value("duration").toString().toDouble(), 5.0)
        << format.value("duration").toString().toStdString();
    EXPECT_TRUE(tag(format, "replaygain_track_gain").endsWith(" dB"))
        << tag(format, "replaygain_track_gain").toStdString();
    EXPECT_FALSE(tag(format, "replaygain_track_peak").isEmpty());
    EXPECT_EQ(filer(v.ut), QStringList{QFileInfo(fil).fileName()});
    EXPECT_TRUE(filer(v.temp).filter("-meta.txt").isEmpty()) << filer(v.temp).join(' ').toStdString();
    EXPECT_TRUE(filer(v.temp).filter("cover").isEmpty());
    forventVinduetTilbake();
}

INSTANTIATE_TEST_SUITE_P(M4aOgMp3, RaskLyd,
                         testing::Values(Lydvalg{false, ".m4a", "aac"}, Lydvalg{true, ".mp3", "mp3"}));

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

} // namespace
