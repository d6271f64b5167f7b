#pragma once
// The job runner: "Start nedlasting" and a podcast episode's save run one
// job at a time, with its watchdog, its row in the download list and what
// follows its end (the lock told, the window given back, the next row).

#include "app/Styring.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace vmt {

struct Jobb;

class Jobbkjorer {
  public:
    explicit Jobbkjorer(Styring& s) : m_s(s) {}
    ~Jobbkjorer();
    Jobbkjorer(const Jobbkjorer&) = delete;
    Jobbkjorer& operator=(const Jobbkjorer&) = delete;

    // "Start nedlasting" with the stream valgt and the title as the field holds it.
    void startNedlasting(int valgt, const QString& tittel);
    // A podcast episode's MP3 file at mp3 saved as the final file, named after
    // the title on show (a queue's name wins), then the window given back.
    void LastNedPodkast(const QString& mp3, const QString& tittelFelt);
    // "Avbryt": stops the running job (and a running queue, which ends after
    // the episode at hand when no job runs) and keeps what was downloaded.
    void AvbrytNedlasting();
    // For the window's close: stops the running job's program and transfer;
    // what it leaves unfinished goes. Does nothing when no job runs.
    void AvbrytJobb();
    // One tick of the running job's watchdog, which ticks it every 500 ms
    // by itself while the job's thread lets events run.
    void tikkVakt();
    bool kjorer() const { return m_jobb != nullptr; }
    // The running job, nullptr when none.
    Jobb* jobb() { return m_jobb.get(); }
    // True when this copy wrote the final file fil.
    bool lagetHer(const QString& fil) const { return m_egneFiler.contains(fil); }
    // What a stopped or failed job of the row kept for another try (the
    // download, its companions, the segments): it goes with the row.
    void fjernRester(int rad);

  private:
    friend class Styring;
    friend class Serieko;

    // The stream valgt downloaded under the name tittel; tittelFelt is the
    // title on show.
    void lastNed(int valgt, const QString& tittel, const QString& tittelFelt);
    // A new job, the running one until jobbSlutt, with its row and watchdog.
    Jobb& startJobb(const QString& tittelFelt);
    // The running job has ended: its watchdog stops, and it is handed over
    // for what follows its end.
    std::unique_ptr<Jobb> jobbSlutt();
    // The final file's name for the title after the naming rule, with its
    // folder set on the job; the title itself without a rule.
    QString regelNavn(Jobb& j, const QString& tittel) const;
    void etterJobb(Jobb& j);
    // After every job: its scratch files, the file it made, its row.
    void jobbEndte(const Jobb& j);

    Styring& m_s;
    std::unique_ptr<Jobb> m_jobb;   // the running job; none between jobs
    int m_startet = 0;              // counts the jobs started, to tell whether an analysis ran one
    std::unique_ptr<QTimer> m_vakt; // ticks the running job's watchdog
    // Final files this copy wrote: not "another copy's" when their address comes again.
    QStringList m_egneFiler;
    // By row: what its job kept in the temporary folder, and its address.
    struct Rester {
        QString adresse;
        QStringList filer;
    };
    QHash<int, Rester> m_rester;
};

} // namespace vmt
