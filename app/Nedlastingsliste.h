#pragma once
// The download list ("Nedlastinger"): one row for every address the program
// took, with its title, its state, the whole job's progress and the file it
// made. Finished rows (ferdig, feilet, avbrutt) are kept between runs in a
// small history file until removed. Qt Core only: the window renders it.

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace vmt {

enum class Radtilstand { Venter, Analyserer, LasterNed, Ferdig, Feilet, Avbrutt };

// "venter", "analyserer", "laster ned", "ferdig", "feilet", "avbrutt".
QString TilstandTekst(Radtilstand t);
// True for the states a row ends in.
bool ErAvsluttet(Radtilstand t);

struct Nedlastingsrad {
    int id = 0;
    QString adresse;
    QString tittel; // empty until the analysis has found it
    Radtilstand tilstand = Radtilstand::Venter;
    int prosent = -1;      // the whole job's share; -1 = none
    QString fil;           // the final file made; empty when none
    QDateTime tid;         // when the row was added
    int begrensetMbit = 0; // the bandwidth limit holding the job back now; 0 = none (not kept)
    bool operator==(const Nedlastingsrad&) const = default;
};

class Nedlastingsliste {
  public:
    // How many finished rows the history keeps (the newest).
    static constexpr int MaksHistorikk = 200;

    // A new row for the address, waiting; the same address may have several.
    int leggTil(const QString& adresse);
    // Removes the row; false when there is none with that id.
    bool fjern(int id);
    void settTilstand(int id, Radtilstand t);
    void settTittel(int id, const QString& tittel);
    void settProsent(int id, int prosent);
    // The job is held to "Maks båndbredde" (mbit Mbit/s) at the moment; 0: it is not.
    void settBegrenset(int id, int mbit);
    void settFil(int id, const QString& fil);

    const QVector<Nedlastingsrad>& rader() const { return m_rader; }
    // The rows as another copy of the list holds them (the window's copy of
    // the orchestrator's list); told as rows that came or went.
    void settRader(const QVector<Nedlastingsrad>& rader);
    // The row with the id; nullptr when none.
    const Nedlastingsrad* rad(int id) const;
    int indeks(int id) const;

    // Called with the row's index after every change; with -1 when rows came
    // or went.
    std::function<void(int indeks)> vedEndring;

    // The history: $XDG_DATA_HOME/vmt-strimhent/nedlastinger.json.
    static QString historikkfil();
    // Reads the finished rows of the file in front of the rows there are.
    // False when it cannot be read; a file that is not a history (cut off,
    // not JSON) is then kept aside under a name of its own (fil + ".bad",
    // ".bad2", …, named in lagtTilSide) so that the next lagre never
    // replaces it, and reads as empty.
    bool les(const QString& fil, QString* lagtTilSide = nullptr);
    // Writes the finished rows (the newest MaksHistorikk); false when the file
    // cannot be written. Creates the folder when missing.
    bool lagre(const QString& fil) const;

  private:
    Nedlastingsrad* finn(int id);
    void endret(int id);

    QVector<Nedlastingsrad> m_rader;
    int m_nesteId = 1;
};

} // namespace vmt
