#include "shell/vindu/TForm1.h"

#include "analysis/Analyse.h"
#include "download/Nedlasting.h"
#include "platform/NavneLaas.h"
#include "platform/desktop/Skrivebord.h"
#include "shell/Innstillinger.h"
#include "shell/vindu/SporvalgBoks.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace vmt {

const QString TForm1::Tittel = QStringLiteral("VMT strimhent 2.1.34 - 05.01.2024");

namespace {

constexpr int MinBredde = 780;
constexpr int MinHoyde = 408;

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

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QLineEdit* merketFelt(QWidget* eier, const char* navn, const char* merke, const char* hint,
                      QFormLayout* skjema, QWidget* hoyre = nullptr, const char* merkehint = nullptr) {
    auto* felt = new QLineEdit(eier);
    felt->setObjectName(QLatin1String(navn));
    felt->setToolTip(u(hint));
    auto* etikett = new QLabel(u(merke), eier);
    etikett->setObjectName(QLatin1String(navn) + QStringLiteral("Label"));
    etikett->setBuddy(felt);
    if (merkehint) etikett->setToolTip(u(merkehint));
    if (hoyre) {
        auto* rad = new QHBoxLayout;
        rad->addWidget(felt, 1);
        rad->addWidget(hoyre);
        skjema->addRow(etikett, rad);
    } else {
        skjema->addRow(etikett, felt);
    }
    return felt;
}

QLabel* lenke(QWidget* eier, const char* navn, const char* tekst, const char* hint) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(u(tekst)), eier);
    l->setObjectName(QLatin1String(navn));
    l->setToolTip(u(hint));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

QPushButton* liteKnapp(QWidget* eier, const char* navn, const char* hint) {
    auto* b = new QPushButton(QStringLiteral("..."), eier);
    b->setObjectName(QLatin1String(navn));
    b->setToolTip(u(hint));
    b->setAutoDefault(false);
    b->setMaximumWidth(32);
    return b;
}

} // namespace

TForm1::TForm1(const QStringList& argumenter, QWidget* parent)
    : QMainWindow(parent), m_argumenter(argumenter) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VMT strimhent - 2.0 - 05.08.2015"));
    setMinimumSize(MinBredde, MinHoyde);
    resize(788, 433);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setToolTip(QStringLiteral("VMT strimhent"));
    setCentralWidget(PageControl1);

    TabNedlasting = new QWidget;
    TabNedlasting->setObjectName(QStringLiteral("TabSheet1"));
    TabNedlasting->setToolTip(u("Kopier nettsidens URL i utklippstavlen eller fra den hit fra nettleseren!"));
    byggNedlastingFane(TabNedlasting);
    PageControl1->addTab(TabNedlasting, QStringLiteral("  Nedlasting  "));

    auto* oppsett = new QWidget;
    oppsett->setObjectName(QStringLiteral("TabSheet2"));
    byggOppsettFane(oppsett);
    PageControl1->addTab(oppsett, QStringLiteral("  Oppsett  "));

    auto* loggFane = new QWidget;
    loggFane->setObjectName(QStringLiteral("TabSheet3"));
    auto* loggLayout = new QVBoxLayout(loggFane);
    ListBox1 = new QListWidget(loggFane);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(u("Dobbelklikk for å åpne loggen i Notepad"));
    loggLayout->addWidget(ListBox1);
    PageControl1->addTab(loggFane, QStringLiteral("  Logg  "));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(ListBox1); });

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(*this); });

    velgFil = [this](const QString& tittel, const QString& filter, const QString& mappe,
                     const QString& filnavn) {
        QFileDialog d(this, tittel, mappe, filter);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setOption(QFileDialog::ReadOnly, false);
        d.setOption(QFileDialog::DontUseNativeDialog, false);
        d.setSizeGripEnabled(true);
        if (!filnavn.isEmpty()) d.selectFile(filnavn);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                             : QString();
    };
    velgMappe = [this](const QString& tittel, const QString& mappe) {
        QFileDialog d(this, tittel, mappe);
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly, true);
        d.setOption(QFileDialog::DontUseNativeDialog, true);
        d.setLabelText(QFileDialog::Accept, QStringLiteral("Velg"));
        d.selectFile(mappe);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                             : QString();
    };
    apneAdresse = [](const QUrl& adresse) { QDesktopServices::openUrl(adresse); };

    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::byggNedlastingFane(QWidget* fane) {
    auto* layout = new QVBoxLayout(fane);
    auto* skjema = new QFormLayout;
    LabeledEditUrl = merketFelt(fane, "LabeledEditUrl", "TV / radio URL",
                                "URL til nettsiden for TV- eller radio-program", skjema);
    LabeledEditUrl->setReadOnly(true);
    LabeledEditTittel = merketFelt(fane, "LabeledEditTittel", "Tittel",
                                   "Nettsidens tittel - blir navn på nedlastet fil", skjema);
    LabeledEditTittel->setReadOnly(true);
    layout->addLayout(skjema);
    connect(LabeledEditUrl, &QLineEdit::textChanged, this, [this] { LabeledEditUrlChange(*this); });

    RadioGroup1 = new QGroupBox(QStringLiteral("Stream som skal lastes"), fane);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setToolTip(u("Hvert program er kodet med ulike parametere, velg den som passer."));
    RadioGroup1->setEnabled(false);
    auto* rammeLayout = new QVBoxLayout(RadioGroup1);
    auto* rulle = new QScrollArea(RadioGroup1);
    rulle->setWidgetResizable(true);
    rulle->setFrameShape(QFrame::NoFrame);
    auto* innhold = new QWidget;
    m_radioLayout = new QVBoxLayout(innhold);
    m_radioLayout->addStretch(1);
    rulle->setWidget(innhold);
    rammeLayout->addWidget(rulle);
    m_radioKnapper = new QButtonGroup(this);
    m_radioKnapper->setExclusive(true);
    layout->addWidget(RadioGroup1, 1);

    auto* bunn = new QHBoxLayout;
    Button6 = new QPushButton(QStringLiteral("Start nedlasting"), fane);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setToolTip(QStringLiteral("Ja, da starter nedlastingen!"));
    Button6->setDefault(true);
    Button6->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Button6->setEnabled(false);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(*this); });
    Label1 = new QLabel(fane);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(u("Følg med på filens størrelse under nedlasting eller annen behandling"));
    Label1->setVisible(false);
    ProgressBar1 = new QProgressBar(fane);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    ProgressBar1->setTextVisible(false);
    bunn->addWidget(Button6);
    bunn->addWidget(Label1);
    bunn->addWidget(ProgressBar1, 1);
    layout->addLayout(bunn);
}

void TForm1::byggOppsettFane(QWidget* fane) {
    auto* layout = new QVBoxLayout(fane);

    auto* kataloger = new QGroupBox(QStringLiteral("Kataloger"), fane);
    auto* skjema = new QFormLayout(kataloger);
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
    LabeledEditFfmpeg = merketFelt(kataloger, "LabeledEditFfmpeg", "Sti til ffmpeg.exe",
                                   "ffmpeg.exe er nødvendig for nedlasting og remux", skjema, h);
    h = stiRad(Button3, "Button3", "Sett sti til dette programmet", LinkLabel3, "LinkLabel3", "Last ned",
               "Åpne hjemmesiden til dette programmet i nettleseren");
    LabeledMkvpropedit = merketFelt(kataloger, "LabeledMkvpropedit", "Sti til mkvpropedit.exe",
                                    "mkvpropedit.exe er nødvendig for kapitler i tv-opptak", skjema, h);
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
    for (const Boksoppsett& b : Bokser) {
        QWidget* gruppe = i < 6 ? valgGruppe : avansert;
        auto* boks = new QCheckBox(u(b.tekst), gruppe);
        boks->setObjectName(QLatin1String(b.navn));
        boks->setToolTip(u(b.hint));
        boks->setChecked(valgStandard(b.valg));
        (i < 6 ? valgLayout : avansertLayout)->addWidget(boks);
        m_bokser[int(b.valg)] = boks;
        ++i;
    }
    boks(Valg::RekodAAC)->setEnabled(false);
    valgLayout->addStretch(1);
    avansertLayout->addStretch(1);
    rad->addWidget(valgGruppe);
    rad->addWidget(avansert);
    layout->addLayout(rad, 1);
    m_sporvalg = new SporvalgBoks(m_tilstand.spor, fane);
    layout->addWidget(m_sporvalg);
}

QCheckBox* TForm1::boks(Valg v) const {
    return m_bokser[int(v)];
}

// --- Start-up and shut-down

void TForm1::FormCreate() {
    setWindowTitle(Tittel);
    LoggLinje(Tittel, false);

    LabeledEditUt->setText(QDir::toNativeSeparators(Skrivebord::videoMappe()));
    QString temp = QDir::toNativeSeparators(QDir::tempPath());
    if (temp.endsWith(QDir::separator()) && temp.size() > 1) temp.chop(1);
    LabeledEditTemp->setText(temp);
    LabeledEditFfmpeg->setText(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    LabeledMkvpropedit->setText(QStandardPaths::findExecutable(QStringLiteral("mkvpropedit")));

    m_tilstand.program.ParamListe.clear();
    m_tilstand.UtFilnavn.clear();
    setAcceptDrops(true);
    m_slippAktiv = true;
    PageControl1->setCurrentIndex(0);
    m_tilstand.NavnMutex.reset();

    lastOppsett();

    m_tilstand.VideoDir = LabeledEditUt->text();
    m_tilstand.TempDir = LabeledEditTemp->text();

    fjernGamleFiler(QStringLiteral("Temp-VmtStr-*"));
    fjernGamleFiler(QStringLiteral("Logg-20*-*-*-*-*.txt"));

    if (LabeledEditFfmpeg->text().isEmpty() && LabeledMkvpropedit->text().isEmpty()) {
        LoggLinje(QStringLiteral("Alle hjelpeprogrammer mangler i oppsettet - sjekk Oppsett fanen!"), true);
    } else {
        if (!QFileInfo(LabeledEditFfmpeg->text()).isFile())
            LoggLinje(QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"), true);
        if (!QFileInfo(LabeledMkvpropedit->text()).isFile())
            LoggLinje(QStringLiteral("Feil! Sti til mkvpropedit.exe ikke korrekt!"), true);
    }

    Timer1->start();

    QDir().mkpath(LabeledEditUt->text());
    QDir().mkpath(LabeledEditTemp->text());

    if (valg(Valg::Debug)) {
        LoggLinje(QStringLiteral("Debug: Ut-katalog: ") + LabeledEditUt->text());
        LoggLinje(QStringLiteral("Debug: Temp-katalog: ") + LabeledEditTemp->text());
        loggEndepunkter(*this, valg(Valg::Debug));
    }
}

void TForm1::FormDestroy() {
    if (m_nedlagt) return;
    m_nedlagt = true;
    Timer1->stop();
    Timer2->stop();
    if (valg(Valg::Debug)) ListBox1DblClick(nullptr);
    lagreOppsett();
    m_tilstand.NavnMutex.reset();
    m_tilstand.program.ParamListe.clear();
    setAcceptDrops(false);
}

void TForm1::closeEvent(QCloseEvent* e) {
    // A running download or fetch is stopped first; what it leaves unfinished
    // is removed, then the window shuts down as usual.
    m_lukkes = true;
    AvbrytJobb(*this);
    AvbrytHenting(*this);
    FormDestroy();
    QMainWindow::closeEvent(e);
}

void TForm1::lastOppsett() {
    Oppsett standard;
    standard.ffmpeg = LabeledEditFfmpeg->text();
    standard.mkvpropedit = LabeledMkvpropedit->text();
    standard.ut = LabeledEditUt->text();
    standard.temp = LabeledEditTemp->text();
    for (int i = 0; i < AntallValg; ++i)
        standard.valg[i] = m_bokser[i]->isChecked();
    standard.x = x();
    standard.y = y();
    standard.b = width();
    standard.h = height();
    standard.spor = m_tilstand.spor;

    const QString gammel = gammelInnstillingsfil(QCoreApplication::applicationFilePath());
    const Oppsett o = LesOppsett(gammel, innstillingsfil(), standard);
    LabeledEditFfmpeg->setText(o.ffmpeg);
    LabeledMkvpropedit->setText(o.mkvpropedit);
    LabeledEditUt->setText(o.ut);
    LabeledEditTemp->setText(o.temp);
    for (int i = 0; i < AntallValg; ++i)
        m_bokser[i]->setChecked(o.valg[i]);
    m_tilstand.spor = o.spor;
    m_sporvalg->vis();
    move(o.x, o.y);
    const QSize storrelse = FormCanResize(QSize(o.b, o.h));
    resize(storrelse);

    if (QFileInfo::exists(gammel) && QFile::remove(gammel) && valg(Valg::Debug))
        LoggLinje(QStringLiteral("Sletter gammel .ini fil: ") + gammel);
}

void TForm1::lagreOppsett() {
    Oppsett o;
    o.ffmpeg = LabeledEditFfmpeg->text();
    o.mkvpropedit = LabeledMkvpropedit->text();
    o.ut = LabeledEditUt->text();
    o.temp = LabeledEditTemp->text();
    for (int i = 0; i < AntallValg; ++i)
        o.valg[i] = m_bokser[i]->isChecked();
    o.spor = m_tilstand.spor;
    o.x = x();
    o.y = y();
    o.b = width();
    o.h = height();
    if (!LagreOppsett(innstillingsfil(), o))
        LoggLinje(QStringLiteral("Feil! Greide ikke å lagre oppsettet til ") + innstillingsfil());
}

void TForm1::fjernGamleFiler(const QString& monster) {
    const QDateTime grense = QDateTime::currentDateTime().addMSecs(-qint64(14) * 24 * 3600 * 1000);
    QDir mappe(m_tilstand.TempDir);
    const QFileInfoList filer = mappe.entryInfoList({monster}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fil : filer) {
        if (fil.lastModified() >= grense) continue;
        if (valg(Valg::Debug)) LoggLinje(QStringLiteral("Sletter gammel temp-fil: ") + fil.fileName());
        QFile::remove(fil.absoluteFilePath());
    }
}

QSize TForm1::FormCanResize(const QSize& foreslatt) {
    return QSize(std::max(foreslatt.width(), MinBredde), std::max(foreslatt.height(), MinHoyde));
}

// --- Log

void TForm1::LoggLinje(const QString& tekst, bool visLogg) {
    const QString linje =
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral("  ") + tekst;
    ListBox1->addItem(linje);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    if (!tekst.contains(QLatin1String("Debug"))) statusBar()->showMessage(tekst);
    if (visLogg) PageControl1->setCurrentIndex(2);
    pump();
}

void TForm1::ListBox1DblClick(QObject* sender) {
    const QString fil = m_tilstand.TempDir + QDir::separator() + QStringLiteral("Logg-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) +
                        QStringLiteral(".txt");
    QFile f(fil);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        for (int i = 0; i < ListBox1->count(); ++i) {
            f.write(ListBox1->item(i)->text().toLocal8Bit());
            f.write("\r\n");
        }
        f.close();
    }
    if (sender) apneAdresse(QUrl::fromLocalFile(fil));
    ListBox1->setToolTip(QString());
}

// --- Event pump, cursor, options

void TForm1::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm1::settOpptatt(bool opptatt) {
    // Nested callers each set and clear the busy cursor; keep one override.
    if (opptatt && m_opptatt++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!opptatt && m_opptatt > 0 && --m_opptatt == 0) QApplication::restoreOverrideCursor();
}

bool TForm1::valg(Valg v) const {
    return m_bokser[int(v)]->isChecked();
}

// --- Fields

QString TForm1::url() const {
    return LabeledEditUrl->text();
}

void TForm1::settUrl(const QString& url) {
    if (url != LabeledEditUrl->text()) LabeledEditUrl->setText(url);
}

bool TForm1::urlAktiv() const {
    return LabeledEditUrl->isEnabled();
}
void TForm1::settUrlAktiv(bool aktiv) {
    LabeledEditUrl->setEnabled(aktiv);
}
QString TForm1::tittel() const {
    return LabeledEditTittel->text();
}
void TForm1::settTittel(const QString& tittel) {
    LabeledEditTittel->setText(tittel);
}
void TForm1::settTittelAktiv(bool aktiv) {
    LabeledEditTittel->setEnabled(aktiv);
}

void TForm1::visStrommer(const QStringList& tekster) {
    const auto knapper = m_radioKnapper->buttons();
    for (QAbstractButton* k : knapper) {
        m_radioKnapper->removeButton(k);
        delete k;
    }
    for (int indeks = 0; indeks < tekster.size(); ++indeks) {
        auto* knapp = new QRadioButton(tekster[indeks]);
        m_radioKnapper->addButton(knapp, indeks);
        m_radioLayout->insertWidget(indeks, knapp);
    }
}

int TForm1::valgtStrom() const {
    return m_radioKnapper->checkedId();
}

void TForm1::settValgtStrom(int indeks) {
    if (QAbstractButton* k = m_radioKnapper->button(indeks)) k->setChecked(true);
}

void TForm1::settStromvalgAktiv(bool aktiv) {
    RadioGroup1->setEnabled(aktiv);
}
bool TForm1::startAktiv() const {
    return Button6->isEnabled();
}
void TForm1::settStartAktiv(bool aktiv) {
    Button6->setEnabled(aktiv);
}
void TForm1::settLabel1(const QString& tekst) {
    Label1->setText(tekst);
}
void TForm1::visLabel1(bool synlig) {
    Label1->setVisible(synlig);
}
void TForm1::visFremdrift(bool synlig) {
    ProgressBar1->setVisible(synlig);
}
int TForm1::fremdriftMax() const {
    return ProgressBar1->maximum();
}
void TForm1::settFremdriftMax(int max) {
    ProgressBar1->setMaximum(max);
}
void TForm1::settFremdriftHint(const QString& tekst) {
    ProgressBar1->setToolTip(tekst);
}
void TForm1::settFremdrift(int posisjon) {
    ProgressBar1->setValue(std::min(posisjon, ProgressBar1->maximum()));
}

void TForm1::tilForgrunn() {
    raise();
    activateWindow();
    PageControl1->setCurrentIndex(0);
    nedlastingHintAv();
}

void TForm1::nedlastingHintAv() {
    TabNedlasting->setToolTip(QString());
}

QString TForm1::ffmpegSti() const {
    return LabeledEditFfmpeg->text();
}
QString TForm1::mkvpropeditSti() const {
    return LabeledMkvpropedit->text();
}
QString TForm1::utFelt() const {
    return LabeledEditUt->text();
}
QString TForm1::tempFelt() const {
    return LabeledEditTemp->text();
}

void TForm1::SettOppsettAktiv(bool aktiv) {
    for (QWidget* w : std::initializer_list<QWidget*>{LabeledEditFfmpeg, LabeledMkvpropedit, LabeledEditUt,
                                                      LabeledEditTemp, Button2, Button3, Button5, Button7,
                                                      LinkLabel2, LinkLabel3})
        w->setEnabled(aktiv);
    for (Valg v : {Valg::FjernKanal, Valg::LeggtilEpisode, Valg::RekodAAC, Valg::VisNedlastet, Valg::Debug,
                   Valg::FfmpegHack1, Valg::FfmpegHack2, Valg::RaskHtmlSjekk, Valg::UndertekstAutoPaa,
                   Valg::ReplayGain, Valg::DebugFiler})
        boks(v)->setEnabled(aktiv);
    m_sporvalg->setEnabled(aktiv);
    const Qt::CursorShape peker = aktiv ? Qt::ArrowCursor : Qt::BusyCursor;
    LinkLabel5->setCursor(peker);
    LinkLabel6->setCursor(peker);
    pump();
}

// --- Timers and drops

void TForm1::settTimer1(bool pa) {
    if (pa)
        Timer1->start();
    else
        Timer1->stop();
}

void TForm1::settTimer2(bool pa) {
    if (pa)
        Timer2->start();
    else
        Timer2->stop();
}

void TForm1::settSlippmal(bool pa) {
    m_slippAktiv = pa;
}

void TForm1::Timer1Timer() {
    std::optional<QString> tekst;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
        tekst = data->text();
    vmt::Timer1Timer(*this, tekst, m_urlTimer);
}

void TForm1::DropURLTarget1Drop(const QString& adresse) {
    vmt::DropURLTarget1Drop(*this, adresse);
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    if (m_slippAktiv && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) e->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* e) {
    if (m_slippAktiv) e->acceptProposedAction();
}

QString TForm1::adresseFraSlipp(const QMimeData* data) {
    if (data->hasUrls() && !data->urls().isEmpty()) return data->urls().first().toString();
    if (data->hasText()) return data->text().section(QLatin1Char('\n'), 0, 0).trimmed();
    return {};
}

void TForm1::dropEvent(QDropEvent* e) {
    if (!m_slippAktiv) return;
    const QString adresse = adresseFraSlipp(e->mimeData());
    e->acceptProposedAction();
    if (!adresse.isEmpty()) DropURLTarget1Drop(adresse);
}

// --- Application

QString TForm1::programMappe() const {
    return QCoreApplication::applicationDirPath();
}

void TForm1::visMelding(const QString& tekst) {
    if (!Skrivebord::harSkjerm()) return;
    QMessageBox::critical(this, Tittel, tekst);
}

void TForm1::avslutt(int kode) {
    m_avsluttKode = kode;
    QCoreApplication::exit(kode);
}

void TForm1::visIFilbehandler(const QString& fil) {
    Skrivebord::visFilIFilbehandler(fil, apneAdresse);
}

// --- "  Oppsett  " tab

QString TForm1::VelgProgram(const QString& navn, const QString& navaerende) {
    QString resultat = navaerende;
    const QString fil = Skrivebord::programfilnavn(navn);
    const QString filter = fil + QStringLiteral(" (") + fil + QLatin1Char(')');
    const QFileInfo info(navaerende);
    const QString mappe = info.isFile() ? info.absolutePath() : Skrivebord::programMappe();
    const QString valgt = velgFil(QStringLiteral("Finn stien til ") + navn, filter, mappe, info.fileName());
    if (!valgt.isEmpty()) resultat = QDir::toNativeSeparators(valgt);
    return resultat;
}

void TForm1::Button2Click() {
    LabeledEditFfmpeg->setText(VelgProgram(QStringLiteral("ffmpeg.exe"), LabeledEditFfmpeg->text()));
}

void TForm1::Button3Click() {
    LabeledMkvpropedit->setText(VelgProgram(QStringLiteral("mkvpropedit.exe"), LabeledMkvpropedit->text()));
}

void TForm1::Button5Click() {
    const QString valgt = velgMappe(QStringLiteral("Velg ut-katalog"), LabeledEditUt->text());
    if (valgt.isEmpty()) return;
    LabeledEditUt->setText(QDir::toNativeSeparators(valgt));
    m_tilstand.VideoDir = LabeledEditUt->text();
    if (valg(Valg::Debug)) LoggLinje(QStringLiteral("Debug: VideoDir=") + m_tilstand.VideoDir);
}

void TForm1::Button7Click() {
    const QString valgt = velgMappe(QStringLiteral("Velg temp-katalog"), LabeledEditTemp->text());
    if (valgt.isEmpty()) return;
    LabeledEditTemp->setText(QDir::toNativeSeparators(valgt));
    m_tilstand.TempDir = LabeledEditTemp->text();
    if (valg(Valg::Debug)) LoggLinje(QStringLiteral("Debug: TempDir=") + m_tilstand.TempDir);
}

void TForm1::LinkLabel2LinkClick() {
    apneAdresse(QUrl(Skrivebord::FfmpegSide));
}
void TForm1::LinkLabel3LinkClick() {
    apneAdresse(QUrl(Skrivebord::MkvToolNixSide));
}
void TForm1::LinkLabel5Click() {
    apneAdresse(QUrl::fromLocalFile(LabeledEditUt->text()));
}
void TForm1::LinkLabel6Click() {
    apneAdresse(QUrl::fromLocalFile(LabeledEditTemp->text()));
}

} // namespace vmt
