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
// A transfer is given up when nothing arrives for 15 s, or less than 1 KB in
// a window of 15 s (a server that trickles is as stuck as a silent one).
// A non-empty accept replaces the Accept header the address would get.
QByteArray HentSide(Rapport& r, const QString& url, const QString& referer, bool medHoder,
                    const QString& lagreSom = QString(), Mottak mottak = Mottak::Tekst,
                    const QByteArray& accept = QByteArray());

// Ends the transfer HentSide is waiting for on this sink, if any, and those
// started ahead for it: such a call then fails ("Avbrutt") and leaves no file.
// For the close, and a signal.
void AvbrytHenting(Rapport& r);

// Documents that do not depend on each other are fetched at once: a stage
// that knows which addresses the next stages will ask for starts them here,
// and each then runs beside the others. The later HentSide call on the same
// sink with the same url, referer, medHoder and accept takes its transfer
// over: it waits for it if it is still under way, then writes the file it
// names, logs and returns exactly as if it had fetched the document itself,
// so the log and the files come in the order of the calls. Only for small
// documents: one is held in memory (up to 16 MB; a larger one is given up and
// fetched anew by the call). What no call has taken when the object ends is
// stopped and forgotten, and leaves no file.
class Forhandshenting {
  public:
    explicit Forhandshenting(Rapport& r);
    ~Forhandshenting();
    Forhandshenting(const Forhandshenting&) = delete;
    Forhandshenting& operator=(const Forhandshenting&) = delete;

    // Starts fetching url now; nothing is logged until a call takes it.
    void hent(const QString& url, const QString& referer, bool medHoder,
              const QByteArray& accept = QByteArray());

  private:
    Rapport& m_rapport;
};

// On by default. Tests that follow the requests one by one at the server
// turn fetching ahead off; hent() then starts nothing.
void settForhandshenting(bool pa);

// The largest speed, in bytes per second, of the bodies this thread's
// HentSide calls stream to a file (Mottak::BareFil) from now on; 0 = no limit.
void settFilfart(qint64 bytePerSek);

} // namespace vmt
