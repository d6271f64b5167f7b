#pragma once
// The "  Nedlastinger  " tab: the download list's rows (title, state,
// progress, when added, the file) and what can be done with the chosen one,
// by its buttons, its context menu or Delete: Avbryt, Prøv igjen, Vis fil,
// Åpne mappe, Fjern.

#include "app/Nedlastingsliste.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;

namespace vmt {

class Nedlastinger : public QWidget {
    Q_OBJECT
  public:
    Nedlastinger(Nedlastingsliste& liste, QWidget* eier = nullptr);

    // What the buttons ask of the program; the window sets them.
    std::function<void()> avbryt;
    std::function<void(int id)> provIgjen;
    std::function<void(const QString& fil)> visFil;
    std::function<void(const QString& mappe)> apneMappe;
    std::function<void(int id)> fjern;

    // Shows the rows as the list holds them.
    void oppdater();
    // Updates the buttons for the chosen row.
    void oppdaterKnapper();
    // The chosen row's id; 0 when none.
    int valgt() const;
    void velg(int id);
    QTableWidget* tabell() const { return m_tabell; }

  private:
    void visRad(int indeks);

    Nedlastingsliste& m_liste;
    QTableWidget* m_tabell = nullptr;
    QPushButton *m_avbryt = nullptr, *m_provIgjen = nullptr, *m_visFil = nullptr, *m_apneMappe = nullptr,
                *m_fjern = nullptr;
};

// "42 %" for a share ("42 % (maks 8 Mbit/s)" while the bandwidth limit holds
// the job back), else empty.
QString RadFremdrift(const Nedlastingsrad& r);

} // namespace vmt
