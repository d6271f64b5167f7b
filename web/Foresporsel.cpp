/*
 * Builds a Foresporsel from an address and a referer without touching the network. The address is
 * percent-encoded byte by byte, and the referer loses its control bytes. The Accept header is
 * chosen from the address unless one is given, and Origin is derived from the referer. Two
 * player-settings cookies are added for the target host when either address contains "vmt".
 */
#include "web/Foresporsel.h"

#include <QUrl>

namespace vmt {

namespace {

const char* const BrukerAgent = "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";
const char* const AcceptApi = "application/vnd.vmt.psapi+json; version=9; ludo-client=true; psapi=snapshot";
const char* const AcceptSide = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char* const SpillerKaker[] = {
    "VMT_PLAYER_SETTINGS_TV",
    "VMT_PLAYER_SETTINGS_RADIO",
};
const char* const SpillerValg =
    "devicetype=desktop&preferred-player-odm=hlslink&preferred-player-live=hlslink&max-data-rate=3500";

// Control characters would let an address add lines to the request.
QByteArray rensForHode(const QString& tekst) {
    const QByteArray b = tekst.toUtf8();
    QByteArray ut;
    ut.reserve(b.size());
    // Bytes below 0x20 and 0x7f are dropped, not replaced. UTF-8 bytes above 0x7f pass unchanged.
    for (char c : b)
        if (uchar(c) >= 0x20 && c != 0x7f) ut += c;
    return ut;
}

// Characters a request line cannot carry are percent-encoded; the rest of
// the address goes out as given (signed addresses must stay intact).
QByteArray adresseBytes(const QString& url) {
    QByteArray ut;
    for (char c : url.toUtf8()) {
        const uchar u = uchar(c);
        // For example, a space becomes "%20" and é (UTF-8 C3 A9) becomes "%C3%A9". '%' itself is
        // kept, so already-encoded parts pass through unchanged.
        if (u <= 0x20 || u >= 0x7f)
            ut += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            ut += c;
    }
    return ut;
}

} // namespace

QByteArray Opphav(const QByteArray& referer) {
    int skraastreker = 0;
    for (qsizetype i = 0; i < referer.size(); ++i)
        if (referer[i] == '/' && ++skraastreker == 3) return referer.left(i);
    return QByteArray();
}

Foresporsel LagForesporsel(const QString& url, const QString& referer, const QByteArray& accept) {
    Foresporsel f;
    f.adresse = adresseBytes(url);
    f.brukerAgent = BrukerAgent;
    f.referer = rensForHode(referer);

    const QByteArray standard = url.contains(QLatin1String("psapi-")) ? AcceptApi : AcceptSide;
    // A given accept value is also stripped of control bytes.
    f.hoder << "Accept: " + (accept.isEmpty() ? standard : rensForHode(QString::fromLatin1(accept)));
    const QByteArray opphav = Opphav(f.referer);
    if (!opphav.isEmpty()) f.hoder << "Origin: " + opphav;

    // The host comes from the encoded address. If it is empty (a relative or unparsable address),
    // no cookies are added.
    const QByteArray vert = QUrl::fromEncoded(f.adresse).host(QUrl::FullyEncoded).toLatin1();
    if ((url.contains(QLatin1String("vmt")) || referer.contains(QLatin1String("vmt"))) && !vert.isEmpty())
        for (const char* navn : SpillerKaker)
            f.kaker << vert + "\tFALSE\t/\tFALSE\t0\t" + navn + "\t" + SpillerValg;
    return f;
}

} // namespace vmt
