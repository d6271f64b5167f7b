/*
 * Decides which addresses reach the URL field and takes each address's named lock. Clipboard
 * ticks, the first command-line argument and dropped links all pass GyldigUrl. It checks the
 * address against the supported markers or an SVT Play series address, appends the SVT embed
 * suffix and takes the lock. LagretAvAnnenKopi then skips an address whose final file another copy
 * wrote moments ago. UrlTimerTilstand carries across ticks whether the argument has been taken.
 */
#include "shell/UrlInntak.h"

#include "analysis/DagensSvt.h"
#include "platform/NavneLaas.h"
#include "shell/Vindu.h"
#include "web/Endepunkter.h"

#include <QFileInfo>
#include <QStringList>

namespace vmt {

namespace {

// Found anywhere from the second character on.
bool harFraAndreTegn(const QString& url, const QString& merke) {
    // Searching from index 1 ignores a match at the very start of the text.
    return url.indexOf(merke, 1) >= 0;
}

// Every marker ends in a slash, so a longer host that only begins with one does not match. The
// Domene marker also starts with a dot, so it matches any subdomain of it.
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
    // Only http and https addresses pass, and the prefix is compared case-sensitively.
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return false;
    for (const QString& merke : stottedeMerker())
        if (harFraAndreTegn(url, merke)) return true;
    KatalogAdresse serie; // an SVT Play series or season view: its episodes as a queue
    return TolkSvtSerieAdresse(url, serie);
}

} // namespace

bool ReparerSvtAdresse(QString& url) {
    // The contains check makes a second repair leave the address alone and return false.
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

bool UrlFraKommandolinjen(const Vindu& v) {
    const QString argument = v.argumenter().value(0);
    return !argument.isEmpty() && ReparertArgument(argument) == v.url();
}

bool LagretAvAnnenKopi(Vindu& v, const QString& url) {
    Tilstand& t = v.tilstand();
    // Without a lock there is nothing to ask. A file named by the previous holder within
    // NyligLagretMs (60000 ms) counts only while it still exists.
    const QString fil = t.NavnMutex ? t.NavnMutex->nyligFerdig(NyligLagretMs) : QString();
    if (fil.isEmpty() || !QFileInfo::exists(fil)) return false;
    v.LoggLinje(QStringLiteral("Info: En annen kopi av programmet har nettopp lagret denne adressen som ") +
                fil + QStringLiteral(", laster ikke ned på nytt."));
    // With SisteUrl set, the clipboard tick no longer treats this text as new.
    t.SisteUrl = url;
    t.NavnMutex.reset(); // the address is not taken after all
    // Only the command-line run ends here, with status 0, because its file already exists.
    if (!v.argumenter().value(0).isEmpty() && ReparertArgument(v.argumenter().value(0)) == url) v.avslutt(0);
    return true;
}

bool GyldigUrl(Vindu& v, QString& url) {
    if (!erStottet(url)) return false;
    if (ReparerSvtAdresse(url) && v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: Fikser SVT type=embed"));
    // An address already in the field passes without a new lock and keeps the one it holds.
    if (url == v.url()) return true;

    Tilstand& t = v.tilstand();
    // The old lock is released before the new one is taken.
    t.NavnMutex.reset();
    NavneLaas::Utfall utfall;
    t.NavnMutex = NavneLaas::opprett(url, utfall);
    if (utfall != NavneLaas::Utfall::Tatt) return false;
    return !LagretAvAnnenKopi(v, url);
}

void Timer1Timer(Vindu& v, const std::optional<QString>& utklipp, UrlTimerTilstand& t) {
    // Many copy actions add a line break or blanks around the address.
    const QString tekst = utklipp.value_or(QString()).trimmed();
    // Text equal to the field or to SisteUrl is not new, so a finished address left on the
    // clipboard is not tried on every tick.
    const bool nyTekst = !tekst.isEmpty() && tekst != v.url() && tekst != v.tilstand().SisteUrl;
    if (nyTekst) {
        QString kandidat = tekst;
        if (GyldigUrl(v, kandidat)) {
            v.settUrl(kandidat);
            return;
        }
    }
    // The command-line address is tried when the clipboard offers nothing
    // usable, also when it is empty, and reaches the URL field only once.
    if (!nyTekst && !tekst.isEmpty()) return;
    const QString argument = v.argumenter().value(0);
    if (t.argumentTatt || argument.isEmpty()) return;
    QString kandidat = argument.trimmed();
    if (GyldigUrl(v, kandidat)) {
        t.argumentTatt = true;
        v.settUrl(kandidat);
    } else if (v.tilstand().SisteUrl == kandidat) {
        t.argumentTatt = true; // already saved by another copy
    }
}

void DropURLTarget1Drop(Vindu& v, const QString& adresse) {
    QString url = adresse.trimmed();
    // A drop skips the timer's new-text check, so a dropped address already in the field passes
    // and is set again.
    if (!GyldigUrl(v, url)) return;
    v.settUrl(url);
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + url);
}

} // namespace vmt
