#include "shell/vindu/TForm1.h"

#include "app/Soking.h"
#include "download/Segmenthenting.h"
#include "download/Vakt.h"
#include "platform/NavneLaas.h"
#include "platform/desktop/Skrivebord.h"
#include "settings/Innstillinger.h"
#include "shell/vindu/Bibliotekvalg.h"
#include "shell/vindu/Elidert.h"
#include "shell/vindu/Ikon.h"
#include "shell/vindu/Nedlastinger.h"
#include "shell/vindu/SporvalgBoks.h"
#include "shell/vindu/Utf8.h"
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
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace vmt {

using vindu::u;

const QString TForm1::Tittel = QStringLiteral("VMT strimhent " VMT_VERSJON " - " VMT_DATO);

namespace {

constexpr int MinBredde = 780;
constexpr int MinHoyde = 408;

} // namespace

TForm1::TForm1(const QStringList& argumenter, QWidget* parent)
    : QMainWindow(parent), m_argumenter(argumenter) {
    // Nothing waits on the window's thread; the work runs on the orchestrator's.
    MerkVindustraad();
    m_styring =
        std::make_unique<Bakgrunnsstyring>(*this, argumenter, QCoreApplication::applicationDirPath(), true);
    m_styring->vedTilstand = [this] { styringEndret(); };
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VMT strimhent - 2.0 - 05.08.2015"));
    setWindowIcon(programIkon());
    setMinimumSize(MinBredde, MinHoyde);
    bekreftLukkingUnderJobb = [this] {
        return QMessageBox::question(this, Tittel,
                                     u("En nedlasting pågår. Vil du avbryte den og avslutte? Det som er "
                                       "lastet ned, blir liggende i temp-katalogen.")) == QMessageBox::Yes;
    };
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

    // Every address taken, with its state, after the log so its place stays.
    m_nedlastinger = new Nedlastinger(m_styring->liste());
    m_nedlastinger->setObjectName(QStringLiteral("TabNedlastinger"));
    PageControl1->addTab(m_nedlastinger, QStringLiteral("  Nedlastinger  "));
    m_nedlastinger->avbryt = [this] { avbrytNedlasting(); };
    // Taken now, the analysis brings the programme to the front; put in line, the list stays.
    m_nedlastinger->provIgjen = [this](int id) { kjor([id](Styring& s) { s.inntak().provIgjen(id); }); };
    m_nedlastinger->visFil = [this](const QString& fil) { visIFilbehandler(fil); };
    m_nedlastinger->apneMappe = [this](const QString& mappe) {
        if (apneAdresse) apneAdresse(QUrl::fromLocalFile(mappe));
    };
    m_nedlastinger->fjern = [this](int id) { kjor([id](Styring& s) { s.fjernRad(id); }); };
    m_styring->liste().vedEndring = [this](int) { m_nedlastinger->oppdater(); };

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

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
        const auto d = lagMappedialog(this, tittel, mappe);
        return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().first()
                                                                               : QString();
    };
    // A desktop without a handler for the address says nothing itself; the
    // failure may come after the helper program has ended.
    const auto kunneIkkeApne = [this](const QUrl& adresse) {
        LoggLinje(QStringLiteral("Feil! Fant ikke noe program som kan åpne ") +
                  adresse.toDisplayString(QUrl::PreferLocalFile));
    };
    skrivebordApne = [this, kunneIkkeApne](const QUrl& adresse) {
        return Skrivebord::apne(adresse, this, [kunneIkkeApne, adresse] { kunneIkkeApne(adresse); });
    };
    apneAdresse = [this, kunneIkkeApne](const QUrl& adresse) {
        if (!skrivebordApne(adresse)) kunneIkkeApne(adresse);
    };

    ordneSkrivebord();
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

// --- Start-up and shut-down

void TForm1::FormCreate() {
    setWindowTitle(Tittel);
    LoggLinje(Tittel, false);

    LabeledEditUt->setText(QDir::toNativeSeparators(Skrivebord::videoMappe()));
    // A folder of its own in the system's temporary folder: what the program
    // leaves there is easy to find and to remove.
    QString avvist;
    LabeledEditTemp->setText(StandardTempmappe(&avvist));
    if (!avvist.isEmpty())
        LoggLinje(QStringLiteral("Info: Bruker ikke den midlertidige mappen ") + avvist +
                  QStringLiteral("; bruker ") + LabeledEditTemp->text());
    LabeledEditFfmpeg->setText(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    LabeledMkvpropedit->setText(QStandardPaths::findExecutable(QStringLiteral("mkvpropedit")));

    setAcceptDrops(true);
    PageControl1->setCurrentIndex(0);

    lesOppsettInnIVinduet();
    kjor([historikk = Nedlastingsliste::historikkfil()](Styring& s) {
        s.historikk = historikk;
        QString tilSide;
        if (!s.liste().les(historikk, &tilSide))
            s.visning().LoggLinje(
                QStringLiteral("Info: Greide ikke å lese nedlastingslisten ") + historikk +
                (tilSide.isEmpty() ? QString() : QStringLiteral("; den er lagt til side som ") + tilSide));
    });

    // Older versions wrote into the system's temporary folder itself.
    QStringList mapper{oppsett().temp};
    if (QDir::cleanPath(oppsett().temp) == QDir::cleanPath(StandardTempmappe())) mapper << QDir::tempPath();
    for (const QString& mappe : mapper) {
        fjernGamleFiler(mappe, QStringLiteral("Temp-VmtStr-*"));
        fjernGamleFiler(mappe, QStringLiteral("Logg-20*-*-*-*-*.txt"));
        FjernGamleSegmentmapper(mappe);
    }

    if (LabeledEditFfmpeg->text().isEmpty() && LabeledMkvpropedit->text().isEmpty()) {
        LoggLinje(QStringLiteral("Alle hjelpeprogrammer mangler i oppsettet - sjekk Oppsett fanen!"), true);
    } else {
        if (!QFileInfo(LabeledEditFfmpeg->text()).isFile())
            LoggLinje(QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"), true);
        if (!QFileInfo(LabeledMkvpropedit->text()).isFile())
            LoggLinje(QStringLiteral("Feil! Sti til mkvpropedit.exe ikke korrekt!"), true);
    }

    settUrlTimer(true);

    QDir().mkpath(LabeledEditUt->text());
    QDir().mkpath(LabeledEditTemp->text());
    // A run for one address from the command line does only that.
    if (oppsett().nyeEpisoderVedOppstart && m_argumenter.value(0).isEmpty()) seEtterNyeEpisoder();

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
    // The settings first, so that a failure to save them reaches the log.
    lagreOppsettFraVinduet();
    if (valg(Valg::Debug) || m_skrivLoggVedSlutt) ListBox1DblClick(nullptr);
    setAcceptDrops(false);
    // A job stopped by the close does not come back to give the cursor back.
    while (m_opptatt > 0)
        settOpptatt(false);
}

void TForm1::visAvbryt(bool synlig) {
    // A running queue keeps its "Avbryt" between the episodes' jobs.
    const bool vis = synlig || m_koKjorer;
    ButtonAvbryt->setVisible(vis);
    ButtonAvbryt->setEnabled(vis);
    ButtonAvbryt->setToolTip(
        m_koKjorer ? u("Stopper køen. Lagrede episoder blir liggende, og det som er lastet ned av denne "
                       "episoden, blir liggende i temp-katalogen.")
                   : u("Stopper nedlastingen. Det som er lastet ned, blir liggende i temp-katalogen."));
}

void TForm1::closeEvent(QCloseEvent* e) {
    // The user is asked before a running job is stopped; a signal, a window
    // no one can see or a scripted run closes at once. A signal that comes
    // while the question is open closes as well.
    if (m_styring->tilstand().jobbKjorer && !m_lukkes && kanSporres() && bekreftLukkingUnderJobb &&
        !bekreftLukkingUnderJobb() && !m_signal) {
        e->ignore();
        return;
    }
    // A running download or fetch is stopped first; what it leaves unfinished
    // is removed, then the window shuts down as usual, once the work has
    // told its last lines (they belong in the log that is saved).
    m_lukkes = true;
    m_styring->stopp();
    Timer1->stop();
    if (!m_styring->iRo()) {
        m_lukkVedRo = true;
        setEnabled(false);
        e->ignore();
        return;
    }
    FormDestroy();
    QMainWindow::closeEvent(e);
}

void TForm1::lesOppsettInnIVinduet() {
    // The model holds what the fields and boxes show; the file's values replace it.
    Oppsett standard = m_oppsett;
    standard.x = x();
    standard.y = y();
    standard.b = width();
    standard.h = height();

    const QString gammel = gammelInnstillingsfil(QCoreApplication::applicationFilePath());
    Oppsett o = LesOppsett(gammel, innstillingsfil(), standard);
    o.temp = BruktTempmappe(o.temp);
    LabeledEditFfmpeg->setText(o.ffmpeg);
    LabeledMkvpropedit->setText(o.mkvpropedit);
    LabeledEditUt->setText(o.ut);
    LabeledEditTemp->setText(o.temp);
    for (int i = 0; i < AntallValg; ++i)
        m_bokser[i]->setChecked(o.valg[i]);
    m_oppsett = o;
    m_lagretOppsett = o;
    m_sporvalg->vis();
    m_bibliotek->vis();
    m_raskNedlasting->setChecked(o.raskNedlasting);
    m_samtidige->setValue(o.samtidigeNedlastinger);
    m_bandbredde->setValue(o.maksBandbredde);
    move(o.x, o.y);
    const QSize storrelse = FormCanResize(QSize(o.b, o.h));
    resize(storrelse);
    tilpassSkjerm();

    if (QFileInfo::exists(gammel) && QFile::remove(gammel) && valg(Valg::Debug))
        LoggLinje(QStringLiteral("Sletter gammel .ini fil: ") + gammel);
}

void TForm1::lagreOppsettFraVinduet() {
    Oppsett o = m_oppsett;
    o.x = x();
    o.y = y();
    o.b = width();
    o.h = height();
    m_lagretOppsett = m_oppsett;
    if (!LagreOppsett(innstillingsfil(), o)) {
        const QString feil = QStringLiteral("Feil! Greide ikke å lagre oppsettet til ") + innstillingsfil();
        LoggLinje(feil);
        std::fprintf(stderr, "%s\n", feil.toLocal8Bit().constData());
    }
}

void TForm1::oppsettEndret() {
    if (!m_lagring) {
        m_lagring = new QTimer(this);
        m_lagring->setSingleShot(true);
        m_lagring->setInterval(300);
        connect(m_lagring, &QTimer::timeout, this, [this] {
            if (m_lagretOppsett && !m_nedlagt && !(*m_lagretOppsett == m_oppsett)) lagreOppsettFraVinduet();
        });
    }
    m_lagring->start();
}

void TForm1::fjernGamleFiler(const QString& i, const QString& monster) {
    const QDateTime grense = QDateTime::currentDateTime().addMSecs(-qint64(14) * 24 * 3600 * 1000);
    QDir mappe(i);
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
}

void TForm1::ListBox1DblClick(QObject* sender) {
    const QString fil = oppsett().temp + QDir::separator() + QStringLiteral("Logg-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) +
                        QStringLiteral(".txt");
    QFile f(fil);
    bool lagret = false;
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        for (int i = 0; i < ListBox1->count(); ++i) {
            f.write(ListBox1->item(i)->text().toLocal8Bit());
            f.write("\r\n");
        }
        lagret = f.error() == QFileDevice::NoError;
        f.close();
        lagret = lagret && f.error() == QFileDevice::NoError;
    }
    if (!lagret) {
        // At shut-down nothing is left to read it; the settings are saved regardless.
        if (sender) LoggLinje(QStringLiteral("Feil! Greide ikke å lagre loggen til ") + fil, true);
        return;
    }
    if (sender) {
        LoggLinje(QStringLiteral("Loggen er lagret i ") + fil);
        apneAdresse(QUrl::fromLocalFile(fil));
    }
    ListBox1->setToolTip(QString());
}

// --- Event pump, cursor, options

void TForm1::pump() {
    // The window's thread runs its own event loop and never waits inside it.
}

void TForm1::styringEndret() {
    if (m_nedlastinger) m_nedlastinger->oppdaterKnapper();
    if (!m_styring->iRo()) return;
    // What waited for the work to end: the close, then the program's end.
    if (std::exchange(m_lukkVedRo, false)) close();
    if (std::exchange(m_avsluttVedRo, false)) QCoreApplication::exit(m_avsluttKode);
}

void TForm1::kjor(std::function<void(Styring&)> gjor) {
    m_styring->settHarSkjerm(harSkjerm());
    m_styring->send(m_oppsett, std::move(gjor));
}

void TForm1::startNedlasting() {
    kjor(
        [valgt = valgtStrom(), tittel = tittel()](Styring& s) { s.jobber().startNedlasting(valgt, tittel); });
}

void TForm1::avbrytNedlasting() {
    kjor([](Styring& s) { s.jobber().AvbrytNedlasting(); });
}

void TForm1::settOpptatt(bool opptatt) {
    // Nested callers each set and clear the busy cursor; keep one override.
    if (opptatt && m_opptatt++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!opptatt && m_opptatt > 0 && --m_opptatt == 0) QApplication::restoreOverrideCursor();
}

// --- Fields

QString TForm1::url() const {
    return LabeledEditUrl->text();
}

void TForm1::settUrl(const QString& url) {
    kjor([url](Styring& s) { s.settAdresse(url, Kilde::Utklipp); });
}

void TForm1::visAdresse(const QString& adresse) {
    if (adresse != LabeledEditUrl->text()) LabeledEditUrl->setText(adresse);
}

void TForm1::visProgram(const QString& tittel, const QStringList& strommer, int valgt) {
    settTittel(tittel);
    visStrommer(strommer);
    if (!strommer.isEmpty()) {
        settStromvalgAktiv(true);
        settValgtStrom(valgt);
    }
}

void TForm1::visFremdrift(const Fremdrift& f) {
    // The whole job on one bar once its share is known; the step's own
    // values (MB of the step's file) until then.
    // The texts first: whoever follows the bar's value finds them matching it.
    const bool hel = f.prosent >= 0;
    Label1->setText(f.tekst);
    Label1->setVisible(f.tekstSynlig);
    LabelHel->setText(HelFremdriftTekst(f));
    LabelHel->setVisible(hel && (f.synlig || f.tekstSynlig));
    ProgressBar1->setTextVisible(hel);
    ProgressBar1->setFormat(QStringLiteral("%p %"));
    ProgressBar1->setToolTip(f.hint);
    ProgressBar1->setMaximum(hel ? 100 : f.maks);
    settFremdrift(hel ? f.prosent : f.posisjon);
    ProgressBar1->setVisible(f.synlig);
}

void TForm1::settFase(Fase fase) {
    const Fase forrige = m_fase;
    m_fase = fase;
    if (m_nedlastinger) m_nedlastinger->oppdaterKnapper();
    const bool ledig = fase == Fase::Ledig;
    const bool jobb = fase == Fase::LasterNed;
    if (!ledig != m_faseOpptatt) {
        m_faseOpptatt = !ledig;
        settOpptatt(m_faseOpptatt);
    }
    // The URL timer reads on while something runs (a copy waits its turn);
    // one stopped meanwhile runs again once the work is done.
    if (ledig) settUrlTimer(true);
    settStartAktiv(ledig);
    if (!ledig) settStromvalgAktiv(false);
    if (jobb) {
        visAvbryt(true);
        SettOppsettAktiv(false);
        // The URL field stays open: an address taken there waits its turn.
        settTittelAktiv(false);
    } else if (forrige == Fase::LasterNed) {
        visAvbryt(false);
        settTittelAktiv(true);
        settStromvalgAktiv(true);
        SettOppsettAktiv(true);
        settUrlAktiv(true);
        nedlastingHintAv();
    }
    if (ledig && antallStrommer() > 0) settStromvalgAktiv(true);
}

void TForm1::visFerdigFil(const QString& fil, bool iFilbehandler) {
    if (iFilbehandler) visIFilbehandler(fil);
    varsleFerdig(fil);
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
    m_stromListe->clear();
    m_langListe = tekster.size() > MaksRadioknapper;
    m_radioRulle->setVisible(!m_langListe);
    m_stromListe->setVisible(m_langListe);
    if (m_langListe) {
        for (const QString& tekst : tekster) {
            auto* rad = new QListWidgetItem(tekst);
            rad->setToolTip(tekst);
            m_stromListe->addItem(rad);
        }
    } else {
        // The buttons are laid out once, not once per button.
        RadioGroup1->setUpdatesEnabled(false);
        for (int indeks = 0; indeks < tekster.size(); ++indeks) {
            auto* knapp = new ElidertRadioKnapp(tekster[indeks]);
            m_radioKnapper->addButton(knapp, indeks);
            m_radioLayout->insertWidget(indeks, knapp);
        }
        RadioGroup1->setUpdatesEnabled(true);
    }
    ordneStromfokus();
    oppdaterStart();
}

int TForm1::antallStrommer() const {
    return m_langListe ? m_stromListe->count() : int(m_radioKnapper->buttons().size());
}

int TForm1::valgtStrom() const {
    if (m_langListe) {
        const QListWidgetItem* rad = m_stromListe->currentItem();
        return rad && rad->isSelected() ? m_stromListe->currentRow() : -1;
    }
    return m_radioKnapper->checkedId();
}

void TForm1::settValgtStrom(int indeks) {
    if (m_langListe) {
        if (QListWidgetItem* rad = m_stromListe->item(indeks)) {
            m_stromListe->setCurrentItem(rad, QItemSelectionModel::ClearAndSelect);
            m_stromListe->scrollToItem(rad, QAbstractItemView::PositionAtCenter);
            m_stromListe->setFocus();
        }
    } else if (QAbstractButton* k = m_radioKnapper->button(indeks)) {
        k->setChecked(true);
        k->setFocus(); // after an analysis the keyboard starts at the pre-selected stream
    }
    oppdaterStart();
}

void TForm1::settStromvalgAktiv(bool aktiv) {
    RadioGroup1->setEnabled(aktiv);
}
bool TForm1::startAktiv() const {
    return Button6->isEnabled();
}
void TForm1::settStartAktiv(bool aktiv) {
    m_startOnsket = aktiv;
    oppdaterStart();
}
void TForm1::settStorrelseTekst(const QString& tekst) {
    Label1->setText(tekst);
}
void TForm1::visStorrelseTekst(bool synlig) {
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
                   Valg::ReplayGain, Valg::DebugFiler, Valg::OverskrivFiler})
        boks(v)->setEnabled(aktiv);
    m_sporvalg->setEnabled(aktiv);
    m_bibliotek->setEnabled(aktiv);
    m_raskNedlasting->setEnabled(aktiv);
    m_samtidige->setEnabled(aktiv);
    m_bandbredde->setEnabled(aktiv);
    const Qt::CursorShape peker = aktiv ? Qt::ArrowCursor : Qt::BusyCursor;
    LinkLabel5->setCursor(peker);
    LinkLabel6->setCursor(peker);
}

// --- Timers and drops

void TForm1::settUrlTimer(bool pa) {
    if (pa && !m_nedlagt)
        Timer1->start();
    else
        Timer1->stop();
}

void TForm1::Timer1Timer() {
    // Unreadable now (see utklippOvervakes) the clipboard counts as empty:
    // only a waiting command-line address has anything to do.
    if (m_nedlagt) return;
    const bool lesbar = kanLeseUtklipp();
    const std::optional<QString> tekst = lesbar ? utklippTekst() : std::nullopt;
    const bool nyKopi = lesbar && tekst && std::exchange(m_utklippEndret, false);
    // Read every tick: an address another copy of the program holds is taken
    // once that copy lets it go. The intake takes a text once by itself, at
    // once when it is free, as a row that waits its turn while something runs.
    kjor([tekst, nyKopi](Styring& s) { s.inntak().taUtklipp(tekst, nyKopi); });
}

void TForm1::DropURLTarget1Drop(const QString& adresse) {
    kjor([adresse](Styring& s) { s.inntak().taSlipp(adresse); });
}

bool TForm1::tarSlipp() const {
    // While something runs a dropped link waits its turn in the download list.
    return !m_nedlagt;
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    if (tarSlipp() && (e->mimeData()->hasUrls() || e->mimeData()->hasText())) e->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* e) {
    if (tarSlipp()) e->acceptProposedAction();
}

QString TForm1::adresseFraSlipp(const QMimeData* data) {
    if (data->hasUrls() && !data->urls().isEmpty()) return data->urls().first().toString();
    if (data->hasText()) return data->text().section(QLatin1Char('\n'), 0, 0).trimmed();
    return {};
}

void TForm1::dropEvent(QDropEvent* e) {
    if (!tarSlipp()) return;
    const QString adresse = adresseFraSlipp(e->mimeData());
    e->acceptProposedAction();
    if (!adresse.isEmpty()) DropURLTarget1Drop(adresse);
}

// --- Application

QString TForm1::programMappe() const {
    return QCoreApplication::applicationDirPath();
}

void TForm1::visMelding(const QString& tekst) {
    if (!harSkjerm() || m_signal) return;
    QMessageBox::critical(this, Tittel, tekst);
}

void TForm1::avslutt(int kode) {
    // After a termination signal the program ends with 1, also when a job
    // reaches its end meanwhile.
    if (m_signal) kode = 1;
    m_avsluttKode = kode;
    m_styring->merkAvslutning(kode);
    // The work at hand ends first: its last lines go to the log, its files
    // are put in order.
    if (m_styring->iRo())
        QCoreApplication::exit(kode);
    else
        m_avsluttVedRo = true;
}

void TForm1::visIFilbehandler(const QString& fil) {
    Skrivebord::visFilIFilbehandler(fil, apneAdresse);
}

} // namespace vmt
