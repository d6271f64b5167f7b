// The fake-services server itself: routing, placeholders, sidecars, the
// request log and a few misbehaviours, over a raw socket so that the exact
// bytes on the wire are seen.

#include "support/FalskTjener.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vmt;

namespace {

// Sends one request on a fresh connection and reads until the server closes it.
QByteArray raa(int port, const QByteArray& foresporsel) {
    // A blocking TCP connection to 127.0.0.1. A failed connect returns an empty array, the same
    // result as a server that closes without answering.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return {};
    }
    ::send(s, foresporsel.constData(), size_t(foresporsel.size()), 0);
    QByteArray svar;
    char buf[4096];
    for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;)
        svar.append(buf, n);
    ::close(s);
    return svar;
}

QByteArray hent(int port, const QByteArray& vert, const QByteArray& sti) {
    // Host carries host:port, as a client sends for a non-default port; "Connection: close" makes
    // the server end the connection, which the read loop in raa needs.
    return raa(port, "GET " + sti + " HTTP/1.1\r\nHost: " + vert + ":" + QByteArray::number(port) +
                         "\r\nConnection: close\r\n\r\n");
}

QByteArray kropp(const QByteArray& svar) {
    // Everything after the first blank line. With no blank line, indexOf gives -1 and mid(3) drops
    // just three bytes, so check the status first.
    return svar.mid(svar.indexOf("\r\n\r\n") + 4);
}

} // namespace

TEST(FalskTjener, ServererFilerEtterVertOgSti) {
    FalskTjener t;
    ASSERT_TRUE(t.kjorer());
    const QByteArray port = QByteArray::number(t.port());

    const QByteArray side = hent(t.port(), "falsk.localhost", "/mappe/");
    EXPECT_TRUE(side.startsWith("HTTP/1.1 200 OK\r\n")) << side.constData();
    // Placeholders in the page are replaced by the HTTP and HTTPS ports, and Content-Length counts
    // the bytes after replacement.
    const QByteArray forventet =
        "<!DOCTYPE html>\n<p>port " + port + " sikker " + QByteArray::number(t.httpsPort()) + "</p>\n";
    EXPECT_EQ(kropp(side), forventet);
    EXPECT_TRUE(side.contains("Content-Length: " + QByteArray::number(forventet.size()) + "\r\n"));

    // The same path with different queries gives different bodies, so the query helps choose the
    // file.
    EXPECT_EQ(kropp(hent(t.port(), "falsk.localhost", "/dok.json?a=1&b=2")), "{\"hvilken\":\"med\"}");
    EXPECT_EQ(kropp(hent(t.port(), "falsk.localhost", "/dok.json?a=2")), "{\"hvilken\":\"uten\"}");
    // Media files go out untouched.
    EXPECT_EQ(kropp(hent(t.port(), "falsk.localhost", "/lyd.mp3")), "ID3rawbytes{{PORT}}");

    // 404 for a missing path, an unknown host, and a "/../" climb back into the same host folder,
    // even though the file it names exists.
    EXPECT_TRUE(hent(t.port(), "falsk.localhost", "/finnes-ikke").startsWith("HTTP/1.1 404 Not Found\r\n"));
    EXPECT_TRUE(hent(t.port(), "annen.localhost", "/mappe/").startsWith("HTTP/1.1 404 "));
    EXPECT_TRUE(
        hent(t.port(), "falsk.localhost", "/../falsk.localhost/dok.json").startsWith("HTTP/1.1 404 "));

    const QByteArray flyttet = hent(t.port(), "falsk.localhost", "/flyttet");
    EXPECT_TRUE(flyttet.startsWith("HTTP/1.1 301 Moved Permanently\r\n")) << flyttet.constData();
    // The Location uses the host and the port that the request came on.
    EXPECT_TRUE(flyttet.contains("\r\nLocation: http://falsk.localhost:" + port + "/mappe/\r\n"));
    EXPECT_TRUE(flyttet.contains("\r\nX-Test: ja\r\n"));
}

TEST(FalskTjener, SenereVerdenVinner) {
    QTemporaryDir ekstra;
    QDir(ekstra.path()).mkpath(QStringLiteral("falsk.localhost"));
    QFile f(ekstra.path() + QStringLiteral("/falsk.localhost/dok.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"hvilken\":\"ekstra\"}");
    f.close();
    FalskTjener t({ekstra.path()});
    ASSERT_TRUE(t.kjorer());
    EXPECT_EQ(kropp(hent(t.port(), "falsk.localhost", "/dok.json")), "{\"hvilken\":\"ekstra\"}");
    EXPECT_EQ(kropp(hent(t.port(), "falsk.localhost", "/lyd.mp3")), "ID3rawbytes{{PORT}}");
}

TEST(FalskTjener, LoggforerForesporslerMedHoderIRekkefolge) {
    FalskTjener t;
    ASSERT_TRUE(t.kjorer());
    hent(t.port(), "falsk.localhost", "/mappe/?x=1");
    raa(t.port(),
        "GET /_/echo HTTP/1.1\r\nHost: a.vmt.localhost\r\nZeta: 1\r\nAlfa: 2\r\nConnection: close\r\n\r\n");
    // One entry per request, in order. "path" keeps the query and "host" drops the port. Headers
    // are kept in arrival order with their case, so the four are Host, Zeta, Alfa and Connection;
    // hode matches names without regard to case and returns a null string when a header is absent.
    const QList<QJsonObject> f = t.foresporsler();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].value(QStringLiteral("host")).toString(), QStringLiteral("falsk.localhost"));
    EXPECT_EQ(f[0].value(QStringLiteral("path")).toString(), QStringLiteral("/mappe/?x=1"));
    EXPECT_EQ(f[1].value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    const QJsonArray h = f[1].value(QStringLiteral("headers")).toArray();
    ASSERT_EQ(h.size(), 4);
    EXPECT_EQ(h[1].toArray().at(0).toString(), QStringLiteral("Zeta"));
    EXPECT_EQ(h[2].toArray().at(0).toString(), QStringLiteral("Alfa"));
    EXPECT_EQ(FalskTjener::hode(f[1], QStringLiteral("alfa")), QStringLiteral("2"));
    EXPECT_TRUE(FalskTjener::hode(f[1], QStringLiteral("Referer")).isNull());
    t.tomLogg();
    EXPECT_TRUE(t.foresporsler().isEmpty());
}

// Paths under /_/ on any host produce chosen behaviours: a given status, a redirect to the
// URL-decoded "to", n bytes of generated content, a close with no reply, and an echo of the
// request in the body.
TEST(FalskTjener, MisbrukPaBestilling) {
    FalskTjener t;
    ASSERT_TRUE(t.kjorer());
    EXPECT_TRUE(
        hent(t.port(), "x.localhost", "/_/status/503").startsWith("HTTP/1.1 503 Service Unavailable\r\n"));
    const QByteArray r =
        hent(t.port(), "x.localhost", "/_/redirect?to=https%3A%2F%2Fy.localhost%2Fa%3Fb%3D1");
    EXPECT_TRUE(r.startsWith("HTTP/1.1 302 Found\r\n"));
    EXPECT_TRUE(r.contains("\r\nLocation: https://y.localhost/a?b=1\r\n"));
    // At 300000 bytes the body is much larger than raa's 4096-byte buffer, so the read loop runs
    // many times. Checking one byte also tests the content, not just the length.
    const QByteArray b = kropp(hent(t.port(), "x.localhost", "/_/bytes?n=300000"));
    EXPECT_EQ(b.size(), 300000);
    EXPECT_EQ(uchar(b[257]), 1);
    EXPECT_TRUE(hent(t.port(), "x.localhost", "/_/drop").isEmpty());
    const QByteArray e = hent(t.port(), "x.localhost", "/_/echo");
    EXPECT_TRUE(kropp(e).contains("Connection: close\r\n")) << e.constData();
    EXPECT_TRUE(QFile::exists(t.caFil()));
}
