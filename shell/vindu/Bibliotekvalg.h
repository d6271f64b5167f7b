#pragma once
// The media library's settings on the settings tab: the naming rule
// "Filnavn" with its ready choice "Mediebibliotek", "Omslag i videofiler",
// "Se etter nye episoder ved oppstart", the button that checks the followed
// series now and the one that lists them. The box edits the settings model in place.

#include "settings/Innstillinger.h"

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vmt {

class Bibliotekvalg : public QGroupBox {
  public:
    Bibliotekvalg(Oppsett& oppsett, QWidget* forelder);
    // Shows the model's values (after the settings file was read).
    void vis();
    // "Se etter nye episoder" was pressed.
    std::function<void()> seEtterNye;
    // "Fulgte serier…" was pressed.
    std::function<void()> visFulgte;

  private:
    Oppsett& m_oppsett;
    QLineEdit* m_filnavn = nullptr;
    QCheckBox* m_omslag = nullptr;
    QCheckBox* m_vedOppstart = nullptr;
};

} // namespace vmt
