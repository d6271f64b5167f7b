// The window's "  Nedlasting  " and "  Oppsett  " tabs: how they are built,
// and the handlers of the "  Oppsett  " tab. Moved out of TForm1.cpp.
#include "shell/vindu/TForm1.h"

#include "shell/vindu/Bibliotekvalg.h"
#include "shell/vindu/Oppsettvakt.h"
#include "shell/vindu/Programsjekk.h"
#include "shell/vindu/Sokeliste.h"
#include "shell/vindu/SporvalgBoks.h"

#include "analysis/Analyse.h"
#include "download/Nedlasting.h"
#include "platform/desktop/Skrivebord.h"
#include "shell/vindu/Utf8.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace vmt {

using vindu::u;

namespace {

// One entry of the option-box table below: the settings flag the box edits, the object name it
// gets, its label and its tooltip, all as UTF-8 literals that u() turns into text.
struct Boksoppsett {
    Valg valg;
    const char* navn;
    const char* tekst;
    const char* hint;
};

// The eleven option boxes; the first six form the group "Valg".
const Boksoppsett Bokser[] = {
    {Valg::FjernKanal, "CheckBox2", "Fjern kanal-info fra tittel",
     "Forsøk på å fjerne kanal-info fra filnavn"},
    {Valg::LeggtilEpisode, "CheckBox3", "Legg til sessong/episode info i tittel",
     "Forsøker å legge til sessong/episode dersom dette finnes"},
    {Valg::RekodAAC, "CheckBox8", "Gjør om aac-lydspor til mp3 for økt kompabilitet",
     "Avspilling vil virke på flere enheter, men omkoding tar tid og vil føre til noe kvalitetstap."},
    {Valg::VisNedlastet, "CheckBox6", "Vis nedlastet fil i Utforsker etter nedlasting",
     "Nyttig for late folk som ikke orker å bla seg frem til filene sine!"},
    {Valg::UndertekstAutoPaa, "CheckBox9", "Legg til undertekst som på ved avspilling (forced)",
     "Undertekst vil være på ved avspilling dersom spiller støtter dette"},
    {Valg::ReplayGain, "CheckBox10", "Beregn Replay Gain for lydspor", "Vil normalisere volum for lydspor"},
    {Valg::Debug, "CheckBox1", "Debug - send mer info til loggen og filer",
     "Loggen vil inneholde en masse teknisk info, en del filer med innhold fra nettisden vil også lagres "},
    {Valg::DebugFiler, "CheckBox11", "Debug - la midertidige filer ligge",
     "Lar en masse skrot ligge igjen, rydd selv!"},
    {Valg::FfmpegHack1, "CheckBox4", "ffmpeg.exe - bruk -f mpegts",
     "Setter mpegts som ekstra format, kan øke kompabilitet for noen enheter, men øker filstørrelsen"},
    {Valg::FfmpegHack2, "CheckBox5", "ffmpeg.exe - bruk -bsf:a aac_adtstoasc",
     "Kan løse feil ved gjennkjenning av aac lydspor"},
    {Valg::RaskHtmlSjekk, "CheckBox7", "Rask dekoding av html",
     "Øker hastighet ved mediasøk, kan øke sjansen for å finne feil element"},
};

// Builds a labelled line edit and adds it as one row of skjema, then returns the field. The label
// is named navn plus "Label" and is the field's buddy, so its mnemonic focuses the field. With
// hoyre, the field takes all spare width beside that widget. With under as well, that pair sits
// above under in one column. Without hoyre, under is ignored.
QLineEdit* merketFelt(QWidget* eier, const char* navn, const char* merke, const char* hint,
                      QFormLayout* skjema, QWidget* hoyre = nullptr, const char* merkehint = nullptr,
                      QWidget* under = nullptr) {
    auto* felt = new QLineEdit(eier);
    felt->setObjectName(QLatin1String(navn));
    felt->setToolTip(u(hint));
    auto* etikett = new QLabel(u(merke), eier);
    etikett->setObjectName(QLatin1String(navn) + QStringLiteral("Label"));
    etikett->setBuddy(felt);
    if (merkehint) etikett->setToolTip(u(merkehint));
    // hoyre and under are given no parent here; adding them to the layout reparents them to the
    // form's widget.
    if (hoyre) {
        auto* rad = new QHBoxLayout;
        rad->addWidget(felt, 1);
        rad->addWidget(hoyre);
        if (under) {
            // Below the field, taking no room while hidden.
            auto* kolonne = new QVBoxLayout;
            kolonne->addLayout(rad);
            kolonne->addWidget(under);
            skjema->addRow(etikett, kolonne);
        } else {
            skjema->addRow(etikett, rad);
        }
    } else {
        skjema->addRow(etikett, felt);
    }
    return felt;
}

// A clickable label for the settings tab. Its href "#" is never opened: the handlers are connected
// to linkActivated and ignore the link text, so each label only serves as a button.
QLabel* lenke(QWidget* eier, const char* navn, const char* tekst, const char* hint) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(u(tekst)), eier);
    l->setObjectName(QLatin1String(navn));
    l->setToolTip(u(hint));
    // Without these flags a rich-text QLabel would not emit linkActivated on a click, nor allow
    // Tab and Enter on the link.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

// The narrow "..." button beside a path field, capped at 32 pixels so the field keeps the width.
QPushButton* liteKnapp(QWidget* eier, const char* navn, const char* hint) {
    auto* b = new QPushButton(QStringLiteral("..."), eier);
    b->setObjectName(QLatin1String(navn));
    b->setToolTip(u(hint));
    // Auto-default off, so focus on this button never makes it take Enter.
    b->setAutoDefault(false);
    b->setMaximumWidth(32);
    return b;
}

} // namespace

// Builds the download tab from top to bottom. The address and title form comes first, then the
// search list, then the stream group and last the bottom row of Start, Avbryt, the queue, size and
// whole-job labels and the progress bar. The search list gets stretch 2 and the stream group
// stretch 1, so the list grows faster when the window is enlarged.
void TForm1::byggNedlastingFane(QWidget* fane) {
    auto* layout = new QVBoxLayout(fane);
    auto* skjema = new QFormLayout;
    // An address can be typed or pasted too, and taken with Enter or "Hent".
    ButtonHent = new QPushButton(QStringLiteral("Hent"), fane);
    ButtonHent->setObjectName(QStringLiteral("ButtonHent"));
    ButtonHent->setToolTip(u("Tar adressen i feltet; kjører noe, venter den på tur i Nedlastinger"));
    ButtonHent->setAutoDefault(false);
    // Enter in the field does the same; Tab goes on from the field to the title.
    ButtonHent->setFocusPolicy(Qt::ClickFocus);
    connect(ButtonHent, &QPushButton::clicked, this, [this] { hentSkrevetAdresse(); });
    LabeledEditUrl = merketFelt(fane, "LabeledEditUrl", "TV / radio URL",
                                "URL til nettsiden for TV- eller radio-program", skjema, ButtonHent);
    LabeledEditTittel = merketFelt(fane, "LabeledEditTittel", "Tittel",
                                   "Nettsidens tittel - blir navn på nedlastet fil", skjema);
    // Read-only: the title shows what the programme page gave and is not typed by the user.
    LabeledEditTittel->setReadOnly(true);
    layout->addLayout(skjema);
    // byggSok sets m_sokeliste, which the next line adds to the layout, so the call must come
    // first.
    byggSok(fane);
    layout->addWidget(m_sokeliste, 2);

    RadioGroup1 = new QGroupBox(QStringLiteral("Stream som skal lastes"), fane);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setToolTip(u("Hvert program er kodet med ulike parametere, velg den som passer."));
    // Disabled until streams are shown.
    RadioGroup1->setEnabled(false);
    auto* rammeLayout = new QVBoxLayout(RadioGroup1);
    auto* rulle = new QScrollArea(RadioGroup1);
    rulle->setWidgetResizable(true);
    rulle->setFrameShape(QFrame::NoFrame);
    auto* innhold = new QWidget;
    m_radioLayout = new QVBoxLayout(innhold);
    // The trailing stretch keeps the radio items packed at the top of the scroll area however few
    // there are.
    m_radioLayout->addStretch(1);
    rulle->setWidget(innhold);
    rammeLayout->addWidget(rulle);
    // Kept so the scroll area and m_stromListe can be swapped: only one of them is visible,
    // depending on the MaksRadioknapper limit.
    m_radioRulle = rulle;
    // More streams than radio items serve well: one row each, the same texts
    // and the same choice, made and laid out at once however many there are.
    m_stromListe = new QListWidget(RadioGroup1);
    m_stromListe->setObjectName(QStringLiteral("StromListe"));
    // Uniform item sizes let the view lay out a long list without measuring every row.
    m_stromListe->setUniformItemSizes(true);
    m_stromListe->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stromListe->setTextElideMode(Qt::ElideMiddle);
    // Long stream texts are elided in the middle rather than scrolled sideways, so both ends of
    // each description stay readable.
    m_stromListe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stromListe->setFrameShape(QFrame::NoFrame);
    m_stromListe->hide();
    rammeLayout->addWidget(m_stromListe);
    // The button group is no widget, so the window owns it. Being exclusive, at most one radio
    // item is checked at a time.
    m_radioKnapper = new QButtonGroup(this);
    m_radioKnapper->setExclusive(true);
    layout->addWidget(RadioGroup1, 1);

    auto* bunn = new QHBoxLayout;
    Button6 = new QPushButton(QStringLiteral("Start nedlasting"), fane);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setToolTip(QStringLiteral("Ja, da starter nedlastingen!"));
    // Start is the default button, yet it stays disabled until a stream can be chosen, so Enter
    // does nothing before that.
    Button6->setDefault(true);
    Button6->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Button6->setEnabled(false);
    connect(Button6, &QPushButton::clicked, this, [this] { startNedlasting(); });
    ButtonAvbryt = new QPushButton(QStringLiteral("Avbryt"), fane);
    ButtonAvbryt->setObjectName(QStringLiteral("ButtonAvbryt"));
    ButtonAvbryt->setToolTip(
        u("Stopper nedlastingen. Det som er lastet ned, blir liggende i temp-katalogen."));
    ButtonAvbryt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Avbryt is hidden until a job runs. It then takes the place to the left of Start in the
    // bottom row.
    ButtonAvbryt->setVisible(false);
    connect(ButtonAvbryt, &QPushButton::clicked, this, [this] { avbrytNedlasting(); });
    LabelKo = new QLabel(fane);
    LabelKo->setObjectName(QStringLiteral("LabelKo"));
    LabelKo->setToolTip(u("Episoden som lastes ned nå, og hvor mange køen har"));
    LabelKo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    LabelKo->setVisible(false);
    Label1 = new QLabel(fane);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(u("Følg med på filens størrelse under nedlasting eller annen behandling"));
    Label1->setVisible(false);
    LabelHel = new QLabel(fane);
    LabelHel->setObjectName(QStringLiteral("LabelHel"));
    LabelHel->setToolTip(u("Hele jobben: nedlasting og remuxing, fart og tid igjen"));
    LabelHel->setVisible(false);
    ProgressBar1 = new QProgressBar(fane);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    // The bar shows no percentage text; LabelHel carries the numbers beside it.
    ProgressBar1->setTextVisible(false);
    bunn->addWidget(ButtonAvbryt);
    bunn->addWidget(Button6);
    bunn->addWidget(LabelKo);
    bunn->addWidget(Label1);
    bunn->addWidget(LabelHel);
    // Only the progress bar stretches, so the labels keep their text width and the bar takes the
    // rest of the row.
    bunn->addWidget(ProgressBar1, 1);
    layout->addLayout(bunn);
}

// Builds the settings tab inside a scroll area. It adds the path group (four fields, each with a
// "..." button and a link), the ordinary and advanced option boxes, the track and library choices,
// and links every control to m_oppsett so the model always holds what is on screen.
void TForm1::byggOppsettFane(QWidget* side) {
    // The tab scrolls where the window is too low for it (788 x 433 and
    // less): every control keeps the room its text needs.
    auto* ytre = new QVBoxLayout(side);
    // Zero margins, so the scroll area fills the whole tab page.
    ytre->setContentsMargins(0, 0, 0, 0);
    auto* rulle = new QScrollArea(side);
    rulle->setObjectName(QStringLiteral("OppsettRulle"));
    rulle->setWidgetResizable(true);
    rulle->setFrameShape(QFrame::NoFrame);
    auto* fane = new QWidget;
    fane->setObjectName(QStringLiteral("OppsettInnhold"));
    rulle->setWidget(fane);
    ytre->addWidget(rulle);
    auto* layout = new QVBoxLayout(fane);

    auto* kataloger = new QGroupBox(QStringLiteral("Kataloger"), fane);
    auto* skjema = new QFormLayout(kataloger);
    // Captures by reference and writes the new button and link label through reference parameters,
    // so the member pointers Button2, LinkLabel2 and the rest are set as each row is built. The
    // connects further down rely on that.
    auto stiRad = [&](QPushButton*& knapp, const char* knappNavn, const char* knappHint, QLabel*& lenkeLabel,
                      const char* lenkeNavn, const char* lenkeTekst, const char* lenkeHint) {
        auto* hoyre = new QWidget(kataloger);
        auto* rad = new QHBoxLayout(hoyre);
        rad->setContentsMargins(0, 0, 0, 0);
        knapp = liteKnapp(hoyre, knappNavn, knappHint);
        lenkeLabel = lenke(hoyre, lenkeNavn, lenkeTekst, lenkeHint);
        rad->addWidget(knapp);
        rad->addWidget(lenkeLabel);
        return hoyre;
    };
    QWidget* h = stiRad(Button2, "Button2", "Sett sti til dette programmet", LinkLabel2, "LinkLabel2",
                        "Last ned", "Åpne hjemmesiden til dette programmet i nettleseren");
    auto* ffmpegHint = new QLabel(kataloger);
    ffmpegHint->setObjectName(QStringLiteral("LabeledEditFfmpegHint"));
    LabeledEditFfmpeg =
        merketFelt(kataloger, "LabeledEditFfmpeg", "Sti til ffmpeg.exe",
                   "ffmpeg.exe er nødvendig for nedlasting og remux", skjema, h, nullptr, ffmpegHint);
    h = stiRad(Button3, "Button3", "Sett sti til dette programmet", LinkLabel3, "LinkLabel3", "Last ned",
               "Åpne hjemmesiden til dette programmet i nettleseren");
    auto* mkvHint = new QLabel(kataloger);
    mkvHint->setObjectName(QStringLiteral("LabeledMkvpropeditHint"));
    LabeledMkvpropedit =
        merketFelt(kataloger, "LabeledMkvpropedit", "Sti til mkvpropedit.exe",
                   "mkvpropedit.exe er nødvendig for kapitler i tv-opptak", skjema, h, nullptr, mkvHint);
    // Both paths are tried as they are entered (the checks belong to their
    // fields); mkvpropedit takes no "-version": it would answer "Nothing to do".
    new Programsjekk(LabeledEditFfmpeg, ffmpegHint, QStringLiteral("ffmpeg"), QStringLiteral("-version"));
    new Programsjekk(LabeledMkvpropedit, mkvHint, QStringLiteral("mkvpropedit"), QStringLiteral("--version"));
    h = stiRad(Button5, "Button5", "Endre katalog", LinkLabel5, "LinkLabel5", "Åpne",
               "Åpne ut-katalog i Windows Utforsker");
    LabeledEditUt =
        merketFelt(kataloger, "LabeledEditUt", "Sti til ut-katalog", "Her lagres ferdige nedlastinger",
                   skjema, h, "Her vil ferdige nedlastinger ligge");
    h = stiRad(Button7, "Button7", "Endre katalog", LinkLabel6, "LinkLabel6", "Åpne",
               "Åpne temp-katalog i Windows Utforsker");
    LabeledEditTemp = merketFelt(kataloger, "LabeledEditTemp", "Sti til temp-katalog",
                                 "Her lagres midlertidige filer", skjema, h);
    layout->addWidget(kataloger);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(LinkLabel2, &QLabel::linkActivated, this, [this] { LinkLabel2LinkClick(); });
    connect(LinkLabel3, &QLabel::linkActivated, this, [this] { LinkLabel3LinkClick(); });
    connect(LinkLabel5, &QLabel::linkActivated, this, [this] { LinkLabel5Click(); });
    connect(LinkLabel6, &QLabel::linkActivated, this, [this] { LinkLabel6Click(); });

    auto* rad = new QHBoxLayout;
    auto* valgGruppe = new QGroupBox(QStringLiteral("Valg"), fane);
    auto* valgLayout = new QVBoxLayout(valgGruppe);
    auto* avansert = new QGroupBox(QStringLiteral("Avanserte valg - skal vanligvis ikke endres"), fane);
    auto* avansertLayout = new QVBoxLayout(avansert);
    int i = 0;
    // i counts table entries, so the first six entries (FjernKanal through ReplayGain) go to
    // "Valg" and the remaining five go to the advanced group.
    for (const Boksoppsett& b : Bokser) {
        QWidget* gruppe = i < 6 ? valgGruppe : avansert;
        auto* boks = new QCheckBox(u(b.tekst), gruppe);
        boks->setObjectName(QLatin1String(b.navn));
        boks->setToolTip(u(b.hint));
        // The default is checked before the toggled connection exists, so this first state does
        // not pass through the handler into m_oppsett.
        boks->setChecked(valgStandard(b.valg));
        (i < 6 ? valgLayout : avansertLayout)->addWidget(boks);
        // Indexed by the enum's value, not by table position, so boks(v) finds each box whatever
        // the table order.
        m_bokser[int(b.valg)] = boks;
        connect(boks, &QCheckBox::toggled, this, [this, v = b.valg](bool pa) { m_oppsett.sett(v, pa); });
        ++i;
    }
    // The AAC-to-MP3 box is built and holds its value, but the user cannot change it.
    boks(Valg::RekodAAC)->setEnabled(false);
    m_raskNedlasting = new QCheckBox(u("Rask nedlasting (alt i én omgang)"), valgGruppe);
    m_raskNedlasting->setObjectName(NokkelRaskNedlasting);
    m_raskNedlasting->setToolTip(u("Ett ffmpeg-pass henter bilde, lyd og teksting rett inn i den ferdige "
                                   "filen, uten midlertidige filer"));
    // Takes the model's current value; the toggled handler is connected afterwards, so this call
    // writes nothing back.
    m_raskNedlasting->setChecked(oppsett().raskNedlasting);
    connect(m_raskNedlasting, &QCheckBox::toggled, this, [this](bool pa) { m_oppsett.raskNedlasting = pa; });
    valgLayout->addWidget(m_raskNedlasting);
    // How many segments the fast download fetches at once.
    auto* samtidigeRad = new QHBoxLayout;
    auto* samtidigeTekst = new QLabel(u("Samtidige nedlastinger"), valgGruppe);
    m_samtidige = new QSpinBox(valgGruppe);
    m_samtidige->setObjectName(NokkelSamtidigeNedlastinger);
    // setValue below clamps to this range. A stored value of 20 shows as 16, but the model keeps
    // 20 until the user changes the box, because the connection is made later.
    m_samtidige->setRange(1, 16);
    m_samtidige->setValue(oppsett().samtidigeNedlastinger);
    m_samtidige->setToolTip(u("Så mange segmenter henter rask nedlasting samtidig (1–16)"));
    samtidigeTekst->setBuddy(m_samtidige);
    connect(m_samtidige, &QSpinBox::valueChanged, this,
            [this](int n) { m_oppsett.samtidigeNedlastinger = n; });
    samtidigeRad->addWidget(samtidigeTekst);
    samtidigeRad->addWidget(m_samtidige);
    samtidigeRad->addStretch(1);
    valgLayout->addLayout(samtidigeRad);
    auto* overskriv = new QCheckBox(u("Overskriv filer som finnes"), valgGruppe);
    // A box outside the Bokser table, named after its settings key, yet entered in m_bokser like
    // the others so boks(Valg::OverskrivFiler) returns it.
    overskriv->setObjectName(valgNokkel(Valg::OverskrivFiler));
    overskriv->setToolTip(u("En ferdig fil med samme navn blir erstattet. Ellers blir den liggende, og den "
                            "nye lagres ved siden av som «Tittel (2)»"));
    overskriv->setChecked(valgStandard(Valg::OverskrivFiler));
    m_bokser[int(Valg::OverskrivFiler)] = overskriv;
    connect(overskriv, &QCheckBox::toggled, this,
            [this](bool pa) { m_oppsett.sett(Valg::OverskrivFiler, pa); });
    valgLayout->addWidget(overskriv);
    valgLayout->addStretch(1);
    // How much of the line the segment fetcher and the podcast download take.
    auto* bandbreddeRad = new QHBoxLayout;
    auto* bandbreddeTekst = new QLabel(u("Maks båndbredde (Mbit/s)"), avansert);
    m_bandbredde = new QSpinBox(avansert);
    m_bandbredde->setObjectName(NokkelMaksBandbredde);
    m_bandbredde->setRange(0, MaksBandbreddeGrense);
    // The special text replaces the range minimum, so 0 is shown as "Ingen grense" and means no
    // limit.
    m_bandbredde->setSpecialValueText(u("Ingen grense"));
    m_bandbredde->setValue(oppsett().maksBandbredde);
    m_bandbredde->setToolTip(u("Rask nedlasting og podkaster bruker ikke mer av linjen enn dette "
                               "(0: ingen grense)"));
    bandbreddeTekst->setBuddy(m_bandbredde);
    connect(m_bandbredde, &QSpinBox::valueChanged, this, [this](int n) { m_oppsett.maksBandbredde = n; });
    bandbreddeRad->addWidget(bandbreddeTekst);
    bandbreddeRad->addWidget(m_bandbredde);
    bandbreddeRad->addStretch(1);
    avansertLayout->addLayout(bandbreddeRad);
    avansertLayout->addStretch(1);
    rad->addWidget(valgGruppe);
    rad->addWidget(avansert);
    layout->addLayout(rad, 1);
    // The track choice edits m_oppsett.spor, and the library choice edits m_oppsett itself; both
    // are given the model rather than a copy.
    m_sporvalg = new SporvalgBoks(m_oppsett.spor, fane);
    m_bibliotek = new Bibliotekvalg(m_oppsett, fane);
    // The library box's two buttons are routed to the window's own handlers, defined in
    // Episodeliste.cpp.
    m_bibliotek->seEtterNye = [this] { seEtterNyeEpisoder(); };
    m_bibliotek->visFulgte = [this] { visFulgteSerier(); };
    auto* under = new QHBoxLayout;
    under->addWidget(m_sporvalg);
    under->addWidget(m_bibliotek, 1);
    layout->addLayout(under);

    // The settings model follows the fields.
    const auto folg = [this](QLineEdit* felt, QString Oppsett::*verdi) {
        connect(felt, &QLineEdit::textChanged, this,
                [this, verdi](const QString& t) { m_oppsett.*verdi = t; });
    };
    folg(LabeledEditFfmpeg, &Oppsett::ffmpeg);
    folg(LabeledMkvpropedit, &Oppsett::mkvpropedit);
    folg(LabeledEditUt, &Oppsett::ut);
    folg(LabeledEditTemp, &Oppsett::temp);
    // Made after every control of the tab is in place, and given oppsettEndret as its callback.
    new Oppsettvakt(fane, [this] { oppsettEndret(); });
}

// Returns a null pointer for a settings flag that has no box, since m_bokser starts zeroed.
QCheckBox* TForm1::boks(Valg v) const {
    return m_bokser[int(v)];
}

// --- "  Oppsett  " tab

QString TForm1::VelgProgram(const QString& navn, const QString& navaerende) {
    // A cancelled dialog returns an empty string, which leaves the current path unchanged.
    QString resultat = navaerende;
    const QString fil = Skrivebord::programfilnavn(navn);
    // The filter both names and matches the one program file. For "ffmpeg.exe" it reads "F (F)",
    // where F is Skrivebord::programfilnavn of that name.
    const QString filter = fil + QStringLiteral(" (") + fil + QLatin1Char(')');
    const QFileInfo info(navaerende);
    // The dialog opens in the folder of the current file when that file exists, and otherwise in
    // Skrivebord::programMappe(). The current file name is pre-filled either way, and is empty
    // when the field is empty.
    const QString mappe = info.isFile() ? info.absolutePath() : Skrivebord::programMappe();
    const QString valgt = velgFil(QStringLiteral("Finn stien til ") + navn, filter, mappe, info.fileName());
    // The chosen path is shown with the platform's separators.
    if (!valgt.isEmpty()) resultat = QDir::toNativeSeparators(valgt);
    return resultat;
}

void TForm1::Button2Click() {
    // setText fires textChanged, so the folg connection updates m_oppsett.ffmpeg and the path
    // check runs on the new value.
    LabeledEditFfmpeg->setText(VelgProgram(QStringLiteral("ffmpeg.exe"), LabeledEditFfmpeg->text()));
}

void TForm1::Button3Click() {
    LabeledMkvpropedit->setText(VelgProgram(QStringLiteral("mkvpropedit.exe"), LabeledMkvpropedit->text()));
}

void TForm1::Button5Click() {
    const QString valgt = velgMappe(QStringLiteral("Velg ut-katalog"), LabeledEditUt->text());
    if (valgt.isEmpty()) return;
    LabeledEditUt->setText(QDir::toNativeSeparators(valgt));
    // oppsett().ut already holds the new folder here, because setText above updated the model
    // synchronously through the folg connection.
    if (valg(Valg::Debug)) LoggLinje(QStringLiteral("Debug: VideoDir=") + oppsett().ut);
}

void TForm1::Button7Click() {
    const QString valgt = velgMappe(QStringLiteral("Velg temp-katalog"), LabeledEditTemp->text());
    if (valgt.isEmpty()) return;
    LabeledEditTemp->setText(QDir::toNativeSeparators(valgt));
    // Same order as in Button5Click: the field is set first, then the model value is logged.
    if (valg(Valg::Debug)) LoggLinje(QStringLiteral("Debug: TempDir=") + oppsett().temp);
}

void TForm1::LinkLabel2LinkClick() {
    // Opens the program's web page through the apneAdresse seam, which tests can replace.
    apneAdresse(QUrl(Skrivebord::FfmpegSide));
}
void TForm1::LinkLabel3LinkClick() {
    apneAdresse(QUrl(Skrivebord::MkvToolNixSide));
}
void TForm1::LinkLabel5Click() {
    // The folder in the field is opened as a local file URL, exactly as typed, with no check that
    // it exists.
    apneAdresse(QUrl::fromLocalFile(LabeledEditUt->text()));
}
void TForm1::LinkLabel6Click() {
    apneAdresse(QUrl::fromLocalFile(LabeledEditTemp->text()));
}
} // namespace vmt
