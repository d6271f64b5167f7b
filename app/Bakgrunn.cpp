#include "app/Bakgrunn.h"

#include "analysis/Katalog.h"
#include "app/Styring.h"
#include "platform/Postkasse.h"
#include "web/HentSide.h"

#include <deque>
#include <mutex>
#include <utility>

namespace vmt {

// The view as the orchestrator's thread sees it: each call goes on to the
// real view as a queued call, in order; what the orchestrator asks of the
// view comes from values the owner keeps up to date.
class Bakgrunnsstyring::Vindusbro : public Visning {
  public:
    Vindusbro(Bakgrunnsstyring& eier, bool episodeliste) : m_eier(eier), m_episodeliste(episodeliste) {}

    Styring* styring = nullptr;

    void LoggLinje(const QString& tekst, bool visLogg) override {
        tilVindu([tekst, visLogg](Visning& v) { v.LoggLinje(tekst, visLogg); });
    }
    void pump() override { PumpHendelser(); }
    void settOpptatt(bool o) override {
        tilVindu([o](Visning& v) { v.settOpptatt(o); });
    }
    bool lukkes() const override { return m_eier.m_lukkes; }

    void settFase(Fase fase) override {
        tilVindu([fase](Visning& v) { v.settFase(fase); });
        sendTilstand();
    }
    void visAdresse(const QString& adresse) override {
        tilVindu([adresse](Visning& v) { v.visAdresse(adresse); });
        sendTilstand();
    }
    void visProgram(const QString& tittel, const QStringList& strommer, int valgt) override {
        tilVindu([tittel, strommer, valgt](Visning& v) { v.visProgram(tittel, strommer, valgt); });
    }
    void visFremdrift(const Fremdrift& f) override {
        tilVindu([f](Visning& v) { v.visFremdrift(f); });
    }
    void visKoPlass(int episode, int antall) override {
        sendTilstand();
        tilVindu([episode, antall](Visning& v) { v.visKoPlass(episode, antall); });
    }
    bool visEpisodeliste(const Katalog& katalog) override {
        if (!m_episodeliste) return false;
        tilVindu([katalog](Visning& v) { v.visEpisodeliste(katalog); });
        return true;
    }
    void visFerdigFil(const QString& fil, bool iFilbehandler) override {
        tilVindu([fil, iFilbehandler](Visning& v) { v.visFerdigFil(fil, iFilbehandler); });
    }
    void visKoSlutt(const QString& oppsummering, const QString& sisteFil, bool iFilbehandler) override {
        tilVindu([=](Visning& v) { v.visKoSlutt(oppsummering, sisteFil, iFilbehandler); });
    }
    void visMelding(const QString& tekst) override {
        tilVindu([tekst](Visning& v) { v.visMelding(tekst); });
    }
    void tilForgrunn() override {
        tilVindu([](Visning& v) { v.tilForgrunn(); });
    }
    void avslutt(int kode) override {
        m_eier.m_avsluttKode = kode;
        tilVindu([kode](Visning& v) { v.avslutt(kode); });
    }
    bool avslutningBedt() const override { return m_eier.m_avsluttKode >= 0; }
    bool harSkjerm() const override { return m_eier.m_harSkjerm; }
    void skrivLoggVedSlutt() override {
        tilVindu([](Visning& v) { v.skrivLoggVedSlutt(); });
    }

    // The orchestrator's state, when it differs from what was sent last.
    void sendTilstand() {
        if (!styring) return;
        const Styring& s = *styring;
        Styringstilstand t{s.opptatt(), s.jobber().kjorer(), s.url(), s.inntak().sisteUrl()};
        if (t == m_sendt) return;
        m_sendt = t;
        Bakgrunnsstyring* eier = &m_eier;
        m_eier.m_tilEier->legg([eier, t] { eier->nyTilstand(t); });
    }

    void sendListe(const QVector<Nedlastingsrad>& rader) {
        // Rows of their own: the list here goes on changing its rows in place.
        QVector<Nedlastingsrad> kopi;
        kopi.reserve(rader.size());
        for (const Nedlastingsrad& r : rader)
            kopi.append(r);
        Bakgrunnsstyring* eier = &m_eier;
        m_eier.m_tilEier->legg([eier, kopi] { eier->m_liste.settRader(kopi); });
    }

  private:
    template <class F> void tilVindu(F gjor) {
        Bakgrunnsstyring* eier = &m_eier;
        m_eier.m_tilEier->legg([eier, gjor = std::move(gjor)] { gjor(eier->m_visning); });
    }

    Bakgrunnsstyring& m_eier;
    const bool m_episodeliste;
    Styringstilstand m_sendt;
};

// The orchestrator's thread: it makes the orchestrator, runs its event loop
// (the calls sent to it), and takes it down on the same thread.
class Bakgrunnsstyring::Trad : public QThread {
  public:
    Trad(Vindusbro& bro, QStringList argumenter, QString programMappe)
        : m_bro(bro), m_argumenter(std::move(argumenter)), m_programMappe(std::move(programMappe)) {}

    std::unique_ptr<Styring> styring;
    // Set last of all on the thread: whoever reads it set after the thread's
    // end sees everything the thread did (also where the join itself is out
    // of the thread checkers' sight).
    std::atomic<bool> slutt{false};

  protected:
    void run() override {
        styring = std::make_unique<Styring>(m_bro, m_argumenter, m_programMappe);
        m_bro.styring = styring.get();
        styring->liste().vedEndring = [this](int) { m_bro.sendListe(styring->liste().rader()); };
        exec();
        m_bro.styring = nullptr;
        styring.reset();
        slutt.store(true, std::memory_order_release);
    }

  private:
    Vindusbro& m_bro;
    QStringList m_argumenter;
    QString m_programMappe;
};

Bakgrunnsstyring::Bakgrunnsstyring(Visning& visning, const QStringList& argumenter,
                                   const QString& programMappe, bool episodeliste)
    : m_visning(visning), m_bro(std::make_unique<Vindusbro>(*this, episodeliste)),
      m_trad(std::make_unique<Trad>(*m_bro, argumenter, programMappe)) {
    m_trad->setObjectName(QStringLiteral("Styring"));
    m_arbeidskontekst = new QObject;
    m_arbeidskontekst->moveToThread(m_trad.get());
    m_tilEier = std::make_unique<Postkasse>(this);
    m_tilArbeid = std::make_unique<Postkasse>(m_arbeidskontekst);
    m_trad->start();
}

Bakgrunnsstyring::~Bakgrunnsstyring() {
    stopp();
    // The loop ends once the work at hand has unwound; the orchestrator goes
    // on its own thread after it.
    m_trad->quit();
    m_trad->wait();
    while (!m_trad->slutt.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
    delete m_arbeidskontekst;
}

void Bakgrunnsstyring::send(const Oppsett& oppsett, std::function<void(Styring&)> gjor) {
    Trad* t = m_trad.get();
    Vindusbro* bro = m_bro.get();
    ++m_sendte;
    Bakgrunnsstyring* eier = this;
    m_tilArbeid->legg([t, bro, eier, oppsett, gjor = std::move(gjor)] {
        if (t->styring) {
            // Only a change is written: a job that waits for this call to
            // run reads the same settings on.
            if (!(t->styring->oppsett() == oppsett)) t->styring->oppsett() = oppsett;
            gjor(*t->styring);
            bro->sendTilstand();
        }
        eier->m_tilEier->legg([eier] { eier->ferdig(); });
    });
}

void Bakgrunnsstyring::stopp() {
    if (m_lukkes.exchange(true)) return;
    // Taken up by the orchestrator's thread at once when it waits (its waits
    // let queued calls run), else before its next step.
    Trad* t = m_trad.get();
    Vindusbro* bro = m_bro.get();
    m_tilArbeid->legg([t, bro] {
        if (t->styring) t->styring->jobber().AvbrytJobb();
        AvbrytHenting(*bro);
    });
}

void Bakgrunnsstyring::ferdig() {
    ++m_ferdige;
    if (vedTilstand) vedTilstand();
}

void Bakgrunnsstyring::nyTilstand(const Styringstilstand& t) {
    m_tilstand = t;
    if (vedTilstand) vedTilstand();
}

} // namespace vmt
