// The gate serves its job only: without the job's secret a request is asked
// for it (407) and is no concern of the job; with it, a tunnel opens only to
// a host the job allowed, and plain http is refused.

#include "platform/Lokalkontakt.h"
#include "support/FalskTjener.h"
#include "web/Nettvakt.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// The gate's first answer line to a request head sent on a new connection.
QByteArray svar(const Nettvakt& vakt, const QByteArray& hode) {
    const QUrl u(vakt.adresse());
    Kontakt k = KobleTil("127.0.0.1", QByteArray::number(u.port()));
    if (k == IngenKontakt) return "ingen kontakt";
    QByteArray mottatt;
    if (SendAlt(k, hode.constData(), hode.size())) {
        char buf[1024];
        while (!mottatt.contains("\r\n")) {
            const qint64 n = Motta(k, buf, sizeof buf);
            if (n <= 0) break;
            mottatt.append(buf, n);
        }
    }
    Lukk(k);
    return mottatt.left(mottatt.indexOf("\r\n"));
}

struct Foresporsel {
    const char* navn;
    const char* metode; // "CONNECT" to the host, or "GET" of http://host/
    const char* vert;   // "egen": the allowed host; else a host name of the fake server
    int legitimasjon;   // 0: none, 1: the job's secret, 2: a wrong one
    const char* forventet;
    bool avvist; // in what the job was refused
};

class Port : public testing::TestWithParam<Foresporsel> {};

TEST_P(Port, TjenerBareJobben) {
    FalskTjener tjener;
    ASSERT_TRUE(tjener.kjorer());
    tjener.stolPaSertifikat();
    Nettvakt vakt;
    ASSERT_TRUE(vakt.startet());
    const QString egen = tjener.sikkerAdresse(QStringLiteral("127.0.0.1")) + QStringLiteral("/medier/x.m3u8");
    vakt.tillat(egen);
    const Foresporsel& f = GetParam();
    const QUrl e(egen);
    const QByteArray mal = (QByteArray(f.vert) == "egen" ? QByteArray("127.0.0.1") : QByteArray(f.vert)) +
                           ':' + QByteArray::number(e.port());
    const QUrl proxy(vakt.adresse());
    EXPECT_EQ(proxy.userName(), QStringLiteral("vmt"));
    EXPECT_EQ(proxy.password().size(), 32);
    const QByteArray hemmelighet = f.legitimasjon == 1 ? proxy.password().toLatin1() : QByteArray("gjettet");
    QByteArray hode = QByteArray(f.metode) == "CONNECT"
                          ? "CONNECT " + mal + " HTTP/1.1\r\nHost: " + mal + "\r\n"
                          : "GET http://" + mal + "/ HTTP/1.1\r\nHost: " + mal + "\r\n";
    if (f.legitimasjon) hode += "Proxy-Authorization: Basic " + ("vmt:" + hemmelighet).toBase64() + "\r\n";
    hode += "\r\n";
    EXPECT_EQ(svar(vakt, hode), QByteArray(f.forventet));
    EXPECT_EQ(!vakt.avvist().isEmpty(), f.avvist) << vakt.avvist().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Foresporsler, Port,
    testing::Values(
        Foresporsel{"AnnenProsessUtenHemmelighet", "CONNECT", "egen", 0,
                    "HTTP/1.1 407 Proxy Authentication Required", false},
        Foresporsel{"AnnenProsessMedFeilHemmelighet", "CONNECT", "tv.vmt.localhost", 2,
                    "HTTP/1.1 407 Proxy Authentication Required", false},
        Foresporsel{"AnnenProsessMedHttp", "GET", "tv.vmt.localhost", 0,
                    "HTTP/1.1 407 Proxy Authentication Required", false},
        Foresporsel{"JobbenTilEgenVert", "CONNECT", "egen", 1, "HTTP/1.1 200 Connection established", false},
        Foresporsel{"JobbenTilAnnenVert", "CONNECT", "tv.vmt.localhost", 1, "HTTP/1.1 403 Forbidden", true},
        Foresporsel{"JobbenMedHttp", "GET", "egen", 1, "HTTP/1.1 403 Forbidden", true}),
    [](const testing::TestParamInfo<Foresporsel>& i) { return std::string(i.param.navn); });

} // namespace
