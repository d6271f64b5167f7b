// The window while an episode queue runs: the episode counter beside the
// progress bar and "Avbryt" for the whole queue (what is copied or dropped
// meanwhile waits its turn in the download list). Also the clipboard where it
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
        m_koKjorer = true;
        LabelKo->setText(QStringLiteral("Episode %1 av %2").arg(episode).arg(antall));
        LabelKo->setVisible(true);
    } else {
        m_koKjorer = false;
        LabelKo->setVisible(false);
        LabelKo->clear();
    }
    visAvbryt(m_fase == Fase::LasterNed);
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

bool TForm1::kanLeseUtklipp() const {
    return utklippOvervakes || isActiveWindow();
}

std::optional<QString> TForm1::utklippTekst() const {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
        return data->text();
    return std::nullopt;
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
    m_utklippEndret = true; // as if copied just now
    if (Timer1->isActive()) Timer1Timer();
}

} // namespace vmt
