/*
 * Connects every check box, spin box, combo box and plain line edit below a tab to a single change
 * callback, taking the controls that exist at construction. It also filters spin and combo boxes,
 * so that a wheel turn over one without focus scrolls the nearest scroll area and leaves the value
 * unchanged.
 */
#include "shell/vindu/Oppsettvakt.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

namespace vmt {

Oppsettvakt::Oppsettvakt(QWidget* fane, const std::function<void()>& vedEndring) : QObject(fane) {
    for (QCheckBox* b : fane->findChildren<QCheckBox*>())
        connect(b, &QCheckBox::toggled, this, vedEndring);
    for (QSpinBox* s : fane->findChildren<QSpinBox*>()) {
        connect(s, &QSpinBox::valueChanged, this, vedEndring);
        // StrongFocus leaves out wheel focus, so turning the wheel never focuses the box; a click
        // or Tab does.
        s->setFocusPolicy(Qt::StrongFocus);
        s->installEventFilter(this);
    }
    for (QComboBox* c : fane->findChildren<QComboBox*>()) {
        connect(c, &QComboBox::currentIndexChanged, this, vedEndring);
        c->setFocusPolicy(Qt::StrongFocus);
        c->installEventFilter(this);
    }
    // A spin box's own line edit is its value, told by the spin box.
    for (QLineEdit* f : fane->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(f->parentWidget()))
            connect(f, &QLineEdit::textChanged, this, vedEndring);
}

bool Oppsettvakt::eventFilter(QObject* objekt, QEvent* hendelse) {
    auto* w = qobject_cast<QWidget*>(objekt);
    // Events other than the wheel, and wheel turns on a focused control, go through unchanged.
    if (hendelse->type() != QEvent::Wheel || !w || w->hasFocus())
        return QObject::eventFilter(objekt, hendelse);
    // Not chosen by the user: the tab scrolls, the value stays.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* rulle = qobject_cast<QAbstractScrollArea*>(p)) {
            // The event goes to the viewport of the nearest scroll area above the control, which
            // scrolls it as it would any wheel turn.
            QCoreApplication::sendEvent(rulle->viewport(), hendelse);
            break;
        }
    // Swallowed even when no scroll area is found, so the value never changes without focus.
    return true;
}

} // namespace vmt
