/*
 * Runs catalogue searches on worker threads and hands their results to the owning object's thread
 * through the Postkasse mailbox. Each sok() first calls stopp(), which raises m_nummer, so any
 * queued callback carrying an older number is dropped. The worker filters the hits, posts the
 * answer, then fetches new pictures, posting each one. Answers and pictures are cached for the
 * session in m_svar and m_bilder. Finished workers are joined by rydd(), and the destructor stops
 * and joins them all.
 */
#include "app/Soking.h"

#include "app/Konsollvisning.h"
#include "app/Styring.h"
#include "platform/Postkasse.h"
#include "web/HentSide.h"
#include "web/Steg.h"

#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace vmt {

namespace {

// Pictures larger than this are no list's picture.
constexpr qsizetype MaksBilde = qsizetype(2) << 20;
// The most pictures fetched for one answer.
constexpr int MaksBilder = 40;

// Only hits the intake takes are offered: anything else could not be saved.
void BareStottede(Sokeresultat& r) {
    QList<Treff> ut;
    for (const Treff& t : r.treff)
        if (!StottetAdresse(t.adresse).isEmpty()) ut << t;
    r.treff = ut;
}

} // namespace

// One search on its own thread, with the sink its fetches report through: a
// stop is seen at the next round of the fetcher's wait, which then ends the
// transfer under way.
struct Soking::Arbeid : Rapport {
    // stoppet is written by the owner thread and read by the worker. slutt is the worker's last
    // store before it only posts rydd().
    std::atomic<bool> stoppet{false};
    std::atomic<bool> slutt{false};
    std::unique_ptr<QThread> trad;

    void LoggLinje(const QString& tekst, bool) override {
        if (!stoppet) logg(tekst);
    }
    // Each round of the fetch wait runs events, and once stoppet is set it calls stoppHenting
    // (when there is one) so the transfer under way ends.
    void pump() override {
        PumpHendelser();
        if (stoppet && stoppHenting) stoppHenting();
    }
    void settOpptatt(bool) override {}
    bool lukkes() const override { return stoppet; }

    std::function<void(const QString&)> logg;
};

Soking::Soking(QObject* eier) : QObject(eier), m_post(std::make_unique<Postkasse>(this)) {}

// Every worker is told to stop and the waiter is woken before any join, so a fetch that is blocked
// can return.
Soking::~Soking() {
    for (const auto& a : m_arbeid)
        a->stoppet = true;
    VekkVenter();
    for (const auto& a : m_arbeid) {
        a->trad->wait();
        while (!a->slutt.load(std::memory_order_acquire))
            QThread::yieldCurrentThread();
    }
}

void Soking::settKjorer(bool kjorer) {
    if (m_kjorer == kjorer) return;
    m_kjorer = kjorer;
    if (vedKjorer) vedKjorer(kjorer);
}

void Soking::rydd() {
    // Only workers that have stored slutt are joined, so wait() blocks just for the few steps left
    // after that store.
    std::erase_if(m_arbeid, [](const std::shared_ptr<Arbeid>& a) {
        if (!a->slutt.load(std::memory_order_acquire)) return false;
        a->trad->wait();
        return true;
    });
}

void Soking::stopp() {
    // Example: if search 3 runs and stopp() makes m_nummer 4, its answer and pictures, posted with
    // 3, are never told.
    ++m_nummer;
    for (const auto& a : m_arbeid)
        a->stoppet = true;
    VekkVenter();
    settKjorer(false);
}

void Soking::sok(const QString& soketekst, bool medBilder) {
    stopp();
    rydd();
    const QString tekst = soketekst.simplified();
    const int nummer = m_nummer;
    // The key is the simplified, case-folded text, so "  Nyheter " and "nyheter" share one answer.
    if (const auto funnet = m_svar.constFind(tekst.toCaseFolded()); funnet != m_svar.cend()) {
        // Answered from this session's memory, as a queued call like any answer.
        settKjorer(true);
        const Sokeresultat& r = *funnet;
        // The answer is queued, so vedSvar arrives after sok() returns, just as a fetched answer
        // does.
        QMetaObject::invokeMethod(
            this,
            [this, nummer, tekst, r] {
                if (nummer != m_nummer) return;
                if (vedLogg)
                    vedLogg(QStringLiteral("Søket etter «%1» er gjort før: %2 treff")
                                .arg(tekst)
                                .arg(r.treff.size()));
                settKjorer(false);
                if (vedSvar) vedSvar(tekst, r);
                if (vedBilde)
                    for (const Treff& t : r.treff)
                        if (m_bilder.contains(t.bilde)) vedBilde(t.bilde, m_bilder.value(t.bilde));
            },
            Qt::QueuedConnection);
        return;
    }
    settKjorer(true);

    auto a = std::make_shared<Arbeid>();
    Arbeid* arbeid = a.get();
    Postkasse* post = m_post.get();
    a->logg = [this, post, nummer](const QString& linje) {
        post->legg([this, nummer, linje] {
            if (nummer == m_nummer && vedLogg) vedLogg(linje);
        });
    };
    // The worker reads only this copy, never m_bilder, which changes on the owner thread.
    const QHash<QString, QByteArray> kjente = m_bilder;
    a->trad.reset(QThread::create([this, arbeid, post, nummer, tekst, medBilder, kjente] {
        Sokeresultat r = Sok(*arbeid, tekst);
        BareStottede(r);
        // stoppet is read once, so the answer and the picture fetch agree on whether to go on.
        const bool stoppet = arbeid->stoppet;
        if (!stoppet)
            post->legg([this, nummer, tekst, r, medBilder] {
                if (nummer != m_nummer) return;
                // Only a whole answer is kept: a service that failed is asked again.
                if (r.feilet.isEmpty()) m_svar.insert(tekst.toCaseFolded(), r);
                // With pictures, kjorer stays true until the last posted step below.
                if (!medBilder) settKjorer(false);
                if (vedSvar) vedSvar(tekst, r);
            });
        if (!stoppet && medBilder) {
            QSet<QString> hentet = QSet<QString>(kjente.keyBegin(), kjente.keyEnd());
            for (const Treff& t : r.treff) {
                // hentet starts with the known addresses, so the difference counts new addresses
                // tried, including failed ones. The fetch stops after 40 of them.
                if (arbeid->stoppet || hentet.size() - kjente.size() >= MaksBilder) break;
                // One fetch per picture, also when several hits share it.
                if (t.bilde.isEmpty() || hentet.contains(t.bilde)) continue;
                hentet.insert(t.bilde);
                const QByteArray data = HentSide(*arbeid, t.bilde, QString(), false);
                if (data.isEmpty() || data.size() > MaksBilde) continue;
                post->legg([this, nummer, adresse = t.bilde, data] {
                    // The picture is cached even for a superseded search, so a later search can
                    // reuse it.
                    m_bilder.insert(adresse, data);
                    if (nummer == m_nummer && vedBilde) vedBilde(adresse, data);
                });
            }
            post->legg([this, nummer] {
                if (nummer == m_nummer) settKjorer(false);
            });
        }
        // slutt is stored before rydd() is posted, so that rydd() finds this worker finished.
        arbeid->slutt.store(true, std::memory_order_release);
        post->legg([this] { rydd(); });
    }));
    a->trad->setObjectName(QStringLiteral("Søk"));
    m_arbeid.push_back(a);
    a->trad->start();
}

bool ErSoketekst(const QString& tekst) {
    const QString t = tekst.trimmed();
    // Example: "tv.vmt.no/program/X" is one word holding "." and "/", so it returns false.
    // "nyheter i dag" returns true.
    if (t.isEmpty() || t.contains(QLatin1String("://")) || !StottetAdresse(t).isEmpty()) return false;
    const bool ettOrd = !t.contains(QRegularExpression(QStringLiteral("\\s")));
    return !(ettOrd && t.contains(QLatin1Char('.')) && t.contains(QLatin1Char('/')));
}

int SokFraKommandolinjen(const QString& tekst) {
    Konsollvisning v;
    if (tekst.simplified().isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! Søketeksten er tom: bruk vmt-strimhent --sok TEKST"));
        return 1;
    }
    Sokeresultat r = Sok(v, tekst);
    BareStottede(r);
    for (const Treff& t : r.treff) {
        const QString linje = SlagNavn(t.slag) + QLatin1Char('\t') + t.tittel + QLatin1Char('\t') + t.adresse;
        std::fprintf(stdout, "%s\n", linje.toUtf8().constData());
    }
    const bool skrevet = std::fflush(stdout) == 0;
    // Returns 1 when a service failed or flushing standard output failed.
    return r.feilet.isEmpty() && skrevet ? 0 : 1;
}

} // namespace vmt
