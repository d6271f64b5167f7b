/*
 * Group box that binds a subtitle combo and an all-audio-tracks check box to a Sporvalg held by
 * reference. Each change writes straight into that struct, and vis copies the struct back into the
 * controls. The combo items carry the ForetrukketTeksting value as int data, so reads and writes
 * go through that data rather than the row index.
 */
#include "shell/vindu/SporvalgBoks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace vmt {

// spor is kept by reference and must outlive the box.
SporvalgBoks::SporvalgBoks(Sporvalg& spor, QWidget* forelder)
    : QGroupBox(QStringLiteral("Spor"), forelder), m_spor(spor) {
    setObjectName(QStringLiteral("Sporvalg"));
    auto* skjema = new QFormLayout(this);
    m_teksting = new QComboBox(this);
    m_teksting->setObjectName(QStringLiteral("ForetrukketTeksting"));
    m_teksting->addItem(QStringLiteral("Tjenestens valg"), int(ForetrukketTeksting::Tjenesten));
    m_teksting->addItem(QStringLiteral("Teksting for hørselshemmede (ttv)"), int(ForetrukketTeksting::Ttv));
    m_teksting->addItem(QStringLiteral("Bare fremmedspråk (nor)"), int(ForetrukketTeksting::Nor));
    m_teksting->setToolTip(QStringLiteral("Hvilket av tekstsporene som skal være på ved avspilling"));
    skjema->addRow(QStringLiteral("Foretrukket teksting"), m_teksting);
    m_alleLydspor = new QCheckBox(QStringLiteral("Alle lydspor"), this);
    m_alleLydspor->setObjectName(QStringLiteral("AlleLydspor"));
    m_alleLydspor->setToolTip(QStringLiteral(
        "Ta med alle lydspor strømmen tilbyr (for eksempel synstolking), ikke bare standardsporet"));
    skjema->addRow(m_alleLydspor);
    connect(m_teksting, &QComboBox::currentIndexChanged, this,
            [this](int) { m_spor.teksting = ForetrukketTeksting(m_teksting->currentData().toInt()); });
    connect(m_alleLydspor, &QCheckBox::toggled, this, [this](bool pa) { m_spor.alleLydspor = pa; });
    vis();
}

void SporvalgBoks::vis() {
    const Sporvalg verdi = m_spor; // the signals below write back while the controls change
    // A value without a matching item gives -1 from findData and leaves the combo empty.
    m_teksting->setCurrentIndex(m_teksting->findData(int(verdi.teksting)));
    m_alleLydspor->setChecked(verdi.alleLydspor);
    // Writing the copy back undoes whatever the signals stored while the controls changed, such as
    // the value read from an emptied combo.
    m_spor = verdi;
}

} // namespace vmt
