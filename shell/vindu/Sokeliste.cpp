/*
 * Shows search hits under a status line with stop and hide buttons. visSoker clears the list and
 * shows the stop button; visSvar fills the rows and hides it; visStoppet only changes the status.
 * Each row keeps its address and its picture address under user roles in column 0. Activating a
 * row hands the address to vedValg, and visBilde later finds rows by picture address to set their
 * icon. Both callbacks are optional and are skipped when unset.
 */
#include "shell/vindu/Sokeliste.h"

#include "shell/vindu/Utf8.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vmt {

using vindu::u;

namespace {
// Holds the hit's address that vedValg receives.
constexpr int AdresseRolle = Qt::UserRole;
// Holds the picture address that visBilde matches against.
constexpr int BildeRolle = Qt::UserRole + 1;
// Pictures are scaled to fit inside this size with their aspect ratio kept: 128×72 becomes 64×36,
// and 100×100 becomes 36×36.
const QSize Bildestorrelse(64, 36);
} // namespace

Sokeliste::Sokeliste(QWidget* eier) : QWidget(eier) {
    setObjectName(QStringLiteral("Sokeliste"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* topp = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("SokStatus"));
    m_stopp = new QPushButton(u("Stopp søket"), this);
    m_stopp->setObjectName(QStringLiteral("ButtonStoppSok"));
    // Not an auto-default button, so Enter in the list activates a hit rather than pressing a
    // button.
    m_stopp->setAutoDefault(false);
    m_stopp->setVisible(false);
    m_skjul = new QPushButton(u("Skjul treffene"), this);
    m_skjul->setObjectName(QStringLiteral("ButtonSkjulSok"));
    m_skjul->setAutoDefault(false);
    topp->addWidget(m_status, 1);
    topp->addWidget(m_stopp);
    topp->addWidget(m_skjul);
    layout->addLayout(topp);

    m_liste = new QTreeWidget(this);
    m_liste->setObjectName(QStringLiteral("SokTreff"));
    m_liste->setToolTip(u("Dobbeltklikk eller trykk Enter for å hente treffet"));
    m_liste->setColumnCount(3);
    m_liste->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Tittel"), QStringLiteral("Tjeneste")});
    m_liste->setRootIsDecorated(false);
    m_liste->setUniformRowHeights(true);
    m_liste->setIconSize(Bildestorrelse);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // The title column takes the spare width; the service column keeps its own width.
    m_liste->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_liste->header()->setStretchLastSection(false);
    layout->addWidget(m_liste, 1);

    // itemActivated covers both Enter and double click; a null row or an unset vedValg does
    // nothing.
    connect(m_liste, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* rad) {
        if (rad && vedValg) vedValg(rad->data(0, AdresseRolle).toString());
    });
    connect(m_stopp, &QPushButton::clicked, this, [this] {
        if (vedStopp) vedStopp();
    });
    connect(m_skjul, &QPushButton::clicked, this, [this] {
        // Hiding also stops the search, but only while one is running, which the visible stop
        // button shows.
        if (vedStopp && m_stopp->isVisible()) vedStopp();
        hide();
    });
    hide();
}

QString Sokeliste::status() const {
    return m_status->text();
}

void Sokeliste::visSoker(const QString& tekst) {
    m_liste->clear();
    m_status->setText(u("Søker etter «%1» hos VMT og SVT Play …").arg(tekst));
    m_stopp->setVisible(true);
    show();
}

void Sokeliste::visSvar(const QString& tekst, const Sokeresultat& r) {
    m_liste->clear();
    m_stopp->setVisible(false);
    // Example: three hits for "nytt" gives "3 treff for «nytt»"; none gives "Ingen treff for
    // «nytt»".
    QString status = r.treff.isEmpty() ? u("Ingen treff for «%1»").arg(tekst)
                                       : u("%1 treff for «%2»").arg(r.treff.size()).arg(tekst);
    // Services that failed are named after a dash, two of them joined with " og ".
    if (!r.feilet.isEmpty()) status += u(" – kunne ikke søke hos ") + r.feilet.join(u(" og "));
    m_status->setText(status);
    for (const Treff& t : r.treff) {
        auto* rad = new QTreeWidgetItem(m_liste, {SlagNavn(t.slag), t.tittel, t.tjeneste});
        rad->setData(0, AdresseRolle, t.adresse);
        rad->setData(0, BildeRolle, t.bilde);
        rad->setToolTip(1, t.adresse);
    }
    // The first hit becomes current, so Enter right away takes it.
    if (m_liste->topLevelItemCount() > 0) m_liste->setCurrentItem(m_liste->topLevelItem(0));
    show();
}

// The list and the panel's visibility are left as they are; only the stop button and the status
// change.
void Sokeliste::visStoppet() {
    m_stopp->setVisible(false);
    m_status->setText(u("Søket ble stoppet"));
}

void Sokeliste::visBilde(const QString& adresse, const QByteArray& data) {
    QPixmap bilde;
    // Data Qt cannot decode as an image leaves the rows without an icon.
    if (!bilde.loadFromData(data)) return;
    const QIcon ikon(bilde.scaled(Bildestorrelse, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    for (int i = 0; i < m_liste->topLevelItemCount(); ++i) {
        QTreeWidgetItem* rad = m_liste->topLevelItem(i);
        // Several rows may share one picture, and each of them gets it; a picture that arrives
        // after the list was refilled only lands on rows naming the same address.
        if (rad->data(0, BildeRolle).toString() == adresse) rad->setIcon(1, ikon);
    }
}

} // namespace vmt
