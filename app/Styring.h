#pragma once
// The orchestrator of a run: an address arrives (with its source), is
// analysed, its stream is downloaded (by itself from the command line, else
// on "Start nedlasting"), a series runs as a queue, and the program ends with
// the status the outcome gives. The window renders what it is handed through
// the view.

#include "analysis/Program.h"
#include "app/Nedlastingsliste.h"
#include "app/Visning.h"
#include "download/Ko.h"
#include "settings/Innstillinger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vmt {

class Inntak;
class Jobbkjorer;
class Serieko;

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

// The command line and the executable's folder, as the run was started.
struct Oppstart {
    QStringList argumenter; // the command line after the program name
    QString programMappe;   // the executable's folder, whose write access the analysis tests
};

// The one orchestrator of a run: the address at hand, its analysis, the
// download list and the rows waiting their turn in it. Its parts: the intake
// (which addresses are taken, and when), the job runner and the episode
// queues. The parts share the run's state through the orchestrator.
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
    // The settings model, as the settings tab holds it.
    Oppsett& oppsett() { return m_oppsett; }
    bool valg(Valg v) const { return m_oppsett.pa(v); }
    Oppstart& oppstart() { return m_oppstart; }

    // --- The parts
    Inntak& inntak() { return *m_inntak; }
    const Inntak& inntak() const { return *m_inntak; }
    Jobbkjorer& jobber() { return *m_jobber; }
    const Jobbkjorer& jobber() const { return *m_jobber; }
    Serieko& koer() { return *m_koer; }

    // --- The address at hand
    // It changes to adresse (the URL field), and is analysed.
    void settAdresse(const QString& adresse, Kilde kilde);
    // Its analysis: a series runs as a queue, a programme is analysed, its
    // stream downloaded by itself from the command line.
    void analyserAdressen();
    // As the URL field shows it.
    QString url() const { return m_url; }
    // True when it came from the command line: such a run downloads by
    // itself and ends the program.
    bool fraKommandolinjen() const;
    // The programme the last analysis found.
    Program& program() { return m_program; }
    // True while an analysis, a job or a queue runs: an address taken now
    // waits its turn as a row of the download list.
    bool opptatt() const;

    // --- The download list
    // A row for every address taken, its state, progress and file.
    Nedlastingsliste& liste() { return m_liste; }
    // The rows waiting their turn, first first.
    QVector<int> ventende() const;
    // "Fjern": the finished row goes from the list and its history.
    void fjernRad(int radId);

    // Where the finished rows are kept; empty: nowhere (the tests).
    QString historikk;
    // False for the tests of the intake: an address is taken, not analysed.
    bool analyserAdresser = true;

  private:
    friend class Inntak;
    friend class Jobbkjorer;
    friend class Serieko;

    void analyserAdresse(const QString& adresse);
    // The address at hand changes to adresse with the row rad (0: a new row).
    void settAdresse(const QString& adresse, Kilde kilde, int rad);
    // Lets go of the address at hand (the field is emptied), so that the same
    // address counts as new.
    void glemAdresse();
    // Runs the waiting rows one after another, each analysed and its
    // pre-selected stream downloaded, for as long as nothing else runs and no
    // programme at hand waits for Start. Called where a job or an analysis
    // ends; a call inside a run of the rows returns at once.
    void kjorVentende();
    // A row that waits its turn; its address was found supported.
    int leggIVenteliste(const QString& adresse);
    // Takes the waiting row as the address at hand.
    void startVentende(int rad);
    QString SkrivetestFeiler() const;
    void analyser(QString& feil);
    void giTilbake();
    // Removes the temporary files the last analysis named, but those in
    // behold (what a failed or stopped job keeps for another try), unless
    // Debug and DebugFiler keep them all.
    void fjernAnalysefiler(const QStringList& behold = QStringList());
    void utenFil();
    // A finished file told beyond the log; within a queue only at its end.
    void visFerdig(const QString& fil);
    void radSlutt(Radtilstand t, const QString& fil = QString());
    void radSlutt(int rad, Radtilstand t, const QString& fil = QString());

    Visning& m_v;
    Oppsett m_oppsett;
    Oppstart m_oppstart;

    QString m_url; // the address at hand (the URL field)
    Kilde m_kilde = Kilde::Utklipp;
    Program m_program;
    QString m_tittel; // the title the last analysis showed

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

    std::unique_ptr<Inntak> m_inntak;
    std::unique_ptr<Jobbkjorer> m_jobber;
    std::unique_ptr<Serieko> m_koer;
};

// "Følg serien": the series, season or podcast at adresse is kept among the
// followed series in the data folder. False, with the reason in the log,
// when it is none or the file could not be read or written.
bool FolgSerie(Rapport& r, const QString& adresse, const QString& tittel);

// "Slutt å følge": the series at adresse is followed no more. False, with the
// reason in the log, when the file could not be read or written.
bool SluttFolgSerie(Rapport& r, const QString& adresse, const QString& tittel);

// Appends "?type=embed" to an SVT address that lacks it; true when changed.
bool ReparerSvtAdresse(QString& url);
// The text, trimmed and repaired as GyldigUrl would, when it is a supported
// programme address; empty otherwise. Takes no lock.
QString StottetAdresse(const QString& tekst);
// The first command-line argument as GyldigUrl would repair it.
QString ReparertArgument(const QString& argument);

} // namespace vmt

// The parts, which every user of the orchestrator reaches through it.
#include "app/Inntak.h"     // IWYU pragma: export
#include "app/Jobbkjorer.h" // IWYU pragma: export
#include "app/Serieko.h"    // IWYU pragma: export
