// The intake: which addresses the program takes, the lock per address across
// copies of the program, the clipboard's rule (a text taken once by itself, a
// real copy again), and the rows that wait their turn in the download list.
#include "app/Styring.h"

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

bool Styring::LagretAvAnnenKopi(const QString& url) {
    const QString fil = m_navnMutex ? m_navnMutex->nyligFerdig(NyligLagretMs) : QString();
    if (fil.isEmpty() || !QFileInfo::exists(fil) || m_egneFiler.contains(fil)) return false;
    m_v.LoggLinje(QStringLiteral("Info: En annen kopi av programmet har nettopp lagret denne adressen som ") +
                  fil + QStringLiteral(", laster ikke ned på nytt."));
    m_sisteUrl = url;
    m_navnMutex.reset(); // the address is not taken after all
    if (!m_argumenter.value(0).isEmpty() && ReparertArgument(m_argumenter.value(0)) == url) m_v.avslutt(0);
    return true;
}

bool Styring::GyldigUrl(QString& url) {
    if (!erStottet(url)) return false;
    if (ReparerSvtAdresse(url) && valg(Valg::Debug))
        m_v.LoggLinje(QStringLiteral("Debug: Fikser SVT type=embed"));
    if (url == m_url) return true;

    m_navnMutex.reset();
    NavneLaas::Utfall utfall;
    m_navnMutex = NavneLaas::opprett(url, utfall);
    if (utfall != NavneLaas::Utfall::Tatt) return false;
    return !LagretAvAnnenKopi(url);
}

void Styring::taUtklipp(const std::optional<QString>& utklipp, bool nyKopi) {
    m_utklipp.nyKopi = nyKopi;
    taUtklipp(utklipp, m_utklipp);
}

void Styring::taUtklipp(const std::optional<QString>& utklipp, UrlTimerTilstand& t) {
    // Many copy actions add a line break or blanks around the address.
    const QString tekst = utklipp.value_or(QString()).trimmed();
    const bool nyKopi = std::exchange(t.nyKopi, false) && !tekst.isEmpty();
    if (opptatt()) {
        // While something runs only a real copy counts; it waits its turn.
        // The address copied again while its own analysis runs (the copy
        // that started it, told twice) is the same request, not a new row.
        if (!nyKopi) return;
        const QString adresse = StottetAdresse(tekst);
        if (adresse.isEmpty() || (adresse == m_url && m_analyserer && !m_jobb && !m_koKjorer)) return;
        m_sisteUtklipp = tekst;
        leggIVenteliste(adresse);
        return;
    }
    if (nyKopi) taSammeAdresseIgjen(tekst);
    // Polled, the same text is taken once: not the address at hand, not the
    // last analysed, not what the timer took last. A real copy is taken again.
    const bool nyTekst =
        !tekst.isEmpty() && tekst != m_url && (nyKopi || (tekst != m_sisteUrl && tekst != m_sisteUtklipp));
    if (nyTekst) {
        QString kandidat = tekst;
        if (GyldigUrl(kandidat)) {
            m_sisteUtklipp = tekst;
            settAdresse(kandidat, Kilde::Utklipp);
            return;
        }
    }
    // The command-line address is tried when the clipboard offers nothing
    // usable, also when it is empty, and reaches the URL field only once.
    if (!nyTekst && !tekst.isEmpty()) return;
    const QString argument = m_argumenter.value(0);
    if (t.argumentTatt || argument.isEmpty()) return;
    QString kandidat = argument.trimmed();
    if (GyldigUrl(kandidat)) {
        t.argumentTatt = true;
        settAdresse(kandidat, Kilde::Argument);
    } else if (m_sisteUrl == kandidat) {
        t.argumentTatt = true; // already saved by another copy
    }
}

void Styring::taSammeAdresseIgjen(const QString& tekst) {
    if (!m_analyseFeilet) return;
    const QString url = ReparertArgument(tekst);
    if (url.isEmpty() || (url != m_sisteUrl && url != m_url)) return;
    // The intake takes neither the last analysed address nor the field's own
    // text; after a failure both are let go, so the address counts as new.
    m_sisteUrl.clear();
    if (m_url == url) glemAdresse();
    m_analyseFeilet = false;
}

void Styring::taSlipp(const QString& adresse) {
    QString url = adresse.trimmed();
    if (opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return;
        leggIVenteliste(stottet);
        if (valg(Valg::Debug)) m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + stottet);
        return;
    }
    taSammeAdresseIgjen(url);
    if (!GyldigUrl(url)) return;
    settAdresse(url, Kilde::Slipp);
    if (valg(Valg::Debug)) m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + url);
}

bool Styring::hentAdresse(const QString& tekst) {
    const QString adresse = StottetAdresse(tekst);
    if (adresse.isEmpty()) {
        const QString t = tekst.trimmed();
        m_v.LoggLinje(t.isEmpty() ? QStringLiteral("Feil! Adressefeltet er tomt; skriv eller lim inn "
                                                   "adressen til en programside.")
                                  : QStringLiteral("Feil! «%1» er ingen programadresse programmet kan laste "
                                                   "ned fra. Adressen må begynne med http:// eller https:// "
                                                   "og høre til en tjeneste programmet støtter.")
                                        .arg(t));
        return false;
    }
    if (opptatt()) {
        leggIVenteliste(adresse);
        // The field shows the address at hand again.
        m_v.visAdresse(m_url);
        return true;
    }
    // Taken on purpose: anew, also when it is the address at hand.
    QString url = adresse;
    bool lagret = false;
    if (!taPaNytt(url, lagret)) {
        // Saved by another copy moments ago: said so by the lock, and the address noted.
        if (!lagret)
            m_v.LoggLinje(QStringLiteral("Feil! En annen kopi av programmet holder på med ") + url +
                          QStringLiteral("; prøv igjen når den er ferdig."));
        return false;
    }
    settAdresse(url, Kilde::Utklipp);
    return true;
}

bool Styring::taPaNytt(QString& url, bool& lagretAvAnnen) {
    glemAdresse();
    // The lock is taken now: the address may have been saved again meanwhile.
    const QString forrige = std::exchange(m_sisteUrl, QString());
    const bool gyldig = GyldigUrl(url);
    lagretAvAnnen = !gyldig && m_sisteUrl == url;
    if (!lagretAvAnnen) m_sisteUrl = forrige;
    return gyldig;
}

int Styring::leggIVenteliste(const QString& adresse) {
    const int rad = m_liste.leggTil(adresse);
    m_venter << Ventende{rad, {}};
    m_v.LoggLinje(QStringLiteral("Venter på tur i nedlastingslisten: ") + adresse);
    return rad;
}

QVector<int> Styring::ventende() const {
    QVector<int> ut;
    for (const Ventende& v : m_venter)
        if (const Nedlastingsrad* r = m_liste.rad(v.rad); r && r->tilstand == Radtilstand::Venter)
            ut << v.rad;
    return ut;
}

void Styring::kjorVentende() {
    // One run of the rows at a time; the run further out takes the next row.
    if (m_kjorerVentende) return;
    m_kjorerVentende = true;
    // A programme at hand with its streams waits for Start; the rows wait for its job.
    while (!m_venter.isEmpty() && !opptatt() && !m_v.lukkes() && !m_v.avslutningBedt() &&
           (m_url.isEmpty() || m_program.strommer.isEmpty())) {
        const Ventende v = m_venter.takeFirst();
        if (v.rad == 0) {
            KjorKo(v.ko);
            continue;
        }
        // Removed from the list meanwhile: gone from the line too.
        if (const Nedlastingsrad* r = m_liste.rad(v.rad); r && r->tilstand == Radtilstand::Venter)
            startVentende(v.rad);
    }
    m_kjorerVentende = false;
}

void Styring::startVentende(int rad) {
    QString url = m_liste.rad(rad)->adresse;
    bool lagret = false; // by another copy, moments ago
    if (!taPaNytt(url, lagret)) {
        if (!lagret)
            m_v.LoggLinje(QStringLiteral("Feil! En annen kopi av programmet holder på med ") + url +
                          QStringLiteral("; den blir ikke lastet ned her."));
        radSlutt(rad, lagret ? Radtilstand::Avbrutt : Radtilstand::Feilet);
        return;
    }
    settAdresse(url, Kilde::Venteliste, rad);
}

void Styring::settAdresse(const QString& adresse, Kilde kilde) {
    settAdresse(adresse, kilde, 0);
}

void Styring::settAdresse(const QString& adresse, Kilde kilde, int rad) {
    if (adresse == m_url) return;
    // A programme shown and never started is given up for the new address.
    if (const Nedlastingsrad* r = m_liste.rad(m_rad); r && !ErAvsluttet(r->tilstand))
        radSlutt(Radtilstand::Avbrutt);
    m_rad = adresse.isEmpty() ? 0 : rad > 0 ? rad : m_liste.leggTil(adresse);
    m_url = adresse;
    m_kilde = kilde;
    m_v.visAdresse(adresse);
    if (analyserAdresser) analyserAdressen();
}

bool Styring::fraKommandolinjen() const {
    if (m_url.isEmpty() || m_kilde == Kilde::Episodeliste) return false;
    // The command-line address copied or dropped as well is still the
    // command line's: the run ends the program.
    const QString argument = m_argumenter.value(0);
    return m_kilde == Kilde::Argument || (!argument.isEmpty() && ReparertArgument(argument) == m_url);
}

void Styring::glemAdresse() {
    if (m_url.isEmpty()) return;
    m_url.clear();
    m_v.visAdresse(QString());
}

bool Styring::provIgjen(int radId) {
    const Nedlastingsrad* r = m_liste.rad(radId);
    if (!r) return false;
    QString url = r->adresse;
    // While something runs the address waits its turn as a new row.
    if (opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return false;
        leggIVenteliste(stottet);
        return true;
    }
    // Taken as new, also when it is the address at hand.
    bool lagret = false;
    if (!taPaNytt(url, lagret)) return false;
    settAdresse(url, Kilde::Utklipp);
    return true;
}

} // namespace vmt
