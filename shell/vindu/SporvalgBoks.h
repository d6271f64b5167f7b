#pragma once
// The track settings on the settings tab: the preferred subtitle kind and
// "Alle lydspor". The box edits the window's Sporvalg in place.

#include "settings/Valg.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;

namespace vmt {

class SporvalgBoks : public QGroupBox {
  public:
    SporvalgBoks(Sporvalg& spor, QWidget* forelder);
    // Shows the values of the Sporvalg (after the settings file was read).
    void vis();

  private:
    Sporvalg& m_spor;
    QComboBox* m_teksting = nullptr;
    QCheckBox* m_alleLydspor = nullptr;
};

} // namespace vmt
