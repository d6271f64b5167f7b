/*
 * Checks that a download is whole before it is reported saved. SjekkKilder fetches each playlist,
 * rejects unusable addresses, checks the certificates of other https hosts, sets the job's guard
 * and gate, and records the shortest promised length in j.forventetSek. LastNedMedForsok runs a
 * step through KjorMedVakt, sorts the outcome with NedlastFeil and retries with a growing pause.
 * SjekkHelhet reads the finished file's tracks against j.forventetSek and the wanted track counts;
 * ErHel wraps it while the file is marked as unfinished, and GiSluttnavn then moves it to its
 * final name. SjekkKilder therefore has to run before these checks for the length test to apply.
 */
#include "download/Helhet.h"

#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Medieliste.h"
#include "download/RaskNedlasting.h"
#include "download/Vakt.h"
#include "web/HentSide.h"
#include "web/Nettvakt.h"
#include "web/Vertsjekk.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace vmt {

namespace {

// Base pause in milliseconds: after failed try n the wait is n times this, 2 s and then 4 s by
// default.
int forsokPause = 2000;

// "https://host:port" of an address, the unit a certificate is checked for.
QString opphav(const QString& adresse) {
    const QUrl u(adresse);
    return u.scheme().toLower() + QStringLiteral("://") + u.host().toLower() + QLatin1Char(':') +
           QString::number(
               u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

bool erHttps(const QString& adresse) {
    return adresse.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

} // namespace

void settForsokPause(int ms) {
    forsokPause = ms;
}

bool SjekkKilder(Jobb& j, const QStringList& lister) {
    if (lister.isEmpty()) return true;
    // The first playlist's scheme decides whether plain http is accepted for every address of the
    // job.
    const bool http = lister.first().startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
    j.vern.pa = true;
    j.vern.http = http;
    j.vern.caFil = Sertifikatfil();
    // Reset so that the minimum below starts from this call's playlists only.
    j.forventetSek = 0;
    // The gate is used only for https streams; an http stream runs without j.vakt, and the gate
    // checks below are skipped.
    if (!http) {
        j.vakt = std::make_shared<Nettvakt>();
        if (!j.vakt->startet()) {
            j.logg(QStringLiteral("Feil! Greide ikke å åpne en lokal port for nedlastingen"), true);
            return false;
        }
        j.vern.proxy = j.vakt->adresse();
    }
    QSet<QString> stolerPa;
    // The one-pass download fetches the playlists at once; each is still
    // taken, checked and read in turn below.
    std::optional<Forhandshenting> forhand;
    // Only addresses that pass AdresseFeil are fetched in advance; the bad ones get their error
    // line in the loop below.
    if (j.oppsett.raskNedlasting) {
        forhand.emplace(j.rapport);
        for (const QString& liste : lister)
            if (AdresseFeil(liste, http).isEmpty()) forhand->hent(liste, QString(), false);
    }
    for (const QString& liste : lister) {
        const QString feil = AdresseFeil(liste, http);
        if (!feil.isEmpty()) {
            j.logg(QStringLiteral("Feil! Spillelisten kan ikke brukes, ") + feil + QStringLiteral(": ") +
                       liste,
                   true);
            return false;
        }
        const QByteArray tekst = HentSide(j.rapport, liste, QString(), false);
        // A stopped job returns before the empty-text check, so stopping logs no fetch error.
        if (j.avbrutt) return false;
        if (tekst.isEmpty()) {
            j.logg(QStringLiteral("Feil! Greide ikke å hente spillelisten ") + liste, true);
            return false;
        }
        j.listetekster.insert(liste, tekst);
        const Medieliste m = LesMedieliste(tekst, liste);
        // A complete list promises its length; the shortest promise counts,
        // so that tracks of slightly different lengths all pass.
        if (m.slutt && m.sekunder > 0)
            j.forventetSek = j.forventetSek > 0 ? std::min(j.forventetSek, m.sekunder) : m.sekunder;
        const QString egen = opphav(liste);
        if (j.vakt) j.vakt->tillat(liste);
        for (const QString& a : m.adresser) {
            const QString f = AdresseFeil(a, http);
            if (!f.isEmpty()) {
                j.logg(QStringLiteral("Feil! Spillelisten ") + liste +
                           QStringLiteral(" viser til en adresse som ikke kan brukes, ") + f +
                           QStringLiteral(": ") + a,
                       true);
                return false;
            }
            // ffmpeg checks the certificate of the playlist's own host, but
            // not of the hosts it is sent on to.
            const QString o = opphav(a);
            if (j.vakt && erHttps(a)) j.vakt->tillat(a);
            // Plain http, the playlist's own origin and origins already accepted skip the
            // certificate check, so each further https origin is checked once per call.
            if (!erHttps(a) || o == egen || stolerPa.contains(o)) continue;
            const QString grunn = SjekkSikkerVert(j.rapport, a);
            if (j.avbrutt) return false;
            if (!grunn.isEmpty()) {
                j.logg(QStringLiteral("Feil! Kan ikke hente fra ") + QUrl(a).host() + QStringLiteral(", ") +
                           grunn,
                       true);
                return false;
            }
            stolerPa.insert(o);
        }
    }
    return true;
}

Nedlastfeil NedlastFeil(const ProsessUtfall& u, const QString& fil, const QStringList& avvist) {
    const QString nektet = QStringLiteral("ffmpeg ble sendt til en adresse som ikke er tillatt (");
    // Order matters: a refusal by the gate, then ffmpeg's own whitelist message, then a failed
    // start give provIgjen false; the later reasons keep the default true and are retried.
    if (!avvist.isEmpty()) return {nektet + avvist.first() + QLatin1Char(')'), false};
    for (const QString& l : u.merket)
        if (l.contains(QLatin1String("not on whitelist"))) return {nektet + l + QLatin1Char(')'), false};
    if (!u.startet) return {u.grunn(), false};
    if (u.stoppet) return {QStringLiteral("stoppet etter 15 sekunder uten fremdrift")};
    if (!u.merket.isEmpty())
        return {QStringLiteral("deler av strømmen mangler (") + u.merket.first() + QLatin1Char(')')};
    if (StegFeilet(u)) return {u.grunn()};
    if (!SluttfilLaget(fil)) return {QStringLiteral("ingen fil ble laget")};
    return {};
}

namespace {

// Waits while the thread's events run, until the pause is over or the job stopped.
void pause(const Jobb& j, int ms) {
    QElapsedTimer ur;
    ur.start();
    // The wait checks its condition in slices of at most 100 ms: a 4000 ms pause polls every 100
    // ms, a 0 ms pause ends at the first check.
    VentMensPumper(
        j.rapport, [&] { return j.avbrutt || j.rapport.lukkes() || ur.elapsed() >= ms; }, {},
        std::clamp(ms, 1, 100));
}

} // namespace

bool LastNedMedForsok(Jobb& j, const Kommando& k, const QString& fil) {
    for (int forsok = 1;; ++forsok) {
        const ProsessUtfall u = KjorMedVakt(j, k);
        if (j.avbrutt) return false;
        const Nedlastfeil feil = NedlastFeil(u, fil, j.vakt ? j.vakt->avvist() : QStringList());
        if (feil.grunn.isEmpty()) return true;
        // With AntallForsok 3, failures on tries 1 and 2 retry after 1× and 2× the pause; a third
        // failure, or one not worth retrying, ends with one "Feil!" line.
        if (forsok >= AntallForsok || !feil.provIgjen) {
            j.logg(QStringLiteral("Feil! Nedlastingen mislyktes: ") + feil.grunn, true);
            return false;
        }
        j.logg(QStringLiteral("Prøver igjen (%1 av %2) etter feil: %3")
                   .arg(forsok + 1)
                   .arg(AntallForsok)
                   .arg(feil.grunn));
        pause(j, forsok * forsokPause);
        if (j.avbrutt) return false;
    }
}

QString SjekkHelhet(const Jobb& j, const QString& fil, bool video, int lydspor, int tekstspor,
                    bool matroskaSelv) {
    // A Matroska file's headers say as much as ffprobe would, without its start-up.
    Medieinnhold m;
    // When the program's own Matroska reader cannot read the file, m.lest stays false and ffprobe
    // is used instead.
    if (matroskaSelv) m = LesMatroska(fil);
    if (!m.lest) {
        const QString ffprobe = FfprobeSti(j.oppsett.ffmpeg);
        if (!QFileInfo(ffprobe).isFile()) {
            j.logg(QStringLiteral(
                "Info: Fant ikke ffprobe ved siden av ffmpeg, kan ikke kontrollere at filen er hel"));
            // Without ffprobe the empty result counts as whole; only the Info line tells that
            // nothing was checked.
            return QString();
        }
        m = LesMedieinnhold(j.rapport, ffprobe, fil);
    }
    const QString start = QStringLiteral("Feil! Filen er ufullstendig: ");
    if (!m.lest) return start + QStringLiteral("ffprobe kan ikke lese den");
    if (video && m.antall(QStringLiteral("video")) == 0) return start + QStringLiteral("bildesporet mangler");
    const int lyd = m.antall(QStringLiteral("audio"));
    // An audio-only file needs at least one audio track even when lydspor is 0; a video file needs
    // lydspor.
    if (lyd < std::max(lydspor, video ? 0 : 1))
        return start + QStringLiteral("%1 av %2 lydspor").arg(lyd).arg(std::max(lydspor, 1));
    const int tekst = m.antall(QStringLiteral("subtitle"));
    if (tekst < tekstspor) return start + QStringLiteral("%1 av %2 tekstspor").arg(tekst).arg(tekstspor);
    // No promised length means no length check; the track counts above are all that is tested.
    if (j.forventetSek <= 0) return QString();
    // For a promise of 180 s the file may run from 178 s (180 − max(2, 1.8)) to 189 s (180 +
    // max(3, 9)); for 3600 s, from 3564 s to 3780 s.
    const double grense = j.forventetSek - std::max(2.0, j.forventetSek / 100);
    // Much longer than promised is no whole programme either: something else
    // (an old version's segments, another file) went into it.
    const double tak = j.forventetSek + std::max(3.0, j.forventetSek / 20);
    for (const SporLengde& s : m.spor) {
        if (s.type != QLatin1String("audio") && s.type != QLatin1String("video")) continue;
        // A track without its own length takes the container's; if both are unknown (negative),
        // neither limit can fail.
        const double lengde = s.sekunder >= 0 ? s.sekunder : m.sekunder;
        const QString hva =
            s.type == QLatin1String("video") ? QStringLiteral(" (bilde)") : QStringLiteral(" (lyd)");
        if (lengde >= 0 && lengde < grense)
            return start + Klokketid(lengde) + QStringLiteral(" av ") + Klokketid(j.forventetSek) + hva;
        if (lengde > tak)
            return QStringLiteral("Feil! Filen er lengre enn lovet: ") + Klokketid(lengde) +
                   QStringLiteral(" av ") + Klokketid(j.forventetSek) + hva;
    }
    return QString();
}

bool ErHel(Jobb& j, const QString& uferdig, bool video, int lydspor, int tekstspor, bool matroskaSelv) {
    // Naming the file as unfinished lets a window closed during the check remove it; the mark is
    // cleared as soon as the check returns.
    j.sluttfilUnderArbeid = uferdig;
    const QString feil = SjekkHelhet(j, uferdig, video, lydspor, tekstspor, matroskaSelv);
    j.sluttfilUnderArbeid.clear();
    // A stopped job gives false without logging the check's message.
    if (j.avbrutt) return false;
    if (!feil.isEmpty()) j.logg(feil, true);
    return feil.isEmpty();
}

bool GiSluttnavn(const Jobb& j, const QString& uferdig, QString& sluttfil, bool overskriv) {
    const QString onsket = sluttfil;
    // With overskriv an existing file is replaced; otherwise a free name beside it is used and
    // sluttfil is changed to it, which the Info line reports.
    if (overskriv ? GiEndeligNavn(uferdig, sluttfil) : GiLedigNavn(uferdig, sluttfil)) {
        if (sluttfil != onsket)
            j.logg(QStringLiteral("Info: ") + onsket +
                   QStringLiteral(" finnes fra før og blir liggende; den nye filen heter ") + sluttfil);
        return true;
    }
    j.logg(QStringLiteral("Feil! Greide ikke å gi ") + uferdig + QStringLiteral(" navnet ") + onsket, true);
    return false;
}

} // namespace vmt
