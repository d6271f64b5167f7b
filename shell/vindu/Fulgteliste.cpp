/*
 * A dialog of followed series, where m_serier and the list widget's rows are kept in the same
 * order so that a row index picks its series. "Slutt å følge" passes the chosen series to
 * m_sluttFolg and removes it from both lists only when that returns true. visValgt() keeps the
 * button enabled only while a row is current.
 */
#include "shell/vindu/Fulgteliste.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vmt {

Fulgteliste::Fulgteliste(const QList<FulgtSerie>& serier, QWidget* forelder,
                         std::function<bool(const FulgtSerie&)> sluttFolg)
    : QDialog(forelder), m_serier(serier), m_sluttFolg(std::move(sluttFolg)) {
    setObjectName(QStringLiteral("Fulgteliste"));
    setWindowTitle(QStringLiteral("Fulgte serier"));
    auto* ytre = new QVBoxLayout(this);
    auto* tom =
        new QLabel(QStringLiteral("Du følger ingen serier ennå. Velg «Følg serien» i episodelisten til "
                                  "en serie."),
                   this);
    tom->setObjectName(QStringLiteral("IngenFulgte"));
    tom->setWordWrap(true);
    // Shown only when the list is empty at opening.
    tom->setVisible(serier.isEmpty());
    ytre->addWidget(tom);
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("FulgteSerier"));
    for (const FulgtSerie& s : serier) {
        // A series without a title is listed by its address, which is also every row's tooltip.
        auto* rad = new QListWidgetItem(s.tittel.isEmpty() ? s.adresse : s.tittel, m_liste);
        rad->setToolTip(s.adresse);
    }
    ytre->addWidget(m_liste, 1);
    auto* knapper = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_slutt = knapper->addButton(QStringLiteral("Slutt å følge"), QDialogButtonBox::ActionRole);
    m_slutt->setObjectName(QStringLiteral("SluttAFolge"));
    m_slutt->setToolTip(QStringLiteral("Nye episoder av serien lastes ikke lenger ned. Det som er lagret, "
                                       "blir liggende"));
    m_slutt->setAutoDefault(false);
    ytre->addWidget(knapper);
    connect(knapper, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_liste, &QListWidget::currentRowChanged, this, [this] { visValgt(); });
    connect(m_slutt, &QPushButton::clicked, this, [this] {
        const int rad = m_liste->currentRow();
        // No current row, or a failed write, leaves both lists as they were.
        if (rad < 0 || rad >= m_serier.size() || !m_sluttFolg(m_serier[rad])) return;
        m_serier.removeAt(rad);
        // takeItem detaches the row from the widget, and delete frees it, so the widget and
        // m_serier shrink together.
        delete m_liste->takeItem(rad);
        // After the removal the current row moves on; with the last series gone there is none and
        // the button turns off.
        visValgt();
    });
    // Choosing the first row enables the button from the start.
    if (!serier.isEmpty()) m_liste->setCurrentRow(0);
    visValgt();
    resize(480, 320);
}

void Fulgteliste::visValgt() {
    m_slutt->setEnabled(m_liste->currentRow() >= 0);
}

} // namespace vmt
