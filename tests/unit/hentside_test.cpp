// The page fetcher against the fake-services server: what goes out on the
// wire, what comes back, and how failures end.

#include "platform/Prosess.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

const QString UA = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko");
const QString AcceptSide = QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
const QString AcceptApi =
    QStringLiteral("application/vnd.vmt.psapi+json; version=9; ludo-client=true; psapi=snapshot");
const QStringList Kaker = {
    QStringLiteral(
        "VMT_PLAYER_SETTINGS_RADIO=devicetype=desktop&preferred-player-odm=hlslink&preferred-player-"
        "live=hlslink&max-data-rate=3500"),
    QStringLiteral(
        "VMT_PLAYER_SETTINGS_TV=devicetype=desktop&preferred-player-odm=hlslink&preferred-player-live="
        "hlslink&max-data-rate=3500"),
};

// The cookies of a request, sorted (their order on the wire is the library's).
QStringList kaker(const QJsonObject& foresporsel) {
    const QString h = FalskTjener::hode(foresporsel, QStringLiteral("Cookie"));
    QStringList ut = h.isEmpty() ? QStringList() : h.split(QStringLiteral("; "));
    ut.sort();
    return ut;
}

// Peak resident memory of this process so far, in KiB.
long toppMinne() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QStringList feilLinjer(const TestVisning& v) {
    QStringList ut;
    for (const QString& l : v.logg)
        if (l.startsWith(QLatin1String("Feil"))) ut << l;
    return ut;
}

class HentSideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(t.kjorer());
        forrigeCa = qgetenv("SSL_CERT_FILE");
        qunsetenv("SSL_CERT_FILE"); // the system's roots, which do not know the test CA
    }
    void TearDown() override {
        if (forrigeCa.isEmpty())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", forrigeCa);
    }
    QString a(const QString& vert, const QString& sti) const { return t.adresse(vert) + sti; }
    QString fil(const QString& navn) const { return v.temp + QLatin1Char('/') + navn; }

    FalskTjener t;
    TestVisning v;
    QByteArray forrigeCa;
};

} // namespace

TEST_F(HentSideTest, SenderFasteHoderRefererOriginOgKaker) {
    struct Tilfelle {
        QString vert, sti, referer;
        QString accept, origin; // null = header absent
        bool kaker;
    };
    const Tilfelle tilfeller[] = {
        {"side.localhost", "/_/echo", {}, AcceptSide, {}, false},
        {"tv.vmt.localhost", "/_/echo", {}, AcceptSide, {}, true},
        {"psapi-ne.vmt.localhost", "/mediaelement/X", {}, AcceptApi, {}, true},
        // Another service's document for a broadcaster page gets the cookies too.
        {"side.localhost", "/_/echo", "https://tv.vmt.no/serie/x/1", AcceptSide, "https://tv.vmt.no", true},
        {"side.localhost", "/_/echo", "http://www.svtplay.se", AcceptSide, {}, false},
        {"side.localhost", "/_/echo?VMT=1", "https://VMT.NO/a", AcceptSide, "https://VMT.NO", false},
    };
    for (const Tilfelle& k : tilfeller) {
        SCOPED_TRACE((k.vert + k.sti + QLatin1Char(' ') + k.referer).toStdString());
        t.tomLogg();
        HentSide(v, a(k.vert, k.sti), k.referer, false);
        const QList<QJsonObject> f = t.foresporsler();
        ASSERT_EQ(f.size(), 1);
        EXPECT_EQ(f[0].value(QStringLiteral("path")).toString(), k.sti);
        EXPECT_EQ(FalskTjener::hode(f[0], QStringLiteral("User-Agent")), UA);
        EXPECT_EQ(FalskTjener::hode(f[0], QStringLiteral("Accept")), k.accept);
        EXPECT_TRUE(FalskTjener::hode(f[0], QStringLiteral("Accept-Encoding")).isNull());
        EXPECT_EQ(FalskTjener::hode(f[0], QStringLiteral("Referer")),
                  k.referer.isEmpty() ? QString() : k.referer);
        EXPECT_EQ(FalskTjener::hode(f[0], QStringLiteral("Origin")), k.origin);
        EXPECT_EQ(kaker(f[0]), k.kaker ? Kaker : QStringList());
    }
}

TEST_F(HentSideTest, KakerFraTjenerenGjelderBareSammeKall) {
    const QByteArray svar = HentSide(v, a("side.localhost", "/_/setcookie"), QString(), false);
    EXPECT_TRUE(svar.contains("Cookie: falsk=kake\r\n")) << svar.constData();
    EXPECT_FALSE(HentSide(v, a("side.localhost", "/_/echo"), QString(), false).contains("falsk=kake"));
}

TEST_F(HentSideTest, Utf8BlirByteForByteOgFilenBeholderBytene) {
    const QString sti = fil(QStringLiteral("side.html"));
    const QByteArray tekst = HentSide(v, a("side.localhost", "/side.html"), QString(), false, sti);
    const QByteArray raa = "<!DOCTYPE html>\n<html><p>bl\xC3\xA5"
                           "b\xC3\xA6r</p></html>\n";
    EXPECT_EQ(tekst, raa);
    QFile f(sti);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), raa);
    EXPECT_TRUE(feilLinjer(v).isEmpty());
    EXPECT_FALSE(v.opptatt);
}

TEST_F(HentSideTest, MedHoderGirSisteSvarsHoderForanKroppen) {
    const QString maal = a("side.localhost", "/side.html");
    for (const QString& url : {maal, a("side.localhost", "/_/redirect?to=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(maal))}) {
        SCOPED_TRACE(url.toStdString());
        // Saved beside, the file holds the body alone.
        const QString sti = fil(QStringLiteral("med-hoder.html"));
        const QByteArray tekst = HentSide(v, url, QString(), true, sti);
        const qsizetype skille = tekst.indexOf("\r\n\r\n");
        ASSERT_GT(skille, 0) << tekst.constData();
        EXPECT_TRUE(tekst.mid(skille + 4).startsWith("<!DOCTYPE html>"));
        QFile lagret(sti);
        ASSERT_TRUE(lagret.open(QIODevice::ReadOnly));
        EXPECT_EQ(lagret.readAll(), tekst.mid(skille + 4));
        const QByteArray hoder = tekst.left(skille + 2);
        EXPECT_FALSE(hoder.startsWith("HTTP/"));
        EXPECT_TRUE(hoder.contains("Content-Type: text/html\r\n"));
        EXPECT_FALSE(hoder.contains("Location:"));
        for (const QByteArray& linje : hoder.split('\n'))
            if (!linje.isEmpty())
                EXPECT_TRUE(linje.endsWith('\r') && linje.contains(": ")) << linje.constData();
    }

    // The body of a redirect answer goes neither to the result nor to the file.
    const QString sti = fil(QStringLiteral("flytt.html"));
    const QByteArray hoder =
        HentSide(v, a("side.localhost", "/flytt.html"), QString(), false, sti, Mottak::BareFil);
    EXPECT_TRUE(hoder.contains("Content-Type: text/html\r\n"));
    EXPECT_FALSE(hoder.contains("Location:"));
    EXPECT_EQ(LesFil(sti), LesFil(QStringLiteral(KILDEMAPPE "/tests/fake/world/side.localhost/side.html")));
}

TEST_F(HentSideTest, HttpFeilLoggesMedStatuslinjeOgLagerIngenFil) {
    for (Mottak m : {Mottak::Tekst, Mottak::BareFil}) {
        v.logg.clear();
        const QString sti = fil(QStringLiteral("mangler.html"));
        EXPECT_TRUE(HentSide(v, a("side.localhost", "/finnes-ikke.html"), QString(), true, sti, m).isEmpty());
        EXPECT_EQ(feilLinjer(v), QStringList{QStringLiteral("Feil: HTTP/1.1 404 Not Found")});
        EXPECT_FALSE(QFile::exists(sti));
        EXPECT_EQ(QDir(v.temp).entryList(QDir::Files), QStringList()); // no temporary left behind
    }
    v.logg.clear();
    EXPECT_TRUE(HentSide(v, a("side.localhost", "/_/status/503"), QString(), false).isEmpty());
    EXPECT_EQ(feilLinjer(v), QStringList{QStringLiteral("Feil: HTTP/1.1 503 Service Unavailable")});
}

// "Maks båndbredde" for a body streamed to a file (the podcast episode): the
// transfer keeps to the limit; text kept in memory (the documents) does not.
TEST_F(HentSideTest, FilfartHoldesTilGrensen) {
    const QString sti = fil(QStringLiteral("stor.bin"));
    settFilfart(400000);
    QElapsedTimer tid;
    tid.start();
    EXPECT_FALSE(HentSide(v, a("side.localhost", "/_/bytes?n=600000"), QString(), false, sti, Mottak::BareFil)
                     .isEmpty());
    const qint64 medGrense = tid.restart();
    EXPECT_EQ(QFileInfo(sti).size(), 600000);
    EXPECT_EQ(HentSide(v, a("side.localhost", "/_/bytes?n=600000"), QString(), false).size(), 600000);
    const qint64 tekst = tid.elapsed();
    settFilfart(0);
    EXPECT_GE(medGrense, 1000);
    EXPECT_LT(tekst, medGrense);
}

TEST_F(HentSideTest, BruddOgTomKropp) {
    EXPECT_TRUE(HentSide(v, a("side.localhost", "/_/drop"), QString(), true).isEmpty());
    ASSERT_EQ(feilLinjer(v).size(), 1);
    EXPECT_GT(feilLinjer(v)[0].size(), 6);

    // An empty body is an empty result without any message (the file is written all the same).
    v.logg.clear();
    for (Mottak m : {Mottak::Tekst, Mottak::BareFil}) {
        const QString sti = fil(QStringLiteral("tom%1.html").arg(int(m)));
        EXPECT_TRUE(HentSide(v, a("side.localhost", "/tom.html"), QString(), true, sti, m).isEmpty());
        EXPECT_TRUE(QFile::exists(sti));
        EXPECT_EQ(QFileInfo(sti).size(), 0);
    }
    EXPECT_TRUE(v.logg.isEmpty());

    // A file that cannot be written is reported like a failed request.
    EXPECT_TRUE(HentSide(v, a("side.localhost", "/side.html"), QString(), false, v.temp + "/finnes/ikke.html")
                    .isEmpty());
    EXPECT_EQ(feilLinjer(v).size(), 1);
}

TEST_F(HentSideTest, SertifikatMaaVareTiltrodd) {
    const QString url = t.sikkerAdresse(QStringLiteral("side.localhost")) + QStringLiteral("/side.html");
    EXPECT_TRUE(HentSide(v, url, QString(), false).isEmpty());
    ASSERT_EQ(feilLinjer(v).size(), 1);
    EXPECT_TRUE(feilLinjer(v)[0].startsWith(QLatin1String("Feil: "))); // curl's words for the refusal

    v.logg.clear();
    qputenv("SSL_CERT_FILE", QFile::encodeName(t.caFil()));
    EXPECT_TRUE(HentSide(v, url, QString(), false).startsWith("<!DOCTYPE html>"));
    // Plain HTTP redirected to HTTPS is followed.
    const QString omvei =
        a("side.localhost", "/_/redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(url));
    EXPECT_TRUE(HentSide(v, omvei, QString(), false).startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(feilLinjer(v).isEmpty()) << v.logg.join('\n').toStdString();

    // A trusted certificate for other names is refused too (wildcards cover one label).
    EXPECT_TRUE(HentSide(v, t.sikkerAdresse(QStringLiteral("a.b.vmt.localhost")) + QStringLiteral("/_/echo"),
                         QString(), false)
                    .isEmpty());
    EXPECT_EQ(feilLinjer(v).size(), 1);
}

TEST_F(HentSideTest, VinduetLeverUnderOverforingen) {
    int tikk = 0;
    bool opptattUnderveis = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++tikk;
        opptattUnderveis = opptattUnderveis || v.opptatt;
    });
    timer.start();
    // 16 blocks of 64 KiB with 60 ms between them.
    const QByteArray kropp = HentSide(v, a("side.localhost", "/_/slow?n=1048576&ms=60"), QString(), false);
    timer.stop();
    EXPECT_EQ(kropp.size(), 1048576);
    EXPECT_GT(tikk, 3);
    EXPECT_TRUE(opptattUnderveis);
    EXPECT_FALSE(v.opptatt);
}

TEST_F(HentSideTest, StorKroppStrommerTilFilMedFlatMinnebruk) {
    constexpr qint64 Storrelse = 200LL * 1024 * 1024;
    const QString sti = fil(QStringLiteral("stor.mp3"));
    const long for_ = toppMinne();
    const QByteArray hoder = HentSide(v, a("side.localhost", QStringLiteral("/_/bytes?n=%1").arg(Storrelse)),
                                      QString(), false, sti, Mottak::BareFil);
    const long etter = toppMinne();
    RecordProperty("toppminne_vekst_kib", int(etter - for_));
    EXPECT_TRUE(hoder.contains("Content-Length: 209715200\r\n")) << hoder.constData();
    EXPECT_TRUE(hoder.endsWith("\r\n\r\n"));
    EXPECT_EQ(QFileInfo(sti).size(), Storrelse);
    ASSERT_GT(for_, 0);
    EXPECT_LT(etter - for_, 20 * 1024) << "topp " << for_ << " KiB -> " << etter << " KiB";
    QFile f(sti);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(Storrelse - 256);
    EXPECT_EQ(uchar(f.read(1)[0]), 0);
    f.close();
    QFile::remove(sti);
}

TEST_F(HentSideTest, StansetTjenerGirTidsavbrudd) {
    const QString sti = fil(QStringLiteral("stans.html"));
    // Time runs fifty times faster: the 15 s limit is reached in 0.3 s.
    const qint64 start = MonotonMs();
    QElapsedTimer ekte;
    ekte.start();
    settKlokke([start, ekte] { return start + ekte.elapsed() * 50; });
    EXPECT_TRUE(HentSide(v, a("side.localhost", "/_/stall"), QString(), false, sti).isEmpty());
    settKlokke({});
    EXPECT_EQ(feilLinjer(v),
              QStringList{QStringLiteral("Feil: Tidsavbrudd: ingen data fra tjeneren på 15 sekunder")});
    EXPECT_FALSE(QFile::exists(sti));
}

// A server that sends a byte now and then is as stuck as a silent one: less
// than 1 KB in 15 s ends the transfer, also of a document fetched ahead. A
// slow but steady one goes on to its end.
TEST_F(HentSideTest, DryppendeTjenerGirTidsavbrudd) {
    const QString ref = QStringLiteral("http://tv.vmt.localhost/program/X");
    // A byte every 200 ms, which the faster clock below makes every 4 s.
    const QString drypp = a("side.localhost", "/_/trickle?ms=200");
    const QString jevn = a("side.localhost", "/_/trickle?ms=50&bytes=2048&n=20480");
    const QString sti = fil(QStringLiteral("drypp.html"));
    // Time runs twenty times faster: the 15 s window passes in 0.75 s.
    const qint64 start = MonotonMs();
    QElapsedTimer ekte;
    ekte.start();
    settKlokke([start, ekte] { return start + ekte.elapsed() * 20; });
    EXPECT_TRUE(HentSide(v, drypp, QString(), false, sti).isEmpty());
    {
        Forhandshenting forhand(v);
        forhand.hent(drypp, ref, true);
        EXPECT_TRUE(HentSide(v, drypp, ref, true).isEmpty());
    }
    const QByteArray kropp = HentSide(v, jevn, QString(), false);
    settKlokke({});
    RecordProperty("ekte_ms", int(ekte.elapsed()));
    const QString linje = QStringLiteral("Feil: Tidsavbrudd – mottok for lite data på 15 sekunder");
    EXPECT_EQ(feilLinjer(v), (QStringList{linje, linje}));
    EXPECT_FALSE(QFile::exists(sti));
    EXPECT_EQ(kropp.size(), 20480);
    EXPECT_EQ(kropp.left(4), QByteArray("\x00\x01\x02\x03", 4));
}

// libcurl's common failures reach the log in the user's words, with curl's
// own text after them for the details.
TEST_F(HentSideTest, VanligeFeilPaNorskMedCurlsTekst) {
    struct Tilfelle {
        QString adresse;
        QString start;
    };
    const Tilfelle tilfeller[] = {
        {QStringLiteral("http://127.0.0.1:1/side.html"),
         QStringLiteral("Feil: Kan ikke koble til tjeneren (")},
        {QStringLiteral("http://finnes-ikke.invalid/side.html"),
         QStringLiteral("Feil: Fant ikke tjeneren, ukjent vertsnavn (")},
        {t.sikkerAdresse(QStringLiteral("side.localhost")) + QStringLiteral("/side.html"),
         QStringLiteral("Feil: Sertifikatproblem, tjenerens identitet kan ikke bekreftes (")},
        {a("side.localhost", "/sirkel"), QStringLiteral("Feil: For mange omdirigeringer (")},
    };
    for (const Tilfelle& f : tilfeller) {
        v.logg.clear();
        EXPECT_TRUE(HentSide(v, f.adresse, QString(), false).isEmpty());
        ASSERT_EQ(feilLinjer(v).size(), 1) << f.adresse.toStdString();
        const QString linje = feilLinjer(v)[0];
        EXPECT_TRUE(linje.startsWith(f.start)) << linje.toStdString();
        EXPECT_TRUE(linje.endsWith(QLatin1Char(')')) && linje.size() > f.start.size() + 5)
            << linje.toStdString();
    }
}

// A redirect from https to plain http is refused before anything is asked of
// the plain address; http to https and https to https are followed.
TEST_F(HentSideTest, OmdirigeringFraHttpsTilHttpAvvises) {
    qputenv("SSL_CERT_FILE", QFile::encodeName(t.caFil()));
    const QString usikker = a("side.localhost", "/side.html");
    const QString omvei = t.sikkerAdresse(QStringLiteral("side.localhost")) +
                          QStringLiteral("/_/redirect?to=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(usikker));
    t.tomLogg();
    const QString sti = fil(QStringLiteral("omvei.html"));
    EXPECT_TRUE(HentSide(v, omvei, QString(), false, sti).isEmpty());
    EXPECT_EQ(feilLinjer(v),
              QStringList{QStringLiteral("Feil: Avviste omdirigering fra sikker https til usikker http: ") +
                          usikker});
    EXPECT_FALSE(QFile::exists(sti));
    for (const QJsonObject& f : t.foresporsler())
        EXPECT_EQ(f.value("scheme").toString(), QStringLiteral("https"))
            << f.value("path").toString().toStdString();

    // Within https a redirect (relative here) is followed.
    v.logg.clear();
    EXPECT_TRUE(HentSide(v, t.sikkerAdresse(QStringLiteral("side.localhost")) + QStringLiteral("/flytt.html"),
                         QString(), false)
                    .startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(feilLinjer(v).isEmpty()) << v.logg.join('\n').toStdString();
}

// Calls to a host already reached go out on the connection the first call
// opened (over TLS too); nothing else carries over to the next call: neither
// the server's cookies nor the player-settings cookies, Referer or Origin. A
// kept TLS connection or session never stands in for the certificate check.
TEST_F(HentSideTest, SammeVertGjenbrukerForbindelsenMenIkkeKakerEllerHoder) {
    qputenv("SSL_CERT_FILE", QFile::encodeName(t.caFil()));
    const QString sikker = t.sikkerAdresse(QStringLiteral("side.localhost"));
    for (const QString& rot : {t.adresse(QStringLiteral("side.localhost")), sikker}) {
        SCOPED_TRACE(rot.toStdString());
        t.tomLogg();
        // The server's cookie goes along on the redirect within the call.
        const QByteArray forste = HentSide(v, rot + QStringLiteral("/_/setcookie"),
                                           QStringLiteral("https://tv.vmt.no/serie/x"), false);
        EXPECT_TRUE(forste.contains("falsk=kake")) << forste.constData();
        EXPECT_TRUE(forste.contains("VMT_PLAYER_SETTINGS_TV=")) << forste.constData();
        const QByteArray andre = HentSide(v, rot + QStringLiteral("/_/echo"), QString(), false);
        EXPECT_FALSE(andre.contains("Cookie:")) << andre.constData();
        EXPECT_FALSE(andre.contains("Referer:")) << andre.constData();
        EXPECT_FALSE(andre.contains("Origin:")) << andre.constData();

        const QList<QJsonObject> f = t.foresporsler();
        ASSERT_EQ(f.size(), 3); // the cookie, its redirect, the second call
        for (int i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].value("client_port").toInt(), f[0].value("client_port").toInt()) << i;
            EXPECT_EQ(f[i].value("on_connection").toInt(), i + 1);
        }
    }
    EXPECT_TRUE(feilLinjer(v).isEmpty()) << v.logg.join('\n').toStdString();

    qunsetenv("SSL_CERT_FILE");
    EXPECT_TRUE(HentSide(v, sikker + QStringLiteral("/_/echo"), QString(), false).isEmpty());
    EXPECT_EQ(feilLinjer(v).size(), 1);
}

namespace {

// The body after the header block.
QByteArray kroppAv(const QByteArray& medHoder) {
    const qsizetype slutt = medHoder.indexOf("\r\n\r\n");
    return slutt < 0 ? QByteArray() : medHoder.mid(slutt + 4);
}

// Pumps the sink for a while.
void pumpI(TestVisning& v, int ms) {
    QElapsedTimer tid;
    tid.start();
    while (tid.elapsed() < ms)
        v.pump();
}

} // namespace

// Documents started ahead run at once; the call that asks for one later takes
// its transfer over, and only then writes its file and logs its failure, as
// if it had fetched it itself.
TEST(Forhandshenting, KalletTarOverDokumentetSomKomInnSamtidig) {
    // Every answer waits 300 ms: requests made one after another arrive that far apart.
    FalskTjener treg({}, {QStringLiteral("--delay-ms"), QStringLiteral("300")});
    ASSERT_TRUE(treg.kjorer());
    TestVisning v;
    const QString ref = QStringLiteral("http://tv.vmt.localhost/program/X");
    const QString side = treg.adresse(QStringLiteral("side.localhost")) + QStringLiteral("/side.html");
    const QString bilde = treg.adresse(QStringLiteral("side.localhost")) + QStringLiteral("/_/bytes?n=5000");
    const QString mangler =
        treg.adresse(QStringLiteral("side.localhost")) + QStringLiteral("/finnes-ikke.html");
    const QString stiSide = v.temp + QStringLiteral("/forut.html");
    const QString stiBilde = v.temp + QStringLiteral("/forut.jpg");
    const QByteArray vanlig = HentSide(v, side, ref, true);
    ASSERT_FALSE(kroppAv(vanlig).isEmpty());
    treg.tomLogg();
    {
        Forhandshenting forhand(v);
        forhand.hent(side, ref, true);
        forhand.hent(bilde, ref, false);
        forhand.hent(mangler, ref, false);
        pumpI(v, 500); // every answer is in
        EXPECT_FALSE(QFile::exists(stiSide));
        EXPECT_TRUE(v.logg.isEmpty()) << v.logg.join('\n').toStdString();

        const QByteArray medHoder = HentSide(v, side, ref, true, stiSide);
        EXPECT_TRUE(medHoder.contains("Content-Type: text/html")) << medHoder.left(300).constData();
        EXPECT_EQ(kroppAv(medHoder), kroppAv(vanlig));
        QFile f(stiSide);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kroppAv(vanlig)); // the body alone, as the file of a fetch of its own

        const QByteArray hoder = HentSide(v, bilde, ref, false, stiBilde, Mottak::BareFil);
        EXPECT_TRUE(hoder.contains("Content-Length: 5000\r\n") && hoder.endsWith("\r\n\r\n"))
            << hoder.constData();
        EXPECT_EQ(QFileInfo(stiBilde).size(), 5000);

        EXPECT_TRUE(v.logg.isEmpty());
        EXPECT_TRUE(
            HentSide(v, mangler, ref, false, v.temp + QStringLiteral("/x"), Mottak::BareFil).isEmpty());
        EXPECT_EQ(feilLinjer(v), QStringList{QStringLiteral("Feil: HTTP/1.1 404 Not Found")});
        EXPECT_FALSE(QFile::exists(v.temp + QStringLiteral("/x")));
        EXPECT_FALSE(v.opptatt);
    }
    // One request each, all under way at once.
    const QList<QJsonObject> f = treg.foresporsler();
    ASSERT_EQ(f.size(), 3);
    double forste = 1e18, siste = -1e18;
    for (const QJsonObject& s : f) {
        EXPECT_EQ(FalskTjener::hode(s, QStringLiteral("Referer")), ref);
        forste = std::min(forste, s.value("time").toDouble());
        siste = std::max(siste, s.value("time").toDouble());
    }
    EXPECT_LT(siste - forste, 0.25);
}

// Only the same request takes a document started ahead; what no call takes
// ends with its Forhandshenting and leaves nothing behind, also a transfer
// still under way; one too large to hold is fetched anew by its call; the
// window's close stops them too.
TEST_F(HentSideTest, ForutHentetSomIkkeTasForsvinner) {
    const QString ref = QStringLiteral("http://tv.vmt.localhost/program/X");
    const QString side = a("side.localhost", "/side.html");
    const QString stor = a("side.localhost", "/_/bytes?n=20000000");
    const QString stans = a("side.localhost", "/_/stall");
    const auto antall = [this](const QString& sti) {
        int n = 0;
        for (const QJsonObject& f : t.foresporsler())
            n += f.value("path").toString() == sti;
        return n;
    };
    t.tomLogg();
    QElapsedTimer tid;
    {
        Forhandshenting forhand(v);
        forhand.hent(side, ref, true);
        forhand.hent(stor, QString(), false);
        forhand.hent(stans, QString(), false);
        EXPECT_FALSE(HentSide(v, side, QString(), true).isEmpty()); // another referer
        EXPECT_FALSE(HentSide(v, side, ref, false).isEmpty());      // without the headers
        EXPECT_EQ(HentSide(v, stor, QString(), false).size(), 20000000);
        tid.start();
    }
    RecordProperty("slutt_ms", int(tid.elapsed()));
    EXPECT_LT(tid.elapsed(), 5000);
    EXPECT_EQ(antall(QStringLiteral("/side.html")), 3);
    EXPECT_EQ(antall(QStringLiteral("/_/bytes?n=20000000")), 2);
    EXPECT_EQ(antall(QStringLiteral("/_/stall")), 1);
    EXPECT_TRUE(feilLinjer(v).isEmpty()) << v.logg.join('\n').toStdString();
    EXPECT_TRUE(QDir(v.temp).entryList(QDir::Files).isEmpty());

    Forhandshenting forhand(v);
    forhand.hent(stans, QString(), false);
    AvbrytHenting(v);
    EXPECT_TRUE(HentSide(v, stans, QString(), false).isEmpty());
    EXPECT_EQ(feilLinjer(v), QStringList{QStringLiteral("Feil: Avbrutt")});
}
