#pragma once
// Episode queues: a series, season or podcast saved one episode at a time,
// each a row of the download list, and the followed series' new episodes.

#include "app/Styring.h"
#include "download/Fulgte.h"
#include "download/Ko.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vmt {

class Serieko {
  public:
    explicit Serieko(Styring& s) : m_s(s) {}

    // Runs the queue; each episode's outcome is logged, a failed one does not
    // stop the rest. Stops early when the window closes or avbryt() is
    // called. A final file that is already there counts only when ffprobe
    // finds it whole; any other is downloaded again. ulest (what the
    // catalogue could not give) is named at the end and makes the queue fail.
    KoResultat KjorKo(const QVector<KoEpisode>& ko, const QStringList& ulest = QStringList());
    // The queue the episode list chose: run now, or, while an analysis, job
    // or queue runs, after what waits before it in the download list.
    void KjorKoNarLedig(const QVector<KoEpisode>& ko);
    // Asks the running queue to stop after the current episode.
    void avbryt() { m_avbrutt = true; }
    bool kjorer() const { return m_kjorer; }
    // Told of each queue episode whose whole final file is there at its end,
    // with that file: laget when the queue made it, false when it was found.
    std::function<void(const KoEpisode&, const QString& fil, bool laget)> vedEpisodeLagret;

    // "Se etter nye episoder": every followed series' catalogue is read, and
    // each available episode whose identifier is not among the saved ones
    // runs in one queue; each episode saved (or found whole) is noted as
    // saved by its identifier at once. vedLinje gets one line per episode
    // ("Lagret: FIL", "Fantes fra før: FIL", "Feilet: NAVN") and per series
    // that could not be read ("Ikke lest: ADRESSE"). True when every new
    // episode was saved, or there was none.
    bool SeEtterNyeEpisoder(const std::function<void(const QString&)>& vedLinje = {});

  private:
    friend class Styring;
    friend class Jobbkjorer;

    // A series, season or podcast address runs as a queue (from the command
    // line) or opens its episode list; false when it is none, or its
    // catalogue cannot be read.
    bool KjorSerieAdresse(const QString& adresse);
    // One episode: the analysis of its address, then the download of the
    // pre-selected stream (a podcast episode is saved by the analysis run).
    // filerEndret tells whether the episode's final files changed meanwhile.
    void kjorEpisode(const KoEpisode& e, const std::function<bool()>& filerEndret);
    // The episode's whole final file fil is there (laget: the queue made it).
    void episodeLagret(const KoEpisode& e, const QString& fil, bool laget);

    Styring& m_s;
    bool m_kjorer = false;
    bool m_avbrutt = false;
    // While a queue runs an episode: the final file's name it wants, which
    // wins over the title the analysis finds; empty otherwise.
    QString m_navn;
    // The last final file a queue episode made: its notification waits for
    // the queue's summary.
    QString m_sisteFil;
    QString m_mappe;  // its folder below the output folder
    Mediedata m_meta; // what the catalogue tells about it
    // The record of saved episodes, read once a queue and kept while it runs.
    std::optional<LagredeEpisoder> m_lagret;
    bool m_ikkeNotert = false; // an episode of the running queue could not be noted
};

} // namespace vmt
