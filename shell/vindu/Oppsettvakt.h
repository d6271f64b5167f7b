#pragma once
// The settings tab's controls: every change is told (the window saves the
// settings then), and the mouse wheel over a combo or spin box the user has
// not clicked scrolls the tab instead of changing the value under the pointer.

#include <QObject>

#include <functional>

class QWidget;

namespace vmt {

class Oppsettvakt : public QObject {
    Q_OBJECT
  public:
    // fane: the tab's content, below a scroll area; vedEndring is called after
    // the control's own handlers whenever a check box, spin box, combo box or
    // text field below fane changes.
    Oppsettvakt(QWidget* fane, const std::function<void()>& vedEndring);

  protected:
    bool eventFilter(QObject* objekt, QEvent* hendelse) override;
};

} // namespace vmt
