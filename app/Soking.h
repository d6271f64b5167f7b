#pragma once
// A search of the services' catalogues run for the user: in the window on a
// thread of its own, so the window never waits (a new search replaces the
// one under way, which can also be stopped); from the command line
// ("--sok TEKST") with one line per hit on standard output. Answers are kept
// for the session, so the same text asked again is not fetched anew.

#include "analysis/Sok.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace vmt {

class Postkasse;

class Soking : public QObject {
    Q_OBJECT
  public:
    explicit Soking(QObject* eier = nullptr);
    // Stops every search under way and waits for its thread.
    ~Soking() override;
    Soking(const Soking&) = delete;
    Soking& operator=(const Soking&) = delete;

    // Searches for tekst; a search under way is stopped and its answer never
    // told. A text searched before in this session is answered from memory.
    // medBilder: the hits' pictures are fetched after the answer.
    void sok(const QString& tekst, bool medBilder = true);
    // Stops the search under way: its answer is never told.
    void stopp();
    // True from sok() until its answer is told or it is stopped.
    bool kjorer() const { return m_kjorer; }

    // Told on this object's thread, in order.
    std::function<void(const QString& tekst)> vedLogg;
    std::function<void(const QString& tekst, const Sokeresultat& r)> vedSvar;
    // A hit's picture (as fetched; the receiver decides whether it is one).
    std::function<void(const QString& bildeAdresse, const QByteArray& data)> vedBilde;
    // kjorer() changed.
    std::function<void(bool kjorer)> vedKjorer;

  private:
    struct Arbeid;
    void settKjorer(bool kjorer);
    void rydd();

    bool m_kjorer = false;
    int m_nummer = 0; // the search whose answer is awaited
    std::unique_ptr<Postkasse> m_post;
    std::vector<std::shared_ptr<Arbeid>> m_arbeid; // threads that have not ended
    QHash<QString, Sokeresultat> m_svar;           // this session's answers, by text
    QHash<QString, QByteArray> m_bilder;           // this session's pictures, by address
};

// True for text typed where an address goes that is a search, not an
// address: not empty, no supported address, and nothing that looks like an
// address (a scheme's "://", or one word holding both "." and "/", such as
// "tv.vmt.no/program/X"), which the intake names as no programme address.
bool ErSoketekst(const QString& tekst);

// "vmt-strimhent --sok TEKST": one line per hit, "TYPE\tTITTEL\tADRESSE", on
// standard output, the broadcaster's first; the log on standard error. Needs
// a QCoreApplication. Returns 0 when both services were searched (also with
// no hits: "Ingen treff" on standard error), 1 when one could not be.
int SokFraKommandolinjen(const QString& tekst);

} // namespace vmt
