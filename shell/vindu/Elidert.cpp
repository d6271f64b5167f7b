/*
 * Shows long text shortened in the middle in two places: a radio button that elides only while
 * painting, and an event filter that paints a status bar's message itself. Both keep the whole
 * text as the tooltip, set in the radio button's constructor and, for the status bar, on every
 * messageChanged.
 */
#include "shell/vindu/Elidert.h"

#include <QEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vmt {

ElidertRadioKnapp::ElidertRadioKnapp(const QString& tekst, QWidget* eier) : QRadioButton(tekst, eier) {
    setToolTip(tekst);
}

QSize ElidertRadioKnapp::minimumSizeHint() const {
    // Room for the indicator and a few characters; the rest is elided.
    const QSize hel = QRadioButton::minimumSizeHint();
    // Caps the width at twelve average characters. With a 7-pixel average and a full hint of 300,
    // the hint becomes 84, so the layout may shrink the button and painting elides the rest.
    return QSize(std::min(hel.width(), fontMetrics().averageCharWidth() * 12), hel.height());
}

void ElidertRadioKnapp::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton valg;
    initStyleOption(&valg);
    // The text area comes from the style for the option as it will be drawn, so elision fits
    // whatever width the layout gave, while text() keeps the whole line.
    const QRect tekstflate = style()->subElementRect(QStyle::SE_RadioButtonContents, &valg, this);
    valg.text = fontMetrics().elidedText(text(), Qt::ElideMiddle, tekstflate.width());
    p.drawControl(QStyle::CE_RadioButton, valg);
}

namespace {

// Paints the status bar's message itself, shortened in the middle.
class StatusMaler : public QObject {
  public:
    explicit StatusMaler(QStatusBar* linje) : QObject(linje), m_linje(linje) {}

  protected:
    bool eventFilter(QObject* objekt, QEvent* e) override {
        if (objekt != m_linje || e->type() != QEvent::Paint || m_linje->currentMessage().isEmpty())
            return QObject::eventFilter(objekt, e);
        QPainter p(m_linje);
        p.setPen(m_linje->palette().windowText().color());
        // The size grip, when shown, sits in the right-hand corner.
        const QRect flate = m_linje->rect().adjusted(6, 0, m_linje->isSizeGripEnabled() ? -22 : -6, 0);
        const QString tekst =
            m_linje->fontMetrics().elidedText(m_linje->currentMessage(), Qt::ElideMiddle, flate.width());
        p.drawText(flate, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, tekst);
        // Returning true stops the status bar's own paint, so the message is not drawn twice.
        return true;
    }

  private:
    QStatusBar* m_linje;
};

} // namespace

void elidertStatuslinje(QStatusBar* linje) {
    // The filter is parented to the bar and is deleted with it.
    linje->installEventFilter(new StatusMaler(linje));
    QObject::connect(linje, &QStatusBar::messageChanged, linje,
                     [linje](const QString& tekst) { linje->setToolTip(tekst); });
}

} // namespace vmt
