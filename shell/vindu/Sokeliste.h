#pragma once
// The hits of a search in the download tab: type, title and service of each,
// with its picture once fetched. Enter or a double click on a hit takes its
// address; "Stopp søket" stops a search under way. Hidden until the first
// search.

#include "analysis/Sok.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vmt {

class Sokeliste : public QWidget {
    Q_OBJECT
  public:
    explicit Sokeliste(QWidget* eier = nullptr);

    // A search for tekst is under way: the list empties, the stop button shows.
    void visSoker(const QString& tekst);
    // The answer of the search for tekst.
    void visSvar(const QString& tekst, const Sokeresultat& r);
    // The search was stopped before it answered.
    void visStoppet();
    // A picture fetched for the hits that name it; data that is no picture is left.
    void visBilde(const QString& adresse, const QByteArray& data);

    // A hit was chosen (Enter, double click): its address.
    std::function<void(const QString& adresse)> vedValg;
    // "Stopp søket".
    std::function<void()> vedStopp;

    QTreeWidget* liste() const { return m_liste; }
    QString status() const;

  private:
    QLabel* m_status = nullptr;
    QPushButton* m_stopp = nullptr;
    QPushButton* m_skjul = nullptr;
    QTreeWidget* m_liste = nullptr;
};

} // namespace vmt
