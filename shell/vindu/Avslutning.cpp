// How the window ends when no one closes it: on a termination signal.

#include "platform/desktop/Skrivebord.h"
#include "shell/vindu/TForm1.h"

namespace vmt {

bool TForm1::harSkjerm() const {
    return skjerm ? skjerm() : Skrivebord::harSkjerm();
}

bool TForm1::kanSporres() const {
    return harSkjerm() && !m_signal && m_argumenter.value(0).isEmpty();
}

void TForm1::avsluttVedSignal(const QString& navn) {
    if (m_signal) return;
    m_signal = true;
    m_skrivLoggVedSlutt = true;
    // First, before anything lets events run: every event loop (a dialog's
    // too) ends, and none starts again.
    avslutt(1);
    LoggLinje(QStringLiteral("Feil! Avbrutt av signalet ") + navn + QStringLiteral(", avslutter."));
    // Stops a running job (the download stays, named in the log), saves the
    // settings and the log. Inside a close already under way (a question
    // open), that close goes on instead.
    if (!m_lukkes) close();
}

} // namespace vmt
