// The intake: which addresses the program takes, the lock per address across
// copies of the program, the clipboard's rule (a text taken once by itself, a
// real copy again), and the rows that wait their turn in the download list.
#include "app/Inntak.h"

#include "analysis/Analyse.h"
#include "analysis/DagensSvt.h"
#include "analysis/Katalog.h"
#include "analysis/Kjoring.h"
#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Kontroll.h"
#include "download/Nedlasting.h"
#include "download/Podkast.h"
#include "platform/Fjerning.h"
#include "platform/NavneLaas.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Tekst.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>
#include <utility>

namespace vmt {

namespace {

// Found anywhere from the second character on.
bool harFraAndreTegn(const QString& url, const QString& merke) {
    return url.indexOf(merke, 1) >= 0;
}

QStringList stottedeMerker() {
    const Endepunkter& e = endepunkter();
    return {
        e.BarneDomene + QLatin1Char('/'),          QLatin1Char('.') + e.Domene + QLatin1Char('/'),
        e.SvtFlow + QStringLiteral("/video/"),     e.SvtPlay + QStringLiteral("/video/"),
        e.SvtPlay + QStringLiteral("/klipp/"),
        e.SvtPlay + QStringLiteral("/kanaler/"), // a live channel: the analysis says it cannot be saved
        e.OppetArkiv + QStringLiteral("/video/"),  e.OppetArkiv + QStringLiteral("/klipp/"),
        e.Aftenposten + QStringLiteral("/webtv/"), e.Vgtv + QLatin1Char('/'),
        e.VgtvTv + QStringLiteral("/video/"),
    };
}

bool erSvtAdresse(const QString& url) {
    const Endepunkter& e = endepunkter();
    for (const QString& vert : {e.SvtFlow, e.SvtPlay, e.OppetArkiv})
        if (harFraAndreTegn(url, vert + QLatin1Char('/'))) return true;
    return false;
}

bool erStottet(const QString& url) {
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return false;
    for (const QString& merke : stottedeMerker())
        if (harFraAndreTegn(url, merke)) return true;
    KatalogAdresse serie; // an SVT Play series or season view: its episodes as a queue
    return TolkSvtSerieAdresse(url, serie);
}

} // namespace

bool ReparerSvtAdresse(QString& url) {
    if (!erSvtAdresse(url) || url.contains(QLatin1String("?type=embed"))) return false;
    url += QStringLiteral("?type=embed");
    return true;
}

QString StottetAdresse(const QString& tekst) {
    QString a = tekst.trimmed();
    if (!erStottet(a)) return {};
    ReparerSvtAdresse(a);
    return a;
}

QString ReparertArgument(const QString& argument) {
    const QString stottet = StottetAdresse(argument);
    return stottet.isEmpty() ? argument.trimmed() : stottet;
}

// --- Addresses

bool Inntak::LagretAvAnnenKopi(const QString& url) {
    const QString fil = m_navnMutex ? m_navnMutex->nyligFerdig(NyligLagretMs) : QString();
    if (fil.isEmpty() || !QFileInfo::exists(fil) || m_s.jobber().lagetHer(fil)) return false;
    m_s.m_v.LoggLinje(
        QStringLiteral("Info: En annen kopi av programmet har nettopp lagret denne adressen som ") + fil +
        QStringLiteral(", laster ikke ned på nytt."));
    m_sisteUrl = url;
    m_navnMutex.reset(); // the address is not taken after all
    if (!m_s.m_oppstart.argumenter.value(0).isEmpty() &&
        ReparertArgument(m_s.m_oppstart.argumenter.value(0)) == url)
        m_s.m_v.avslutt(0);
    return true;
}

bool Inntak::GyldigUrl(QString& url) {
    if (!erStottet(url)) return false;
    if (ReparerSvtAdresse(url) && m_s.valg(Valg::Debug))
        m_s.m_v.LoggLinje(QStringLiteral("Debug: Fikser SVT type=embed"));
    if (url == m_s.m_url) return true;

    m_navnMutex.reset();
    NavneLaas::Utfall utfall;
    m_navnMutex = NavneLaas::opprett(url, utfall);
    if (utfall != NavneLaas::Utfall::Tatt) return false;
    return !LagretAvAnnenKopi(url);
}

void Inntak::taUtklipp(const std::optional<QString>& utklipp, bool nyKopi) {
    m_utklipp.nyKopi = nyKopi;
    taUtklipp(utklipp, m_utklipp);
}

void Inntak::taUtklipp(const std::optional<QString>& utklipp, UrlTimerTilstand& t) {
    // Many copy actions add a line break or blanks around the address.
    const QString tekst = utklipp.value_or(QString()).trimmed();
    const bool nyKopi = std::exchange(t.nyKopi, false) && !tekst.isEmpty();
    if (m_s.opptatt()) {
        // While something runs only a real copy counts; it waits its turn.
        // The address copied again while its own analysis runs (the copy
        // that started it, told twice) is the same request, not a new row.
        if (!nyKopi) return;
        const QString adresse = StottetAdresse(tekst);
        if (adresse.isEmpty() ||
            (adresse == m_s.m_url && m_s.m_analyserer && !m_s.jobber().kjorer() && !m_s.koer().kjorer()))
            return;
        m_sisteUtklipp = tekst;
        m_s.leggIVenteliste(adresse);
        return;
    }
    if (nyKopi) taSammeAdresseIgjen(tekst);
    // Polled, the same text is taken once: not the address at hand, not the
    // last analysed, not what the timer took last. A real copy is taken again.
    const bool nyTekst = !tekst.isEmpty() && tekst != m_s.m_url &&
                         (nyKopi || (tekst != m_sisteUrl && tekst != m_sisteUtklipp));
    if (nyTekst) {
        QString kandidat = tekst;
        if (GyldigUrl(kandidat)) {
            m_sisteUtklipp = tekst;
            m_s.settAdresse(kandidat, Kilde::Utklipp);
            return;
        }
    }
    // The command-line address is tried when the clipboard offers nothing
    // usable, also when it is empty, and reaches the URL field only once.
    if (!nyTekst && !tekst.isEmpty()) return;
    const QString argument = m_s.m_oppstart.argumenter.value(0);
    if (t.argumentTatt || argument.isEmpty()) return;
    QString kandidat = argument.trimmed();
    if (GyldigUrl(kandidat)) {
        t.argumentTatt = true;
        m_s.settAdresse(kandidat, Kilde::Argument);
    } else if (m_sisteUrl == kandidat) {
        t.argumentTatt = true; // already saved by another copy
    }
}

void Inntak::taSammeAdresseIgjen(const QString& tekst) {
    if (!m_analyseFeilet) return;
    const QString url = ReparertArgument(tekst);
    if (url.isEmpty() || (url != m_sisteUrl && url != m_s.m_url)) return;
    // The intake takes neither the last analysed address nor the field's own
    // text; after a failure both are let go, so the address counts as new.
    m_sisteUrl.clear();
    if (m_s.m_url == url) m_s.glemAdresse();
    m_analyseFeilet = false;
}

void Inntak::taSlipp(const QString& adresse) {
    QString url = adresse.trimmed();
    if (m_s.opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return;
        m_s.leggIVenteliste(stottet);
        if (m_s.valg(Valg::Debug)) m_s.m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + stottet);
        return;
    }
    taSammeAdresseIgjen(url);
    if (!GyldigUrl(url)) return;
    m_s.settAdresse(url, Kilde::Slipp);
    if (m_s.valg(Valg::Debug)) m_s.m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + url);
}

bool Inntak::hentAdresse(const QString& tekst) {
    const QString adresse = StottetAdresse(tekst);
    if (adresse.isEmpty()) {
        const QString t = tekst.trimmed();
        m_s.m_v.LoggLinje(t.isEmpty()
                              ? QStringLiteral("Feil! Adressefeltet er tomt; skriv eller lim inn "
                                               "adressen til en programside.")
                              : QStringLiteral("Feil! «%1» er ingen programadresse programmet kan laste "
                                               "ned fra. Adressen må begynne med http:// eller https:// "
                                               "og høre til en tjeneste programmet støtter.")
                                    .arg(t));
        return false;
    }
    if (m_s.opptatt()) {
        m_s.leggIVenteliste(adresse);
        // The field shows the address at hand again.
        m_s.m_v.visAdresse(m_s.m_url);
        return true;
    }
    // Taken on purpose: anew, also when it is the address at hand.
    QString url = adresse;
    bool lagret = false;
    if (!taPaNytt(url, lagret)) {
        // Saved by another copy moments ago: said so by the lock, and the address noted.
        if (!lagret)
            m_s.m_v.LoggLinje(QStringLiteral("Feil! En annen kopi av programmet holder på med ") + url +
                              QStringLiteral("; prøv igjen når den er ferdig."));
        return false;
    }
    m_s.settAdresse(url, Kilde::Utklipp);
    return true;
}

bool Inntak::taPaNytt(QString& url, bool& lagretAvAnnen) {
    m_s.glemAdresse();
    // The lock is taken now: the address may have been saved again meanwhile.
    const QString forrige = std::exchange(m_sisteUrl, QString());
    const bool gyldig = GyldigUrl(url);
    lagretAvAnnen = !gyldig && m_sisteUrl == url;
    if (!lagretAvAnnen) m_sisteUrl = forrige;
    return gyldig;
}

bool Inntak::provIgjen(int radId) {
    const Nedlastingsrad* r = m_s.m_liste.rad(radId);
    if (!r) return false;
    QString url = r->adresse;
    // While something runs the address waits its turn as a new row.
    if (m_s.opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return false;
        m_s.leggIVenteliste(stottet);
        return true;
    }
    // Taken as new, also when it is the address at hand.
    bool lagret = false;
    if (!taPaNytt(url, lagret)) return false;
    m_s.settAdresse(url, Kilde::Utklipp);
    return true;
}

} // namespace vmt
