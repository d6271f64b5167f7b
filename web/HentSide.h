#pragma once
// The system's only HTTP client: one GET per call, on a fresh handle; the
// calls of a run share open connections, DNS answers and TLS sessions.

#include "platform/Rapport.h"

#include <QByteArray>
#include <QString>

namespace vmt {

enum class Mottak {
    Tekst,  // the body is held in memory and returned (and written to lagreSom when given)
    BareFil // the body streams to lagreSom; nothing of it is held in memory
};

// Fetches url. Returns the body (one byte per character), with the final
// response's header lines in front when medHoder. In Mottak::BareFil the body
// goes only to lagreSom and the result is the header block (never empty on
// success). On any failure logs "Feil: " + the reason, returns empty text and
// leaves no file at lagreSom. The sink's events keep running while it waits.
// A non-empty accept replaces the Accept header the address would get.
QByteArray HentSide(Rapport& r, const QString& url, const QString& referer, bool medHoder,
                    const QString& lagreSom = QString(), Mottak mottak = Mottak::Tekst,
                    const QByteArray& accept = QByteArray());

// Ends the transfer HentSide is waiting for on this sink, if any: that call
// then fails ("Avbrutt") and leaves no file. For the window's close.
void AvbrytHenting(Rapport& r);

} // namespace vmt
