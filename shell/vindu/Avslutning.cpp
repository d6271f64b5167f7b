// How the window ends when no one closes it: on a termination signal.

#include "platform/desktop/Skrivebord.h"
#include "shell/vindu/TForm1.h"

namespace vmt {

bool TForm1::harSkjerm() const {
    return Skrivebord::harSkjerm();
}

void TForm1::avsluttVedSignal(const QString& navn) {
    if (m_lukkes) return;
    LoggLinje(QStringLiteral("Feil! Avbrutt av signalet ") + navn + QStringLiteral(", avslutter."));
    m_skrivLoggVedSlutt = true;
    // Stops a running job (the download stays), saves settings and log.
    close();
    avslutt(1);
}

} // namespace vmt
