#pragma once
// The one main window: three tabs, the status bar and the activity log. It
// renders what the orchestrator hands it (the view), and hands the
// orchestrator what the user does: addresses, Start, Avbryt and the settings.
// The orchestrator runs on a thread of its own: the window only sends and
// renders, and never waits for it.

#include "app/Bakgrunn.h"
#include "app/Styring.h"
#include "app/Visning.h"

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
class QSpinBox;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace vmt {

class Bibliotekvalg;
class Soking;
class Sokeliste;
class SporvalgBoks;

class TForm1 final : public QMainWindow, public Visning {
    Q_OBJECT
  public:
    static const QString Tittel; // "VMT strimhent " + version + " - " + release date (dd.MM.yyyy)

    // argumenter: the command line after the program name.
    explicit TForm1(const QStringList& argumenter, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- The sink
    void LoggLinje(const QString& tekst, bool visLogg = false) override;
    void pump() override;
    void settOpptatt(bool opptatt) override;
    bool lukkes() const override { return m_lukkes; }

    // --- The view
    void settFase(Fase fase) override;
    void visAdresse(const QString& adresse) override;
    void visProgram(const QString& tittel, const QStringList& strommer, int valgt) override;
    void visFremdrift(const Fremdrift& f);
    void visKoPlass(int episode, int antall) override; // in TForm1Ko.cpp
    void visKoSlutt(const QString& oppsummering, const QString& sisteFil,
                    bool iFilbehandler) override;          // in TForm1Ko.cpp
    bool visEpisodeliste(const Katalog& katalog) override; // in Episodeliste.cpp
    // "Se etter nye episoder": the followed series checked, their new episodes
    // queued from the event loop; refused while a job or a queue runs.
    void seEtterNyeEpisoder(); // in Episodeliste.cpp
    // "Fulgte serier…": the followed series, each of which can be let go.
    void visFulgteSerier(); // in Episodeliste.cpp
    void visFerdigFil(const QString& fil, bool iFilbehandler) override;
    void visMelding(const QString& tekst) override;
    void tilForgrunn() override;
    void avslutt(int kode) override;
    bool avslutningBedt() const override { return m_avsluttKode >= 0; }
    bool harSkjerm() const override;
    void skrivLoggVedSlutt() override { m_skrivLoggVedSlutt = true; }

    // The orchestrator of this window's runs, on its own thread, and the
    // settings model the settings tab edits; the orchestrator gets the
    // settings with every call the window sends it.
    Bakgrunnsstyring& styring() { return *m_styring; }
    Oppsett& oppsett() { return m_oppsett; }
    const Oppsett& oppsett() const { return m_oppsett; }
    bool valg(Valg v) const { return m_oppsett.pa(v); }
    // The orchestrator's state or rest changed.
    void styringEndret();
    // Sends gjor to the orchestrator's thread, with the settings as they stand.
    void kjor(std::function<void(Styring&)> gjor);
    // "Start nedlasting" with the stream and title on show; "Avbryt".
    void startNedlasting();
    void avbrytNedlasting();

    // --- The controls, as the phase and the values set them
    QString url() const;
    // An address for the intake's field: taken as if just copied.
    void settUrl(const QString& url);
    bool urlAktiv() const;
    void settUrlAktiv(bool aktiv);
    QString tittel() const;
    void settTittel(const QString& tittel);
    void settTittelAktiv(bool aktiv);
    void visStrommer(const QStringList& tekster);
    int antallStrommer() const; // the items shown
    // Up to this many streams are radio items; a longer list is a list view
    // with the same texts and the same choice.
    static constexpr int MaksRadioknapper = 50;
    int valgtStrom() const;
    void settValgtStrom(int indeks);
    void settStromvalgAktiv(bool aktiv);
    bool startAktiv() const;
    void visAvbryt(bool synlig);
    void settStartAktiv(bool aktiv);
    void settStorrelseTekst(const QString& tekst);
    void visStorrelseTekst(bool synlig);
    void visFremdrift(bool synlig);
    int fremdriftMax() const;
    void settFremdriftMax(int max);
    void settFremdrift(int posisjon);
    void nedlastingHintAv();
    QString ffmpegSti() const;
    QString mkvpropeditSti() const;
    QString utFelt() const;
    QString tempFelt() const;
    void SettOppsettAktiv(bool aktiv);
    void settUrlTimer(bool pa);
    QStringList argumenter() const { return m_argumenter; }
    QString programMappe() const;
    void visIFilbehandler(const QString& fil);
    void varsleFerdig(const QString& fil);
    // The download list's tab.
    class Nedlastinger* nedlastinger() const {
        return m_nedlastinger;
    }
    // Every notification the window sends (heading, text), as it sends it.
    std::function<void(const QString& overskrift, const QString& tekst)> vedVarsel;
    void settFremdriftHint(const QString& tekst);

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
    // True while a dropped link is taken (now, after the queue, or in line).
    bool tarSlipp() const;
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
    // Enter in the URL field or "Hent": the address typed or pasted there is
    // taken (it waits its turn while something runs); an address that is no
    // programme page is named in the log.
    void hentSkrevetAdresse();
    // Text in the address field that is no address is searched for at the
    // services; the hits show in the search list (TForm1Sok.cpp).
    void sokEtter(const QString& tekst);
    Sokeliste* sokeliste() const { return m_sokeliste; }
    Soking& soking() { return *m_soking; }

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
    // A control of the settings tab changed: the settings are saved shortly,
    // when they differ from what was saved, so that a window-less run started
    // meanwhile (and a crash) sees them.
    void oppsettEndret();
    void fjernGamleFiler(const QString& mappe, const QString& monster);
    QCheckBox* boks(Valg v) const;

    // The desktop and the keyboard (TForm1Skrivebord.cpp).
    void ordneSkrivebord();
    void oppdaterStart();
    void ordneStromfokus();
    void tilpassSkjerm();

    // The search list and its search (TForm1Sok.cpp).
    void byggSok(QWidget* fane);

    // The clipboard where it cannot be watched (TForm1Ko.cpp).
    bool kanLeseUtklipp() const;
    std::optional<QString> utklippTekst() const;

    Oppsett m_oppsett;
    std::optional<Oppsett> m_lagretOppsett; // as last read or saved; none before the file was read
    QTimer* m_lagring = nullptr;            // saves the settings once the changes have settled
    std::unique_ptr<Bakgrunnsstyring> m_styring;
    Fase m_fase = Fase::Ledig;
    bool m_faseOpptatt = false; // the phase holds one busy cursor
    QStringList m_argumenter;
    int m_avsluttKode = -1;
    bool m_nedlagt = false;
    bool m_lukkes = false;
    bool m_signal = false;            // a termination signal is being handled
    bool m_skrivLoggVedSlutt = false; // the log is written at shut-down without Debug too
    int m_opptatt = 0;
    bool m_startOnsket = false;   // Start as the work asks it; shown only with a stream
    bool m_utklippEndret = false; // something was copied since the clipboard was last sent
    bool m_koKjorer = false;      // an episode queue runs
    bool m_koVenter = false;      // "Se etter nye episoder" runs
    bool m_lukkVedRo = false;     // the window closes once the orchestrator has stopped
    bool m_avsluttVedRo = false;  // the program ends once the orchestrator is at rest

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabNedlasting = nullptr;
    QLineEdit* LabeledEditUrl = nullptr;
    QPushButton* ButtonHent = nullptr; // takes the address typed into LabeledEditUrl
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
    // Beside the size text: the whole job's percentage, speed and time left.
    QLabel* LabelHel = nullptr;
    // The "  Nedlastinger  " tab.
    class Nedlastinger* m_nedlastinger = nullptr;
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
    Bibliotekvalg* m_bibliotek = nullptr;  // "Filnavn", the cover in video files, the followed series
    QCheckBox* m_raskNedlasting = nullptr; // edits the settings model's raskNedlasting
    QSpinBox* m_samtidige = nullptr;       // edits the settings model's samtidigeNedlastinger
    QSpinBox* m_bandbredde = nullptr;      // "Maks båndbredde (Mbit/s)"

    Sokeliste* m_sokeliste = nullptr;
    std::unique_ptr<Soking> m_soking;

    QListWidget* ListBox1 = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace vmt
