#pragma once
// The trust the page fetcher puts in a host, for the hosts that an outside
// program (ffmpeg) will reach on its own: ffmpeg checks the certificate of
// the address it is given, but not those of the further hosts a playlist
// sends it to.

#include "platform/Rapport.h"

#include <QString>

namespace vmt {

// The bundle of trusted roots: the one SSL_CERT_FILE names, else the
// system's; empty when none is found.
QString Sertifikatfil();

// Opens a TLS connection to the host and port of the https address and
// checks its certificate as the page fetcher does (TLS 1.2 or newer, peer
// and host name), sending no request. Empty when it is trusted; otherwise
// the reason, in Norwegian. The sink's events run while it waits.
QString SjekkSikkerVert(Rapport& r, const QString& adresse);
// The same, waiting in the calling thread (for threads of their own).
QString SjekkSikkerVertNa(const QString& adresse);

} // namespace vmt
