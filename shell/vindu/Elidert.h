#pragma once
// Long lines shown whole where there is room and shortened in the middle
// where there is not, with the whole line as the tooltip.

#include <QRadioButton>

class QStatusBar;

namespace vmt {

// A stream choice: its text() stays the whole line (the download reads it);
// only the painting shortens it, so the list follows the window's width.
class ElidertRadioKnapp : public QRadioButton {
  public:
    explicit ElidertRadioKnapp(const QString& tekst, QWidget* eier = nullptr);
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;
};

// The status bar's message shortened in the middle, and whole as its tooltip.
void elidertStatuslinje(QStatusBar* linje);

} // namespace vmt
