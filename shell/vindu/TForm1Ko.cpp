// The window while an episode queue runs: the episode counter beside the
// progress bar, "Avbryt" for the whole queue, and addresses copied or dropped
// meanwhile, held until the queue has ended. Also the clipboard where it
// cannot be watched (Wayland): read while the window is active, at once when
// it gains the focus, and on Ctrl+V.
#include "shell/vindu/TForm1.h"

#include "platform/desktop/Varsel.h"
#include "shell/vindu/Ikon.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace vmt {

void TForm1::visKoPlass(int episode, int antall) {
    if (antall > 0) {
        if (!m_koKjorer) {
            m_koKjorer = true;
            // What the user had copied before the queue began is not news.
            m_koFra = m_styring->sisteUrl();
            m_utklippVedKo = StottetAdresse(utklippTekst().value_or(QString()));
        }
        LabelKo->setText(QStringLiteral("Episode %1 av %2").arg(episode).arg(antall));
        LabelKo->setVisible(true);
    } else {
        m_koKjorer = false;
        LabelKo->setVisible(false);
        LabelKo->clear();
    }
    visAvbryt(m_styring->jobbKjorer());
    settUrlTimerTilstand();
    oppdaterStart();
}

void TForm1::visKoSlutt(const QString& oppsummering, const QString& sisteFil, bool iFilbehandler) {
    // The queue's last word in the status bar, not its last failure.
    statusBar()->showMessage(oppsummering);
    if (iFilbehandler && !sisteFil.isEmpty()) visIFilbehandler(sisteFil);
    // A click shows the last file made, or the output folder when none was.
    const QString vis = sisteFil.isEmpty() ? oppsett().ut : sisteFil;
    QPointer<TForm1> vindu(this);
    if (vedVarsel) vedVarsel(QStringLiteral("Køen er ferdig"), oppsummering);
    Skrivebord::varsle(QStringLiteral("Køen er ferdig"), oppsummering, ProgramId, [vindu, vis] {
        if (vindu) vindu->visIFilbehandler(vis);
    });
}

void TForm1::settUrlTimerTilstand() {
    // While a queue runs the timer keeps reading the clipboard, to hold what
    // is copied; the address is taken only when the queue has ended.
    // While an analysis or job runs it reads as well: a new copy waits its
    // turn in the download list.
    const bool pa = !m_nedlagt && (m_urlTimerPa || m_koKjorer || m_fase != Fase::Ledig);
    if (pa && !Timer1->isActive())
        Timer1->start();
    else if (!pa)
        Timer1->stop();
}

bool TForm1::kanLeseUtklipp() const {
    return utklippOvervakes || isActiveWindow();
}

std::optional<QString> TForm1::utklippTekst() const {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
        return data->text();
    return std::nullopt;
}

void TForm1::holdAdresse(const QString& tekst, bool bevisst) {
    const QString adresse = StottetAdresse(tekst);
    if (adresse.isEmpty() || adresse == m_holdtAdresse) return;
    // The address the queue came from, still on the clipboard, is not held;
    // one dropped or pasted on purpose is.
    if (!bevisst && (adresse == m_utklippVedKo || adresse == m_koFra)) return;
    m_holdtAdresse = adresse;
    LoggLinje(QStringLiteral("Køen kjører; adressen tas når den er ferdig: ") + adresse);
}

bool TForm1::taHoldtAdresse() {
    if (m_holdtAdresse.isEmpty() || avslutningBedt()) return false;
    QString url = m_holdtAdresse;
    m_holdtAdresse.clear();
    // Taken as new, also when the queue's last episode left it in the field.
    if (url == m_styring->url()) m_styring->glemAdresse();
    if (m_styring->GyldigUrl(url)) m_styring->settAdresse(url, Kilde::Utklipp);
    return true;
}

void TForm1::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // What was copied elsewhere can be read once the window has the focus.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !utklippOvervakes)
        QTimer::singleShot(0, this, [this] {
            if (Timer1->isActive()) Timer1Timer();
        });
}

void TForm1::limInnAdresse() {
    const QString tekst = utklippTekst().value_or(QString());
    if (StottetAdresse(tekst).isEmpty()) {
        LoggLinje(QStringLiteral("Utklippstavlen har ingen adresse programmet kan ta."));
        return;
    }
    if (m_koKjorer) {
        holdAdresse(tekst, true);
        return;
    }
    m_utklippEndret = true; // as if copied just now
    if (Timer1->isActive()) Timer1Timer();
}

} // namespace vmt
