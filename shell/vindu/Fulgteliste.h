#pragma once
// "Fulgte serier": the series, seasons and podcasts whose new episodes "Se
// etter nye episoder" fetches, each of which can be followed no more.

#include "download/Fulgte.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace vmt {

class Fulgteliste : public QDialog {
  public:
    // sluttFolg: the series is followed no more; true when that was written.
    Fulgteliste(const QList<FulgtSerie>& serier, QWidget* forelder,
                std::function<bool(const FulgtSerie&)> sluttFolg);

  private:
    void visValgt();
    QList<FulgtSerie> m_serier;
    std::function<bool(const FulgtSerie&)> m_sluttFolg;
    QListWidget* m_liste = nullptr;
    QPushButton* m_slutt = nullptr;
};

} // namespace vmt
