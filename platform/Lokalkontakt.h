#pragma once
// TCP over the system's sockets, as the loopback proxy (web/Nettvakt) needs
// it: a listening socket on 127.0.0.1, connections out by host and port, and
// waits on one or two connections that one call, from any thread, ends for
// good.

#include <QByteArray>
#include <QtGlobal>

namespace vmt {

// A connection's handle (or the listener's); IngenKontakt: none.
using Kontakt = qintptr;
inline constexpr Kontakt IngenKontakt = -1;

class Lokalkontakt {
  public:
    // What a wait found on a connection (bits).
    enum Klar : int {
        Data = 1,  // something to read (for the listener: a connection waiting)
        Slutt = 2, // closed by the other side, or failed
    };

    // Listens on 127.0.0.1 at a port the system picks; port() stays 0 when
    // that (or the stop signal) could not be made.
    Lokalkontakt();
    ~Lokalkontakt(); // closes the listener and the stop signal
    Lokalkontakt(const Lokalkontakt&) = delete;
    Lokalkontakt& operator=(const Lokalkontakt&) = delete;

    int port() const { return m_port; }
    Kontakt lytter() const { return m_lytter; }
    // Takes a waiting connection; IngenKontakt when none could be taken.
    Kontakt ta();
    // Waits until one of the n (1 or 2) connections has something, at most
    // ms milliseconds (-1: no limit); klar[i] gets what each has (Klar bits, 0
    // at the time limit). False once stopp was called, or when the
    // wait failed.
    bool vent(const Kontakt* kontakter, int n, int ms, int* klar) const;
    // Ends every wait, now and later; safe from any thread.
    void stopp();
    // Closes the listener (no new connection is queued any more); the stop
    // signal stays for the waits still under way.
    void lukk();

  private:
    Kontakt m_lytter = IngenKontakt;
    int m_port = 0;
    Kontakt m_stopp[2] = {IngenKontakt, IngenKontakt}; // written once at the end: every wait wakes
};

// A connection to host:port (any of its addresses, in the order the system
// gives them); IngenKontakt when none answered.
Kontakt KobleTil(const QByteArray& vert, const QByteArray& port);
// Reads what is there, at most n bytes: the count, 0 at the end, < 0 on failure.
qint64 Motta(Kontakt k, char* data, qint64 n);
// Sends all n bytes; false when the connection failed (never a signal).
bool SendAlt(Kontakt k, const char* data, qint64 n);
// Closes the connection and sets k to IngenKontakt; nothing when it is none.
void Lukk(Kontakt& k);

} // namespace vmt
