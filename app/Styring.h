#pragma once
// The one orchestrator of a run: an address arrives (with its source), is
// analysed, its stream is downloaded (by itself from the command line, else
// on "Start nedlasting"), a series runs as a queue, and the program ends with
// the status the outcome gives. The window renders what it is handed through
// the view; the settings model lives here and the settings tab writes it.

#include "analysis/Program.h"
#include "app/Nedlastingsliste.h"
#include "app/Visning.h"
#include "download/Ko.h"
#include "settings/Innstillinger.h"

#include <QString>
#include <QStringList>

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vmt {

class NavneLaas;
struct Jobb;

// Where an address came from.
enum class Kilde {
    Utklipp,      // copied (also Ctrl+V)
    Slipp,        // dropped on the window
    Argument,     // the first command-line argument: the run ends the program
    Episodeliste, // a queue's episode
    Venteliste,   // a waiting row of the download list: its pre-selected stream downloads by itself
};

struct KoResultat {
    int laget = 0;
    int fantes = 0;       // a whole final file already there: skipped
    QStringList feilet;   // names of the episodes that made no whole file
    QStringList ulest;    // what the catalogue could not give (Katalog::feil)
    bool avbrutt = false; // stopped before the end
    QString sisteFil;     // the last final file a queue episode made; empty when none
    bool alleOk() const { return feilet.isEmpty() && ulest.isEmpty() && !avbrutt; }
};

// The queue's outcome in one line: "3 av 4 episoder lagret, 1 feilet".
QString KoOppsummering(const KoResultat& r, int antall);

// How long a final file that another copy wrote for an address counts as
// just saved, for a copy that took the address's lock after it.
inline constexpr qint64 NyligLagretMs = 60000;

// State of the URL timer that outlives a tick.
struct UrlTimerTilstand {
    bool argumentTatt = false; // the command-line address has reached the URL field once
    // The clipboard changed since the last tick: a real copy, which counts
    // also when it holds an address taken before. The tick clears it.
    bool nyKopi = false;
};

class Styring {
  public:
    // argumenter: the command line after the program name; programMappe: the
    // executable's folder (without trailing separator).
    Styring(Visning& v, const QStringList& argumenter, const QString& programMappe);
    ~Styring();
    Styring(const Styring&) = delete;
    Styring& operator=(const Styring&) = delete;

    // The view the orchestrator reports to.
    Visning& visning() { return m_v; }

    // --- The settings model, as the settings tab holds it
    Oppsett& oppsett() { return m_oppsett; }
    const Oppsett& oppsett() const { return m_oppsett; }
    bool valg(Valg v) const { return m_oppsett.pa(v); }

    // --- Addresses
    // The intake: true when the text is a supported programme address (an
    // SVT address is repaired) and this copy now holds its named lock (or
    // already has it at hand). url may come back changed.
    bool GyldigUrl(QString& url);
    // After the lock of url was taken: true when the copy that held it wrote
    // the final file moments ago (and the file is there). Says so in the log,
    // marks url as done and, for the command-line address, ends with status 0.
    bool LagretAvAnnenKopi(const QString& url);
    // The clipboard as the intake reads it: utklipp is its text, or nothing
    // when it is empty, holds no text or cannot be read. A text is taken once
    // by itself; a real copy (t.nyKopi) is taken again, and while something
    // runs it waits its turn as a row. The command-line address is taken
    // when the clipboard offers nothing usable.
    void taUtklipp(const std::optional<QString>& utklipp, UrlTimerTilstand& t);
    // The same, with the state the orchestrator keeps itself; nyKopi: the
    // clipboard changed since the last reading.
    void taUtklipp(const std::optional<QString>& utklipp, bool nyKopi);
    // A link dropped on the window: taken now, or a row that waits its turn.
    void taSlipp(const QString& adresse);
    // An address typed or pasted into the URL field and taken (Enter, "Hent"):
    // taken anew also when it is the address at hand. Text that is no
    // supported address is named in the log. True when taken or put in line
    // (the field then shows the address at hand again).
    bool hentAdresse(const QString& tekst);
    // True while an analysis, a job or a queue runs: an address taken now
    // waits its turn as a row of the download list.
    bool opptatt() const { return m_jobb != nullptr || m_analyserer || m_koKjorer; }
    // Runs the waiting rows one after another, each analysed and its
    // pre-selected stream downloaded, for as long as nothing else runs and no
    // programme at hand waits for Start. Called where a job or an analysis
    // ends; a call inside a run of the rows returns at once.
    void kjorVentende();
    // The rows waiting their turn, first first.
    QVector<int> ventende() const;
    // The address at hand changes to adresse (the URL field), and is analysed.
    void settAdresse(const QString& adresse, Kilde kilde);
    // The analysis of the address at hand: a series runs as a queue, a
    // programme is analysed, its stream downloaded by itself from the command line.
    void analyserAdressen();
    // The address at hand, as the URL field shows it.
    QString url() const { return m_url; }
    // Lets go of the address at hand (the field is emptied), so that the same
    // address counts as new.
    void glemAdresse();
    // The last address taken, which the intake does not offer again.
    QString& sisteUrl() { return m_sisteUrl; }
    const QString& sisteUrl() const { return m_sisteUrl; }
    // The command line after the program name.
    const QStringList& argumenter() const { return m_argumenter; }
    QStringList& argumenter() { return m_argumenter; }
    // The executable's folder, whose write access the analysis tests.
    QString& programMappe() { return m_programMappe; }
    // True when the address at hand came from the command line: such a run
    // downloads by itself and ends the program.
    bool fraKommandolinjen() const;
    // False for the tests of the intake: an address is taken, not analysed.
    bool analyserAdresser = true;

    // --- Jobs
    // "Start nedlasting" with the stream valgt and the title as the field holds it.
    void startNedlasting(int valgt, const QString& tittel);
    // "Avbryt": stops the running job (and a running queue, which ends after
    // the episode at hand when no job runs) and keeps what was downloaded.
    void AvbrytNedlasting();
    // For the window's close: stops the running job's program and transfer;
    // what it leaves unfinished goes. Does nothing when no job runs.
    void AvbrytJobb();
    // One tick of the running job's watchdog, which ticks it every 500 ms
    // by itself while the job's thread lets events run.
    void tikkVakt();
    bool jobbKjorer() const { return m_jobb != nullptr; }
    // The running job, nullptr when none.
    Jobb* jobb() { return m_jobb; }
    // A podcast episode's MP3 file at mp3 saved as the final file, named after
    // the title on show (a queue's name wins), then the window given back.
    void LastNedPodkast(const QString& mp3, const QString& tittelFelt);
    // The programme the last analysis found.
    Program& program() { return m_program; }

    // --- Queues
    // Runs the queue; each episode's outcome is logged, a failed one does not
    // stop the rest. Stops early when the window closes or AvbrytKo() is
    // called. A final file that is already there counts only when ffprobe
    // finds it whole; any other is downloaded again. ulest (what the
    // catalogue could not give) is named at the end and makes the queue fail.
    KoResultat KjorKo(const QVector<KoEpisode>& ko, const QStringList& ulest = QStringList());
    // The queue the episode list chose: run now, or, while an analysis, job
    // or queue runs, after what waits before it in the download list.
    void KjorKoNarLedig(const QVector<KoEpisode>& ko);
    // Asks the running queue to stop after the current episode.
    void AvbrytKo() { m_koAvbrutt = true; }
    bool koKjorer() const { return m_koKjorer; }
    // Told of each queue episode whose whole final file is there at its end,
    // with that file: laget when the queue made it, false when it was found.
    std::function<void(const KoEpisode&, const QString& fil, bool laget)> vedEpisodeLagret;

    // --- Followed series (Fulgteserier.cpp)
    // "Følg serien": the series, season or podcast at adresse is kept among
    // the followed series in the data folder. False, with the reason in the
    // log, when the file could not be read or written.
    bool FolgSerie(const QString& adresse, const QString& tittel);
    // "Se etter nye episoder": every followed series' catalogue is read, and
    // each available episode whose identifier is not among the saved ones
    // runs in one queue; each episode saved (or found whole) is noted as
    // saved by its identifier at once. vedLinje gets one line per episode
    // ("Lagret: FIL", "Fantes fra før: FIL", "Feilet: NAVN") and per series
    // that could not be read ("Ikke lest: ADRESSE"). True when every new
    // episode was saved, or there was none.
    bool SeEtterNyeEpisoder(const std::function<void(const QString&)>& vedLinje = {});

    // --- The download list
    // A row for every address taken, its state, progress and file.
    Nedlastingsliste& liste() { return m_liste; }
    // Where the finished rows are kept; empty: nowhere (the tests).
    QString historikk;
    // "Prøv igjen": the row's address taken anew, as a new row; while an
    // analysis, job or queue runs it waits its turn. False when the address is
    // not one the program takes.
    bool provIgjen(int radId);

    // "Fjern": the finished row goes from the list and its history.
    void fjernRad(int radId);

    // For the tests: the lock of the address at hand.
    std::shared_ptr<NavneLaas>& navnMutex() { return m_navnMutex; }

  private:
    bool KjorSerieAdresse(const QString& adresse);
    void analyserAdresse(const QString& adresse);
    // The address at hand changes to adresse with the row rad (0: a new row).
    void settAdresse(const QString& adresse, Kilde kilde, int rad);
    // A row that waits its turn; its address was found supported.
    int leggIVenteliste(const QString& adresse);
    // Takes the waiting row as the address at hand.
    void startVentende(int rad);
    // Takes url anew, also when it is the address at hand or the last one
    // analysed: its lock, and the check that no other copy saved it moments
    // ago (lagretAvAnnen then, the address noted as taken).
    bool taPaNytt(QString& url, bool& lagretAvAnnen);
    QString SkrivetestFeiler() const;
    void analyser(QString& feil);
    void startJobb(Jobb& j, const QString& tittelFelt);
    // The running job changes; nullptr: it has ended, and its watchdog stops.
    void jobbenEr(Jobb* j);
    // The final file's name for the title after the naming rule, with its
    // folder set on the job; the title itself without a rule.
    QString regelNavn(Jobb& j, const QString& tittel) const;
    void lastNed(int valgt, const QString& tittel, const QString& tittelFelt);
    void etterJobb(Jobb& j);
    // After every job: its scratch files, the file it made, its row.
    void jobbEndte(const Jobb& j);
    void giTilbake();
    // Removes the temporary files the last analysis named, but those in
    // behold (what a failed or stopped job keeps for another try), unless
    // Debug and DebugFiler keep them all.
    void fjernAnalysefiler(const QStringList& behold = QStringList());
    void utenFil();
    // A finished file told beyond the log; within a queue only at its end.
    void visFerdig(const QString& fil);
    // One episode: the analysis of its address, then the download of the
    // pre-selected stream (a podcast episode is saved by the analysis run).
    // filerEndret tells whether the episode's final files changed meanwhile.
    void kjorEpisode(const KoEpisode& e, const std::function<bool()>& filerEndret);

    Visning& m_v;
    Oppsett m_oppsett;
    QStringList m_argumenter;
    QString m_programMappe;

    QString m_url; // the address at hand (the URL field)
    Kilde m_kilde = Kilde::Utklipp;
    QString m_sisteUrl;
    std::shared_ptr<NavneLaas> m_navnMutex; // named after the address at hand; empty = none
    Program m_program;
    QString m_tittel; // the title the last analysis showed

    Jobb* m_jobb = nullptr;
    bool m_koKjorer = false;
    bool m_koAvbrutt = false;
    // While a queue runs an episode: the final file's name it wants, which
    // wins over the title the analysis finds; empty otherwise.
    QString m_koNavn;
    // The last final file a queue episode made: its notification waits for
    // the queue's summary.
    QString m_koSisteFil;

    Nedlastingsliste m_liste;
    int m_rad = 0;             // the row of the address at hand; 0 = none
    bool m_analyserer = false; // an analysis runs (a job it starts may run inside it)
    // What was taken while busy, in the order it came: a row, or (rad 0) a
    // queue the episode list chose.
    struct Ventende {
        int rad = 0;
        QVector<KoEpisode> ko;
    };
    QVector<Ventende> m_venter;
    bool m_kjorerVentende = false;
    // The clipboard text the URL timer took last: not taken again by itself.
    QString m_sisteUtklipp;
    UrlTimerTilstand m_utklipp; // the intake's own clipboard state (taUtklipp without one)
    // The last analysis ended with nothing to take (no stream, no job): a real
    // copy of its address takes it anew.
    bool m_analyseFeilet = false;
    int m_jobberStartet = 0;        // counts the jobs started, to tell whether an analysis ran one
    std::unique_ptr<QTimer> m_vakt; // ticks the running job's watchdog
    void taSammeAdresseIgjen(const QString& tekst);
    // Final files this copy wrote: not "another copy's" when their address comes again.
    QStringList m_egneFiler;
    void radSlutt(Radtilstand t, const QString& fil = QString());
    void radSlutt(int rad, Radtilstand t, const QString& fil = QString());
    QString m_koMappe;  // its folder below the output folder
    Mediedata m_koMeta; // what the catalogue tells about it
};

// "Følg serien": the series, season or podcast at adresse is kept among the
// followed series in the data folder. False, with the reason in the log,
// when it is none or the file could not be read or written.
bool FolgSerie(Rapport& r, const QString& adresse, const QString& tittel);

// Appends "?type=embed" to an SVT address that lacks it; true when changed.
bool ReparerSvtAdresse(QString& url);
// The text, trimmed and repaired as GyldigUrl would, when it is a supported
// programme address; empty otherwise. Takes no lock.
QString StottetAdresse(const QString& tekst);
// The first command-line argument as GyldigUrl would repair it.
QString ReparertArgument(const QString& argument);

} // namespace vmt
