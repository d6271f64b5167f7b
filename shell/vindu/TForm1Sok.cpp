// The search from the address field: the text is searched for at the
// services on a thread of the search's own, and the hits show in the search
// list; a chosen hit is taken as if its address had been copied.

#include "app/Soking.h"
#include "shell/vindu/Sokeliste.h"
#include "shell/vindu/TForm1.h"

namespace vmt {

void TForm1::byggSok(QWidget* fane) {
    m_sokeliste = new Sokeliste(fane);
    m_soking = std::make_unique<Soking>();
    m_soking->vedLogg = [this](const QString& tekst) { LoggLinje(tekst); };
    m_soking->vedSvar = [this](const QString& tekst, const Sokeresultat& r) {
        m_sokeliste->visSvar(tekst, r);
    };
    m_soking->vedBilde = [this](const QString& adresse, const QByteArray& data) {
        m_sokeliste->visBilde(adresse, data);
    };
    m_sokeliste->vedStopp = [this] {
        if (!m_soking->kjorer()) return;
        m_soking->stopp();
        m_sokeliste->visStoppet();
        LoggLinje(QStringLiteral("Søket ble stoppet"));
    };
    // Taken as a copy is: now, or as a row that waits its turn; a series
    // opens its episode list.
    m_sokeliste->vedValg = [this](const QString& adresse) {
        if (adresse.isEmpty()) return;
        kjor([adresse](Styring& s) { s.inntak().taUtklipp(adresse, true); });
    };
}

void TForm1::sokEtter(const QString& tekst) {
    m_sokeliste->visSoker(tekst.simplified());
    m_soking->sok(tekst);
}

} // namespace vmt
