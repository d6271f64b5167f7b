#pragma once
// The rules every request of the page fetcher follows, as values: the address
// as sent, the headers, the referer and the player-settings cookies. Pure; no
// network.

#include <QByteArray>
#include <QList>
#include <QString>

namespace vmt {

struct Foresporsel {
    QByteArray adresse;      // as it goes on the request line
    QByteArray brukerAgent;  // User-Agent
    QByteArray referer;      // empty = none
    QList<QByteArray> hoder; // further header lines: Accept, then Origin when there is a referer
    // Cookies in the Netscape cookie-file layout, for the address's host.
    QList<QByteArray> kaker;
};

// The request for url with the given referer. A non-empty accept replaces the
// Accept header the address would get.
Foresporsel LagForesporsel(const QString& url, const QString& referer, const QByteArray& accept = {});

// Everything before the third "/" of the referring address, or empty.
QByteArray Opphav(const QByteArray& referer);

} // namespace vmt
