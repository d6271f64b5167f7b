#include "download/Ko.h"

#include "download/Etterbehandling.h"
#include "download/Kontroll.h"
#include "download/Nedlasting.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace vmt {

namespace {

const char* const Endelser[] = {".mkv", ".m4a", ".mp3"};

// The final files an earlier run or this one made for the name.
QStringList Ferdigfiler(Vindu& v, const QString& navn) {
    QStringList filer;
    for (const char* endelse : Endelser) {
        const QString e = QLatin1String(endelse);
        const QString fil = Sluttfil(v.tilstand().VideoDir, navn, e, e != QLatin1String(".mkv"));
        if (QFileInfo::exists(fil)) filer << fil;
    }
    return filer;
}

// The final files as they stand, to tell whether a step made or replaced one.
struct Filmerke {
    QString fil;
    qint64 storrelse = 0;
    QDateTime endret;
    bool operator==(const Filmerke&) const = default;
};

QVector<Filmerke> Merker(const QStringList& filer) {
    QVector<Filmerke> m;
    for (const QString& fil : filer) {
        const QFileInfo fi(fil);
        m << Filmerke{fil, fi.size(), fi.lastModified()};
    }
    return m;
}

// Whole: ffprobe read it, knows its duration, and at least one audio or
// video track plays for a while. A remux that stopped half-way leaves a file
// without its tracks' durations.
bool ErHel(const Medieinnhold& m) {
    if (!m.lest || m.sekunder < 0) return false;
    for (const SporLengde& s : m.spor)
        if ((s.type == QLatin1String("audio") || s.type == QLatin1String("video")) && s.sekunder > 0)
            return true;
    return false;
}

// ffprobe beside the chosen ffmpeg; empty when it is not there.
QString FinnFfprobe(Vindu& v) {
    const QString sti = FfprobeSti(v.ffmpegSti());
    if (sti.contains(QLatin1Char('/')) || sti.contains(QLatin1Char('\\')))
        return QFileInfo(sti).isExecutable() ? sti : QString();
    return QStandardPaths::findExecutable(sti).isEmpty() ? QString() : sti;
}

// The check of finished files for one run of the queue.
struct Sjekk {
    QString ffprobe; // empty: ffprobe is missing and no file can be checked
    bool meldt = false;

    // The first of the files that is whole; empty when none is (or none can be checked).
    QString hel(Vindu& v, const QStringList& filer) {
        if (filer.isEmpty()) return {};
        if (ffprobe.isEmpty()) {
            if (!meldt)
                v.LoggLinje(
                    QStringLiteral("Feil! Fant ikke ffprobe (%1), som hører til ffmpeg; kan ikke sjekke "
                                   "om lagrede filer er hele")
                        .arg(FfprobeSti(v.ffmpegSti())),
                    true);
            meldt = true;
            return {};
        }
        for (const QString& fil : filer)
            if (ErHel(LesMedieinnhold(v, ffprobe, fil))) return fil;
        return {};
    }
};

// One episode: the analysis of its address, then the download of the
// pre-selected stream (a podcast episode is saved by the analysis itself).
// for_ holds the final files as they stood before the episode.
void KjorEpisode(Vindu& v, const KoEpisode& e, const QVector<Filmerke>& for_) {
    Tilstand& t = v.tilstand();
    t.koNavn = e.navn;
    t.program = Program();
    v.settUrl(e.adresse);
    const Program p = t.program;
    if (Merker(Ferdigfiler(v, e.navn)) != for_ || v.lukkes()) {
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

// Bytes of UTF-8, counted as the final file's name counts them.
qsizetype Bytes(const QString& tekst) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const char16_t c = tekst[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < tekst.size() &&
            QChar::isLowSurrogate(tekst[i + 1].unicode())) {
            n += 4;
            ++i;
        } else {
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return n;
}

// The text cut at a character boundary to at most grense bytes, without
// blanks at the cut.
QString Kuttet(const QString& tekst, qsizetype grense) {
    if (Bytes(tekst) <= grense) return tekst;
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < tekst.size()) {
        const char16_t c = tekst[i].unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < tekst.size() &&
                         QChar::isLowSurrogate(tekst[i + 1].unicode());
        const qsizetype lengde = par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (n + lengde > grense) break;
        n += lengde;
        i += par ? 2 : 1;
    }
    QString ut = tekst.left(i);
    while (!ut.isEmpty() && ut.back().isSpace())
        ut.chop(1);
    return ut;
}

// "serie - plass - tittel (merke)" without the empty parts.
QString Sammen(const QString& serie, const QString& plass, const QString& tittel, const QString& merke) {
    QStringList deler;
    for (const QString& del : {serie, plass, tittel})
        if (!del.isEmpty()) deler << del;
    QString navn = deler.join(QStringLiteral(" - "));
    if (!merke.isEmpty()) navn += QStringLiteral(" (") + merke + QLatin1Char(')');
    return navn;
}

// Two names that would be one file: the same after the final file's rules,
// and alike but for case, as on a file system that ignores case.
QString Nokkel(const QString& navn) {
    return Sluttfil(QString(), navn, QString(), false).toCaseFolded();
}

} // namespace

QString EpisodeNavn(const QString& serie, const KatalogSesong& s, const KatalogEpisode& e, int sifre,
                    const QString& merke) {
    QStringList deler;
    if (s.nummer > 0)
        deler << QStringLiteral("sesong %1").arg(s.nummer);
    else if (!s.tittel.isEmpty() && s.tittel != serie)
        // A season without a number (one named by a date) goes by its title.
        deler << s.tittel;
    if (e.nummer > 0)
        deler << QStringLiteral("episode %1").arg(e.nummer, qMax(sifre, 2), 10, QLatin1Char('0'));
    else if (!e.dato.isEmpty())
        deler << e.dato;
    QString plass = deler.join(QStringLiteral(", "));
    // The episode's title only: the catalogue's subtitle is a description.
    QString tittel = e.tittel;
    if (tittel == serie) tittel.clear();
    // Nothing else tells the episode apart: its identifier does.
    if (plass.isEmpty() && tittel.isEmpty()) plass = e.id;
    QString navnSerie = serie;
    if (Bytes(Sammen(navnSerie, plass, tittel, merke)) > MaksNavnBytes) {
        // The series' name and the title share what the rest leaves; each
        // gets half, and what one does not need goes to the other.
        const qsizetype rom =
            MaksNavnBytes - Bytes(Sammen(QStringLiteral("x"), plass, QStringLiteral("x"), merke)) + 2;
        navnSerie = Kuttet(serie, qMax(rom / 2, rom - Bytes(tittel)));
        tittel = Kuttet(tittel, rom - Bytes(navnSerie));
    }
    QString navn = Sammen(navnSerie, plass, tittel, merke);
    // Only an identifier too long for any name is left to cut.
    navn = Kuttet(navn, MaksNavnBytes);
    // A name is one file name: no folder separators or line ends.
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'\r'), QChar(u'\n'), QChar(u':')})
        navn.replace(c, QLatin1Char('_'));
    return navn;
}

QVector<KoEpisode> KoFraKatalog(const Katalog& k) {
    QVector<KoEpisode> ko;
    QSet<QString> brukt;
    for (const KatalogSesong& s : k.sesonger) {
        int storst = 0;
        for (const KatalogEpisode& e : s.episoder)
            storst = qMax(storst, e.nummer);
        const int sifre = int(QString::number(storst).size());
        for (const KatalogEpisode& e : s.episoder) {
            if (!e.tilgjengelig || e.adresse.isEmpty()) continue;
            // The first keeps the plain name, so that a later run finds its file.
            QString navn = EpisodeNavn(k.tittel, s, e, sifre);
            for (int n = 1; brukt.contains(Nokkel(navn)); ++n)
                navn =
                    EpisodeNavn(k.tittel, s, e, sifre, n == 1 ? e.id : e.id + QStringLiteral("-%1").arg(n));
            brukt.insert(Nokkel(navn));
            ko << KoEpisode{e.adresse, navn};
        }
    }
    return ko;
}

KoResultat KjorKo(Vindu& v, const QVector<KoEpisode>& ko, const QStringList& ulest) {
    KoResultat r;
    r.ulest = ulest;
    Sjekk sjekk{FinnFfprobe(v)};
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
        const QStringList fra = Ferdigfiler(v, e.navn);
        if (!sjekk.hel(v, fra).isEmpty()) {
            v.LoggLinje(teller + QStringLiteral(": ") + e.navn +
                        QStringLiteral(" finnes fra før, hopper over"));
            ++r.fantes;
            continue;
        }
        if (fra.isEmpty())
            v.LoggLinje(teller + QStringLiteral(": ") + e.navn);
        else
            // The job writes the final file anew; the old one stays until then.
            v.LoggLinje(
                teller + QStringLiteral(": ") + e.navn +
                (sjekk.ffprobe.isEmpty()
                     ? QStringLiteral(" finnes fra før, men kan ikke sjekkes; laster ned på nytt")
                     : QStringLiteral(" finnes fra før, men filen er uleselig eller ufullstendig (%1); "
                                      "laster ned på nytt")
                           .arg(fra.join(QStringLiteral(", ")))));
        if (v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(v, antall - i, antall);
            break;
        }
        const QVector<Filmerke> for_ = Merker(fra);
        KjorEpisode(v, e, for_);
        const QStringList etter = Ferdigfiler(v, e.navn);
        const bool ny = Merker(etter) != for_;
        // Without ffprobe a file the episode made or replaced is taken on trust.
        const bool laget = sjekk.ffprobe.isEmpty() ? ny && !etter.isEmpty() : !sjekk.hel(v, etter).isEmpty();
        if (laget) {
            ++r.laget;
        } else if (ny && !etter.isEmpty() && !t.koAvbrutt && !v.lukkes()) {
            r.feilet << e.navn;
            v.LoggLinje(QStringLiteral("Feil! Episoden %1 (%2) ble lagret, men filen er uleselig eller "
                                       "ufullstendig: %3")
                            .arg(e.navn, e.adresse, etter.join(QStringLiteral(", "))),
                        true);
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
    for (const QString& hva : r.ulest)
        v.LoggLinje(QStringLiteral("Ikke lest fra episodelisten: ") + hva);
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
        r = KjorKo(v, ko, k.feil);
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
