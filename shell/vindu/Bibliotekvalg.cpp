/*
 * A group box that edits three fields of the shared Oppsett model in place: the file-naming rule,
 * whether the cover goes into video files, and whether new episodes are checked at start. Each
 * control writes its field into the model from its own change signal, and vis() copies the model
 * back into the controls, so the two stay in step in both directions. The list and check buttons
 * only call the callbacks seEtterNye and visFulgte that the owner sets, and do nothing while these
 * are unset.
 */
#include "shell/vindu/Bibliotekvalg.h"

#include "download/Bibliotek.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vmt {

// The connections are made before vis() runs at the end, so the model's values fill the controls
// and the handlers write those same values straight back.
Bibliotekvalg::Bibliotekvalg(Oppsett& oppsett, QWidget* forelder)
    : QGroupBox(QStringLiteral("Mediebibliotek"), forelder), m_oppsett(oppsett) {
    setObjectName(QStringLiteral("Bibliotekvalg"));
    auto* skjema = new QFormLayout(this);

    m_filnavn = new QLineEdit(this);
    m_filnavn->setObjectName(QStringLiteral("Filnavn"));
    m_filnavn->setPlaceholderText(QStringLiteral("tittelen"));
    m_filnavn->setToolTip(QStringLiteral(
        "Navn på ferdige filer, med mapper skilt av /. Felter: {serie} {sesong} {episode} {tittel} {dato} "
        "{år} {kanal} {id}. Tomt: tittelen, som før. «Mediebibliotek»: Serie (år)/Season 01/Serie S01E02 - "
        "Tittel, med .nfo-filer og bilder for Jellyfin, Kodi, Emby og Plex."));
    auto* ferdig = new QPushButton(QStringLiteral("Mediebibliotek"), this);
    ferdig->setObjectName(QStringLiteral("FilnavnMediebibliotek"));
    ferdig->setToolTip(QStringLiteral("Bruk mediaserverenes oppsett av mapper og navn"));
    // Not auto-default, so focus on it does not make it the button Return presses when the box
    // sits in a dialog.
    ferdig->setAutoDefault(false);
    auto* rad = new QHBoxLayout;
    // Stretch factor 1 gives the field all spare width and leaves the button at its own size.
    rad->addWidget(m_filnavn, 1);
    rad->addWidget(ferdig);
    skjema->addRow(QStringLiteral("Filnavn"), rad);

    m_omslag = new QCheckBox(QStringLiteral("Omslag i videofiler"), this);
    m_omslag->setObjectName(NokkelOmslagIVideo);
    m_omslag->setToolTip(QStringLiteral("Legger programmets bilde ved MKV-filen som cover.jpg eller "
                                        "cover.png, slik avspillere og mediaservere leser det"));
    skjema->addRow(m_omslag);

    m_vedOppstart = new QCheckBox(QStringLiteral("Se etter nye episoder ved oppstart"), this);
    m_vedOppstart->setObjectName(NokkelNyeEpisoderVedOppstart);
    m_vedOppstart->setToolTip(
        QStringLiteral("Seriene du følger, leses når programmet starter, og nye episoder lastes ned"));
    auto* naa = new QPushButton(QStringLiteral("Se etter nye episoder"), this);
    naa->setObjectName(QStringLiteral("SeEtterNyeEpisoder"));
    naa->setToolTip(QStringLiteral("Les seriene du følger nå, og last ned episodene som ikke er lagret"));
    naa->setAutoDefault(false);
    // One below the other: beside the track settings the box stays narrow
    // enough for the tab's width at 788 pixels.
    skjema->addRow(m_vedOppstart);
    auto* fulgte = new QPushButton(QStringLiteral("Fulgte serier…"), this);
    fulgte->setObjectName(QStringLiteral("FulgteSerierKnapp"));
    fulgte->setToolTip(QStringLiteral("Vis seriene du følger, og slutt å følge dem du ikke vil ha mer av"));
    fulgte->setAutoDefault(false);
    auto* nederst = new QHBoxLayout;
    nederst->addWidget(naa);
    nederst->addWidget(fulgte);
    nederst->addStretch(1);
    skjema->addRow(nederst);

    // Every keystroke is stored at once, without checks, so the model always holds exactly what
    // the field shows.
    connect(m_filnavn, &QLineEdit::textChanged, this, [this](const QString& t) { m_oppsett.filnavn = t; });
    connect(ferdig, &QPushButton::clicked, this,
            [this] { m_filnavn->setText(QString::fromUtf16(Mediebibliotek)); });
    connect(m_omslag, &QCheckBox::toggled, this, [this](bool pa) { m_oppsett.omslagIVideo = pa; });
    connect(m_vedOppstart, &QCheckBox::toggled, this,
            [this](bool pa) { m_oppsett.nyeEpisoderVedOppstart = pa; });
    // An unset callback leaves the press without effect rather than calling an empty
    // std::function.
    connect(naa, &QPushButton::clicked, this, [this] {
        if (seEtterNye) seEtterNye();
    });
    connect(fulgte, &QPushButton::clicked, this, [this] {
        if (visFulgte) visFulgte();
    });
    vis();
}

void Bibliotekvalg::vis() {
    const Oppsett verdi = m_oppsett; // the signals below write back while the controls change
    m_filnavn->setText(verdi.filnavn);
    m_omslag->setChecked(verdi.omslagIVideo);
    m_vedOppstart->setChecked(verdi.nyeEpisoderVedOppstart);
    // Restores the copied values after the handlers have run, so the model ends up holding exactly
    // what it held before vis(), whatever the controls wrote back along the way.
    m_oppsett.filnavn = verdi.filnavn;
    m_oppsett.omslagIVideo = verdi.omslagIVideo;
    m_oppsett.nyeEpisoderVedOppstart = verdi.nyeEpisoderVedOppstart;
}

} // namespace vmt
