/*
 * A table over a Nedlastingsliste. oppdater() sets the row count from the list and fills every
 * cell, so table row i always shows m_liste.rader()[i], and it keeps the selection by row id
 * rather than by index. oppdaterKnapper() enables each button from the chosen row's state. A press
 * calls the callback the window set, with the row's id, file or folder. The context menu and the
 * Delete key press the buttons themselves, so the same enabling rules apply everywhere.
 */
#include "shell/vindu/Nedlastinger.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vmt {

namespace {
// Tittel, Tilstand, Fremdrift, Lagt til, Fil.
constexpr int AntallKolonner = 5;
} // namespace

// Example: prosent 42 with begrensetMbit 8 gives "42 % (maks 8 Mbit/s)", a limit of 0 gives "42
// %", and a negative share leaves the cell empty.
QString RadFremdrift(const Nedlastingsrad& r) {
    if (r.prosent < 0) return {};
    const QString andel = QStringLiteral("%1 %").arg(r.prosent);
    return r.begrensetMbit > 0 ? andel + QStringLiteral(" (maks %1 Mbit/s)").arg(r.begrensetMbit) : andel;
}

Nedlastinger::Nedlastinger(Nedlastingsliste& liste, QWidget* eier) : QWidget(eier), m_liste(liste) {
    auto* layout = new QVBoxLayout(this);
    m_tabell = new QTableWidget(0, AntallKolonner, this);
    m_tabell->setObjectName(QStringLiteral("NedlastingerTabell"));
    m_tabell->setHorizontalHeaderLabels({QStringLiteral("Tittel"), QStringLiteral("Tilstand"),
                                         QStringLiteral("Fremdrift"), QStringLiteral("Lagt til"),
                                         QStringLiteral("Fil")});
    m_tabell->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabell->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabell->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabell->verticalHeader()->setVisible(false);
    // The title takes the spare width and the file column can be resized by hand; the others fit
    // their contents.
    m_tabell->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tabell->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tabell->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_tabell->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_tabell->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Interactive);
    m_tabell->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tabell, 1);

    auto* knapper = new QHBoxLayout;
    // Every button starts disabled; oppdater() at the end of the constructor sets them for the
    // selection.
    auto knapp = [&](const char* navn, const char* tekst) {
        auto* k = new QPushButton(QString::fromUtf8(tekst), this);
        k->setObjectName(QLatin1String(navn));
        k->setEnabled(false);
        knapper->addWidget(k);
        return k;
    };
    m_avbryt = knapp("RadAvbryt", "Avbryt");
    m_provIgjen = knapp("RadProvIgjen", "Prøv igjen");
    m_visFil = knapp("RadVisFil", "Vis fil");
    m_apneMappe = knapp("RadApneMappe", "Åpne mappe");
    m_fjern = knapp("RadFjern", "Fjern");
    knapper->addStretch(1);
    layout->addLayout(knapper);

    connect(m_tabell, &QTableWidget::itemSelectionChanged, this, [this] { oppdaterKnapper(); });
    connect(m_avbryt, &QPushButton::clicked, this, [this] {
        if (avbryt) avbryt();
    });
    connect(m_provIgjen, &QPushButton::clicked, this, [this] {
        // valgt() returns 0 when no row is chosen, and that skips the call.
        if (provIgjen && valgt()) provIgjen(valgt());
    });
    connect(m_visFil, &QPushButton::clicked, this, [this] {
        // Without a row for the id, or without a callback, the press does nothing.
        if (const Nedlastingsrad* r = m_liste.rad(valgt()); r && visFil) visFil(r->fil);
    });
    connect(m_apneMappe, &QPushButton::clicked, this, [this] {
        if (const Nedlastingsrad* r = m_liste.rad(valgt()); r && apneMappe)
            apneMappe(QFileInfo(r->fil).absolutePath());
    });
    connect(m_fjern, &QPushButton::clicked, this, [this] {
        if (fjern && valgt()) fjern(valgt());
    });
    // Delete removes the chosen row where "Fjern" would.
    auto* slett = new QShortcut(QKeySequence::Delete, m_tabell, nullptr, nullptr, Qt::WidgetShortcut);
    connect(slett, &QShortcut::activated, this, [this] {
        // Going through the button keeps its enabled state as the only rule for removal.
        if (m_fjern->isEnabled()) m_fjern->click();
    });
    // The right button offers the buttons' actions for the row under it.
    connect(m_tabell, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        const int rad = m_tabell->rowAt(punkt.y());
        if (rad < 0) return;
        // Selecting first runs oppdaterKnapper through itemSelectionChanged, so the copied enabled
        // states and valgt() both refer to the row under the pointer.
        m_tabell->selectRow(rad);
        auto* meny = new QMenu(m_tabell);
        meny->setObjectName(QStringLiteral("RadMeny"));
        meny->setAttribute(Qt::WA_DeleteOnClose);
        for (QPushButton* k : {m_avbryt, m_provIgjen, m_visFil, m_apneMappe, m_fjern}) {
            // Each action clicks its button; its enabled state is copied once, when the menu
            // opens.
            QAction* a = meny->addAction(k->text(), k, &QPushButton::click);
            a->setObjectName(k->objectName());
            a->setEnabled(k->isEnabled());
        }
        meny->popup(m_tabell->viewport()->mapToGlobal(punkt));
    });
    oppdater();
}

int Nedlastinger::valgt() const {
    const int rad = m_tabell->currentRow();
    // Returns 0 for no current row, for an index beyond a list that has shrunk, and for a current
    // row that is not selected.
    if (rad < 0 || rad >= m_liste.rader().size() || m_tabell->selectedItems().isEmpty()) return 0;
    return m_liste.rader()[rad].id;
}

void Nedlastinger::velg(int id) {
    // indeks gives a negative value for an unknown id, and then the selection is left as it was.
    const int i = m_liste.indeks(id);
    if (i >= 0) m_tabell->selectRow(i);
}

void Nedlastinger::visRad(int i) {
    const Nedlastingsrad& r = m_liste.rader()[i];
    const QString tekster[AntallKolonner] = {
        r.tittel.isEmpty() ? r.adresse : r.tittel, TilstandTekst(r.tilstand), RadFremdrift(r),
        r.tid.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), QFileInfo(r.fil).fileName()};
    for (int k = 0; k < AntallKolonner; ++k) {
        QTableWidgetItem* celle = m_tabell->item(i, k);
        // Cells are made once per position and then reused on every refresh.
        if (!celle) {
            celle = new QTableWidgetItem;
            m_tabell->setItem(i, k, celle);
        }
        celle->setText(tekster[k]);
        // Only the title and file columns have tooltips: the full address and the full path, where
        // the cells show a title and a bare file name.
        celle->setToolTip(k == 0 ? r.adresse : k == 4 ? r.fil : QString());
    }
}

void Nedlastinger::oppdater() {
    // The id is read before the rows change, so the selection follows the row. If id 7 was at
    // index 2 and a row is added above it, index 3 is selected.
    const int id = valgt();
    m_tabell->setRowCount(int(m_liste.rader().size()));
    for (int i = 0; i < m_liste.rader().size(); ++i)
        visRad(i);
    if (id) velg(id);
    oppdaterKnapper();
}

void Nedlastinger::oppdaterKnapper() {
    const Nedlastingsrad* r = m_liste.rad(valgt());
    const bool ferdigFil = r && r->tilstand == Radtilstand::Ferdig && !r->fil.isEmpty();
    m_avbryt->setEnabled(r && r->tilstand == Radtilstand::LasterNed);
    // Taken again at any time: while something runs it waits its turn.
    m_provIgjen->setEnabled(r && ErAvsluttet(r->tilstand));
    // "Vis fil" also checks that the file is still on disk, while "Åpne mappe" needs only a
    // finished row with a file name.
    m_visFil->setEnabled(ferdigFil && QFileInfo::exists(r->fil));
    m_apneMappe->setEnabled(ferdigFil);
    // A waiting row leaves the line when removed.
    m_fjern->setEnabled(r && (ErAvsluttet(r->tilstand) || r->tilstand == Radtilstand::Venter));
}

} // namespace vmt
