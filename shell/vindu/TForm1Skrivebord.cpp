// How the window meets the desktop and the keyboard: Enter and the tab order
// on the download tab, the start button's state, taking an address again
// after a failed analysis, fitting the window onto today's screens, and the
// platform's folder dialog.
#include "app/Soking.h"
#include "download/Nedlasting.h"
#include "download/Vakt.h"
#include "platform/desktop/Varsel.h"
#include "shell/vindu/Elidert.h"
#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"
#include "shell/vindu/Utf8.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vmt {

using vindu::u;

namespace {

// Enter on the download tab that no control there takes for itself presses
// the start button, when it is enabled.
class EnterStarter : public QObject {
  public:
    EnterStarter(QObject* eier, QPushButton* start) : QObject(eier), m_start(start) {}

  protected:
    bool eventFilter(QObject* objekt, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(objekt, e);
        const auto* tast = static_cast<QKeyEvent*>(e);
        const bool enter = tast->key() == Qt::Key_Return || tast->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers andre = tast->modifiers() & ~Qt::KeypadModifier;
        if (!enter || andre != Qt::NoModifier || !m_start->isEnabled() || !m_start->isVisible())
            return QObject::eventFilter(objekt, e);
        m_start->click();
        return true;
    }

  private:
    QPushButton* m_start;
};

// Enter in the URL field takes the address typed there; with nothing in it,
// or the programme at hand that waits for Start, Enter goes on to the tab,
// where it presses Start.
class EnterHenter : public QObject {
  public:
    EnterHenter(QObject* eier, QLineEdit* felt, std::function<bool()> nyAdresse, std::function<void()> hent)
        : QObject(eier), m_felt(felt), m_nyAdresse(std::move(nyAdresse)), m_hent(std::move(hent)) {}

  protected:
    bool eventFilter(QObject* objekt, QEvent* e) override {
        if (objekt != m_felt || e->type() != QEvent::KeyPress) return QObject::eventFilter(objekt, e);
        const auto* tast = static_cast<QKeyEvent*>(e);
        const bool enter = tast->key() == Qt::Key_Return || tast->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers andre = tast->modifiers() & ~Qt::KeypadModifier;
        if (!enter || andre != Qt::NoModifier || !m_nyAdresse()) return QObject::eventFilter(objekt, e);
        m_hent();
        return true;
    }

  private:
    QLineEdit* m_felt;
    std::function<bool()> m_nyAdresse;
    std::function<void()> m_hent;
};

// Calls its function once, just after the window is first shown, when the
// frame the window manager puts around it is known.
class VedForsteVisning : public QObject {
  public:
    VedForsteVisning(QObject* eier, std::function<void()> gjor) : QObject(eier), m_gjor(std::move(gjor)) {}

  protected:
    bool eventFilter(QObject* objekt, QEvent* e) override {
        if (e->type() == QEvent::Show && objekt == parent()) {
            objekt->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_gjor();
                deleteLater();
            });
        }
        return QObject::eventFilter(objekt, e);
    }

  private:
    std::function<void()> m_gjor;
};

} // namespace

void TForm1::ordneSkrivebord() {
    LabeledEditUrl->setPlaceholderText(
        u("Kopier nettsidens URL i utklippstavlen eller fra den hit fra nettleseren!"));

    // The scroll area around the streams is no stop of its own for the Tab key.
    // The stream list follows the window's width and shortens long lines
    // instead of scrolling sideways.
    if (auto* rulle = RadioGroup1->findChild<QScrollArea*>()) {
        rulle->setFocusPolicy(Qt::NoFocus);
        rulle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    elidertStatuslinje(statusBar());
    // The size text keeps one width, so the bar and Start stay where they are.
    Label1->setFixedWidth(Label1->fontMetrics().horizontalAdvance(StorrelseTekst(qint64(99999.9 * MB))) + 8);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Fremdrift bredest;
    bredest.prosent = 99;
    bredest.bytePerSek = 999.9 * MB;
    bredest.sekIgjen = 99 * 3600 + 59 * 60 + 59;
    LabelHel->setFixedWidth(LabelHel->fontMetrics().horizontalAdvance(HelFremdriftTekst(bredest)) + 8);
    connect(m_radioKnapper, &QButtonGroup::idToggled, this, [this] {
        ordneStromfokus();
        oppdaterStart();
    });
    connect(m_stromListe, &QListWidget::itemSelectionChanged, this, [this] { oppdaterStart(); });
    TabNedlasting->installEventFilter(new EnterStarter(this, Button6));
    LabeledEditUrl->installEventFilter(new EnterHenter(
        this, LabeledEditUrl,
        [this] {
            // The programme at hand with its streams: Enter is Start's.
            const QString tekst = LabeledEditUrl->text().trimmed();
            return !tekst.isEmpty() && (tekst != m_styring->tilstand().url || antallStrommer() == 0);
        },
        [this] { hentSkrevetAdresse(); }));
    installEventFilter(new VedForsteVisning(this, [this] { tilpassSkjerm(); }));

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_utklippEndret = true;
        // Read at once where it can be: two copies within one tick are two copies.
        if (kanLeseUtklipp() && Timer1->isActive()) Timer1Timer();
    });

    // Wayland gives the clipboard only to the window that has the focus.
    utklippOvervakes = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Editable fields keep their own paste: they take the shortcut first.
    auto* lim = new QShortcut(QKeySequence::Paste, this);
    lim->setContext(Qt::WindowShortcut);
    connect(lim, &QShortcut::activated, this, [this] { limInnAdresse(); });
}

void TForm1::hentSkrevetAdresse() {
    if (ErSoketekst(LabeledEditUrl->text())) {
        sokEtter(LabeledEditUrl->text());
        return;
    }
    // Put in line, the field shows the address at hand again.
    kjor([tekst = LabeledEditUrl->text()](Styring& s) { s.inntak().hentAdresse(tekst); });
}

void TForm1::oppdaterStart() {
    // The queue starts each episode's download itself.
    Button6->setEnabled(m_startOnsket && valgtStrom() >= 0 && !m_koKjorer);
}

void TForm1::ordneStromfokus() {
    // Tab goes address, title, the checked stream, Start; the arrow keys move
    // between the streams.
    if (m_langListe) {
        QWidget::setTabOrder(LabeledEditTittel, m_stromListe);
        QWidget::setTabOrder(m_stromListe, Button6);
        return;
    }
    const auto knapper = m_radioKnapper->buttons();
    const bool noenValgt = m_radioKnapper->checkedButton() != nullptr;
    QWidget* forrige = LabeledEditTittel;
    for (QAbstractButton* k : knapper) {
        const bool stopp = k->isChecked() || (!noenValgt && k == knapper.first());
        k->setFocusPolicy(stopp ? Qt::StrongFocus : Qt::ClickFocus);
        QWidget::setTabOrder(forrige, k);
        forrige = k;
    }
    QWidget::setTabOrder(forrige, Button6);
}

void TForm1::tilpassSkjerm() {
    // A position saved on a screen that is gone is moved onto one that is here.
    QScreen* skjerm = QGuiApplication::screenAt(geometry().center());
    const bool synlig = skjerm != nullptr;
    if (!skjerm) skjerm = QGuiApplication::primaryScreen();
    if (!skjerm) return;
    const QRect flate = skjerm->availableGeometry();
    // Sizes here are device-independent; on a small or strongly scaled screen
    // the least size is what fits, frame included (known once shown).
    const QSize rammetillegg = frameGeometry().size() - geometry().size();
    const QSize plass = flate.size() - rammetillegg;
    const QSize minst = FormCanResize(QSize(0, 0));
    setMinimumSize(std::min(minst.width(), plass.width()), std::min(minst.height(), plass.height()));
    resize(std::min(width(), plass.width()), std::min(height(), plass.height()));
    QRect ramme = frameGeometry();
    if (!synlig) ramme.moveCenter(flate.center());
    const int x =
        std::clamp(ramme.x(), flate.left(), std::max(flate.left(), flate.right() - ramme.width() + 1));
    const int y =
        std::clamp(ramme.y(), flate.top(), std::max(flate.top(), flate.bottom() - ramme.height() + 1));
    move(x, y);
}

void TForm1::varsleFerdig(const QString& fil) {
    // A click shows the file in the file manager, or its folder where there is none.
    QPointer<TForm1> vindu(this);
    if (vedVarsel) vedVarsel(QStringLiteral("Nedlasting fullført"), QFileInfo(fil).fileName());
    Skrivebord::varsle(QStringLiteral("Nedlasting fullført"), QFileInfo(fil).fileName(), ProgramId,
                       [vindu, fil] {
                           if (vindu) vindu->visIFilbehandler(fil);
                       });
}

std::unique_ptr<QFileDialog> TForm1::lagMappedialog(QWidget* eier, const QString& tittel,
                                                    const QString& mappe) {
    auto d = std::make_unique<QFileDialog>(eier, tittel, mappe);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly, true);
    // The platform's dialog (the portal's in a sandbox) speaks the desktop's
    // language; title and "Velg" reach it where it takes them.
    d->setOption(QFileDialog::DontUseNativeDialog, false);
    d->setLabelText(QFileDialog::Accept, QStringLiteral("Velg"));
    d->selectFile(mappe);
    return d;
}

} // namespace vmt
