#pragma once
// The one main window: three tabs, the status bar, the program state and the
// activity log. It implements the window interface the analysis and the
// download work on.

#include "shell/UrlInntak.h"
#include "shell/Vindu.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace vmt {

class SporvalgBoks;

class TForm1 final : public QMainWindow, public Vindu {
    Q_OBJECT
  public:
    static const QString Tittel; // "VMT strimhent 2.1.34 - 05.01.2024"

    // argumenter: the command line after the program name.
    explicit TForm1(const QStringList& argumenter, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Vindu
    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override;
    void settOpptatt(bool opptatt) override;
    bool valg(Valg v) const override;
    Tilstand& tilstand() override { return m_tilstand; }
    QString url() const override;
    void settUrl(const QString& url) override;
    bool urlAktiv() const override;
    void settUrlAktiv(bool aktiv) override;
    QString tittel() const override;
    void settTittel(const QString& tittel) override;
    void settTittelAktiv(bool aktiv) override;
    void visStrommer(const QStringList& tekster) override;
    int antallStrommer() const; // the items shown
    // Up to this many streams are radio items; a longer list is a list view
    // with the same texts and the same choice.
    static constexpr int MaksRadioknapper = 50;
    int valgtStrom() const override;
    void settValgtStrom(int indeks) override;
    void settStromvalgAktiv(bool aktiv) override;
    bool startAktiv() const override;
    void visAvbryt(bool synlig) override;
    void settStartAktiv(bool aktiv) override;
    void settStorrelseTekst(const QString& tekst) override;
    void visStorrelseTekst(bool synlig) override;
    void visFremdrift(bool synlig) override;
    int fremdriftMax() const override;
    void settFremdriftMax(int max) override;
    void settFremdrift(int posisjon) override;
    void tilForgrunn() override;
    void nedlastingHintAv() override;
    QString ffmpegSti() const override;
    QString mkvpropeditSti() const override;
    QString utFelt() const override;
    QString tempFelt() const override;
    void SettOppsettAktiv(bool aktiv) override;
    void settUrlTimer(bool pa) override;
    void settFremdriftTimer(bool pa) override;
    void settSlippmal(bool pa) override;
    QStringList argumenter() const override { return m_argumenter; }
    QString programMappe() const override;
    void visMelding(const QString& tekst) override;
    void avslutt(int kode) override;
    bool visEpisodeliste(const Katalog& katalog) override; // in Episodeliste.cpp
    void visIFilbehandler(const QString& fil) override;
    void varsleFerdig(const QString& fil) override;
    bool lukkes() const override { return m_lukkes; }
    void settFremdriftHint(const QString& tekst) override;
    void visKoPlass(int episode, int antall) override; // in TForm1Ko.cpp
    bool avslutningBedt() const override { return m_avsluttKode >= 0; }
    bool harSkjerm() const override;
    void skrivLoggVedSlutt() override { m_skrivLoggVedSlutt = true; }

    // A termination signal (SIGTERM, SIGINT, SIGHUP): handled like closing
    // the window during a job, but nobody is asked; the log is always
    // written, and the exit status is 1 whatever the job does after.
    void avsluttVedSignal(const QString& navn);

    // Saves the log to TempDir; with a sender (a user's double click) the file
    // is then opened in the desktop's viewer.
    void ListBox1DblClick(QObject* sender);
    // Raises a proposed size below 780 x 408 to the limit.
    static QSize FormCanResize(const QSize& foreslatt);

    // Seams for the modal dialogs, so tests never block on them.
    std::function<QString(const QString& tittel, const QString& filter, const QString& mappe,
                          const QString& filnavn)>
        velgFil;
    std::function<QString(const QString& tittel, const QString& mappe)> velgMappe;
    // The folder dialog velgMappe shows: the platform's own, with the given title and "Velg".
    static std::unique_ptr<QFileDialog> lagMappedialog(QWidget* eier, const QString& tittel,
                                                       const QString& mappe);
    // Seam for the desktop: opening a web page, a folder or a file.
    std::function<void(const QUrl&)> apneAdresse;
    // What apneAdresse asks of the desktop; false when nothing could open it.
    std::function<bool(const QUrl&)> skrivebordApne;

    // The handlers of the "  Oppsett  " tab.
    QString VelgProgram(const QString& navn, const QString& navaerende);
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button7Click();
    void LinkLabel2LinkClick();
    void LinkLabel3LinkClick();
    void LinkLabel5Click();
    void LinkLabel6Click();

    void Timer1Timer();
    void DropURLTarget1Drop(const QString& adresse);
    // The address of a dragged link: the first URL, else the first line of text.
    static QString adresseFraSlipp(const QMimeData* data);

    // Exit status asked for by avslutt(), -1 when none.
    int avsluttKode() const { return m_avsluttKode; }

    // Asked before the window closes while a job runs; true = close. Tests
    // replace it. Nobody is asked where no one can answer (see kanSporres).
    std::function<bool()> bekreftLukkingUnderJobb;
    // Whether someone sees the window; the platform decides, tests pretend.
    std::function<bool()> skjerm;
    // True where a question can be answered: a display, no termination
    // signal, and no address from the command line (a scripted run).
    bool kanSporres() const;

    // False where the clipboard cannot be watched while the window lacks the
    // focus (Wayland): it is then read only while the window is active, and
    // once each time the window gains the focus. Tests set it.
    bool utklippOvervakes = true;
    // Ctrl+V on the window outside editable fields: the clipboard's address
    // goes to the intake as if it had just been copied.
    void limInnAdresse();

  protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

  private:
    void byggNedlastingFane(QWidget* fane);
    void byggOppsettFane(QWidget* fane);
    void FormCreate();
    void FormDestroy();
    void lesOppsettInnIVinduet();
    void lagreOppsettFraVinduet();
    void fjernGamleFiler(const QString& monster);
    QCheckBox* boks(Valg v) const;

    // The desktop and the keyboard (TForm1Skrivebord.cpp).
    void ordneSkrivebord();
    void analyseEndret(const QString& adresse);
    void oppdaterStart();
    void ordneStromfokus();
    void tilpassSkjerm();
    bool taSammeAdresseIgjen(const QString& adresse);

    // Addresses that come while a queue runs (TForm1Ko.cpp).
    void settUrlTimerTilstand();
    bool kanLeseUtklipp() const;
    std::optional<QString> utklippTekst() const;
    void holdAdresse(const QString& tekst, bool bevisst);
    bool taHoldtAdresse();

    Tilstand m_tilstand;
    QStringList m_argumenter;
    UrlTimerTilstand m_urlTimer;
    int m_avsluttKode = -1;
    bool m_slippAktiv = false;
    bool m_nedlagt = false;
    bool m_lukkes = false;
    bool m_signal = false;            // a termination signal is being handled
    bool m_skrivLoggVedSlutt = false; // the log is written at shut-down without Debug too
    int m_opptatt = 0;
    bool m_startOnsket = false;   // Start as the work asks it; shown only with a stream
    bool m_analyseFeilet = false; // the last analysis ended with nothing to take
    bool m_jobbStartet = false;   // a download ran inside the analysis now ending
    bool m_utklippEndret = false; // something was copied since the last analysis ended
    bool m_urlTimerPa = false;    // the URL timer as the work asks it
    bool m_koKjorer = false;      // an episode queue runs
    bool m_koVenter = false;      // a queue is chosen and starts at the event loop's next turn
    QString m_koFra;              // the address the running (or last) queue came from
    QString m_utklippVedKo;       // the clipboard's address when the queue started
    QString m_holdtAdresse;       // copied or dropped while the queue ran; taken after it

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabNedlasting = nullptr;
    QLineEdit* LabeledEditUrl = nullptr;
    QLineEdit* LabeledEditTittel = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QVBoxLayout* m_radioLayout = nullptr;
    QButtonGroup* m_radioKnapper = nullptr;
    QWidget* m_radioRulle = nullptr;     // the scroll area around the radio items
    QListWidget* m_stromListe = nullptr; // the streams of a long list, one row each
    bool m_langListe = false;            // the streams shown are in m_stromListe
    QPushButton* Button6 = nullptr;
    QPushButton* ButtonAvbryt = nullptr;
    QLabel* LabelKo = nullptr; // "Episode 3 av 12" while a queue runs
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    QLineEdit* LabeledEditFfmpeg = nullptr;
    QLineEdit* LabeledMkvpropedit = nullptr;
    QLineEdit* LabeledEditUt = nullptr;
    QLineEdit* LabeledEditTemp = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button7 = nullptr;
    QLabel* LinkLabel2 = nullptr;
    QLabel* LinkLabel3 = nullptr;
    QLabel* LinkLabel5 = nullptr;
    QLabel* LinkLabel6 = nullptr;
    QCheckBox* m_bokser[AntallValg] = {};
    SporvalgBoks* m_sporvalg = nullptr;
    QCheckBox* m_raskNedlasting = nullptr; // edits m_tilstand.raskNedlasting

    QListWidget* ListBox1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

} // namespace vmt
