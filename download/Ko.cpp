#include "download/Ko.h"

#include "download/Etterbehandling.h"
#include "download/Nedlasting.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"

#include <QFileInfo>

namespace vmt {

namespace {

// The final file an earlier run or this one made for the name, empty when none.
QString Ferdigfil(Vindu& v, const QString& navn) {
    for (const char* endelse : {".mkv", ".m4a", ".mp3"}) {
        const QString e = QLatin1String(endelse);
        const QString fil = Sluttfil(v.tilstand().VideoDir, navn, e, e != QLatin1String(".mkv"));
        if (QFileInfo::exists(fil)) return fil;
    }
    return {};
}

// One episode: the analysis of its address, then the download of the
// pre-selected stream (a podcast episode is saved by the analysis itself).
void KjorEpisode(Vindu& v, const KoEpisode& e) {
    Tilstand& t = v.tilstand();
    t.koNavn = e.navn;
    t.program = Program();
    v.settUrl(e.adresse);
    const Program p = t.program;
    if (!Ferdigfil(v, e.navn).isEmpty() || v.lukkes()) {
        t.koNavn.clear();
        return;
    }
    if (t.koAvbrutt) {
        // Stopped while the episode was analysed: its streams are not offered.
        t.koNavn.clear();
        AvsluttJobbUtenFil(v);
        return;
    }
    if (p.adresse == e.adresse && p.forhandsvalg >= 0 && p.forhandsvalg < p.strommer.size()) {
        t.avbruttAvBruker = false;
        LastNed(v, p, p.forhandsvalg, e.navn);
        if (t.avbruttAvBruker && !v.lukkes()) AvsluttAvbruttJobb(v);
    }
    t.koNavn.clear();
}

void LoggStoppet(Vindu& v, int gjenstar, int antall) {
    v.LoggLinje(QStringLiteral("Køen ble stoppet; %1 av %2 episoder gjenstår").arg(gjenstar).arg(antall));
}

} // namespace

QString EpisodeNavn(const QString& serie, const KatalogSesong& s, const KatalogEpisode& e, int sifre) {
    QStringList deler{serie};
    QStringList plass;
    if (s.nummer > 0) plass << QStringLiteral("sesong %1").arg(s.nummer);
    if (e.nummer > 0)
        plass << QStringLiteral("episode %1").arg(e.nummer, qMax(sifre, 2), 10, QLatin1Char('0'));
    else if (!e.dato.isEmpty())
        plass << e.dato;
    if (!plass.isEmpty()) deler << plass.join(QStringLiteral(", "));
    QString tittel = e.tittel;
    if (!e.undertittel.isEmpty() && e.undertittel != tittel)
        tittel = tittel.isEmpty() || tittel == serie ? e.undertittel
                                                     : tittel + QStringLiteral(" - ") + e.undertittel;
    if (!tittel.isEmpty() && tittel != serie) deler << tittel;
    if (deler.size() == 1) deler << e.id;
    QString navn = deler.join(QStringLiteral(" - "));
    // A name is one file name: no folder separators or line ends.
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'\r'), QChar(u'\n'), QChar(u':')})
        navn.replace(c, QLatin1Char('_'));
    return navn;
}

QVector<KoEpisode> KoFraKatalog(const Katalog& k) {
    QVector<KoEpisode> ko;
    for (const KatalogSesong& s : k.sesonger) {
        int storst = 0;
        for (const KatalogEpisode& e : s.episoder)
            storst = qMax(storst, e.nummer);
        const int sifre = int(QString::number(storst).size());
        for (const KatalogEpisode& e : s.episoder)
            if (e.tilgjengelig && !e.adresse.isEmpty())
                ko << KoEpisode{e.adresse, EpisodeNavn(k.tittel, s, e, sifre)};
    }
    return ko;
}

KoResultat KjorKo(Vindu& v, const QVector<KoEpisode>& ko) {
    KoResultat r;
    Tilstand& t = v.tilstand();
    t.koAvbrutt = false;
    // Each episode's analysis notes its own address; afterwards the address
    // the queue came from is the one the intake has taken.
    const QString forKo = t.SisteUrl;
    const int antall = int(ko.size());
    for (int i = 0; i < antall; ++i) {
        if (t.koAvbrutt || v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(v, antall - i, antall);
            break;
        }
        // No address from the clipboard or a drop starts between episodes.
        v.settUrlTimer(false);
        v.settSlippmal(false);
        v.visKoPlass(i + 1, antall);
        const KoEpisode& e = ko[i];
        const QString teller = QStringLiteral("Episode %1 av %2").arg(i + 1).arg(antall);
        if (!Ferdigfil(v, e.navn).isEmpty()) {
            v.LoggLinje(teller + QStringLiteral(": ") + e.navn +
                        QStringLiteral(" finnes fra før, hopper over"));
            ++r.fantes;
            continue;
        }
        v.LoggLinje(teller + QStringLiteral(": ") + e.navn);
        KjorEpisode(v, e);
        if (!Ferdigfil(v, e.navn).isEmpty()) {
            ++r.laget;
        } else if (t.koAvbrutt || v.lukkes()) {
            // Stopped during this episode: what it left is kept and named by the job.
            r.avbrutt = true;
            LoggStoppet(v, antall - i, antall);
            break;
        } else {
            r.feilet << e.navn;
            v.LoggLinje(QStringLiteral("Feil! Episoden %1 (%2) ble ikke lagret").arg(e.navn, e.adresse));
        }
    }
    t.SisteUrl = forKo;
    v.settUrlTimer(true);
    v.settSlippmal(true);
    v.LoggLinje(QStringLiteral("Køen er ferdig: %1 lagret, %2 fantes fra før, %3 feilet")
                    .arg(r.laget)
                    .arg(r.fantes)
                    .arg(r.feilet.size()));
    for (const QString& navn : r.feilet)
        v.LoggLinje(QStringLiteral("Feilet: ") + navn);
    // Last: the window may take an address it held while the queue ran.
    v.visKoPlass(0, 0);
    return r;
}

void AvbrytKo(Vindu& v) {
    v.tilstand().koAvbrutt = true;
}

bool KjorSerieAdresse(Vindu& v, const QString& adresse) {
    const KatalogAdresse a = TolkKatalogAdresse(adresse);
    if (a.slag == KatalogSlag::Ingen) return false;
    const bool kommandolinje = UrlFraKommandolinjen(v);
    v.settUrlTimer(false);
    v.settSlippmal(false);
    const Katalog k = LesKatalog(v, a);
    if (!k.ok) {
        // A series page without a catalogue document: the page itself is
        // analysed, as any programme page (it may name its newest episode).
        v.LoggLinje(QStringLiteral("Info: Fant ingen episodeliste for %1, analyserer siden som ett program")
                        .arg(adresse));
        return false;
    }
    // The address is taken: the intake does not offer it again while it
    // stays on the clipboard.
    v.tilstand().SisteUrl = adresse;
    const QVector<KoEpisode> ko = KoFraKatalog(k);
    KoResultat r;
    if (kommandolinje) {
        r = KjorKo(v, ko);
    } else if (!v.visEpisodeliste(k)) {
        v.LoggLinje(
            QStringLiteral("Info: %1 episoder kan lagres. Gi adressen som argument til programmet for å "
                           "lagre alle.")
                .arg(ko.size()));
    }
    v.settUrl(QString());
    v.settUrlTimer(true);
    v.settSlippmal(true);
    if (kommandolinje) v.avslutt(r.alleOk() ? 0 : 1);
    return true;
}

} // namespace vmt
