#include "download/Jobb.h"

#include "download/Lydmeta.h"
#include "download/Vakt.h"
#include "platform/Fjerning.h"
#include "platform/NavneLaas.h"
#include "web/HentSide.h"

#include <QDir>
#include <QFile>

#include <QLocale>
#include <cmath>

#include <algorithm>

namespace vmt {

QString Jobb::utMappe() const {
    if (undermappe.isEmpty()) return oppsett.ut;
    QString mappe = oppsett.ut + QLatin1Char('/') + undermappe;
    if (!QDir().mkpath(mappe)) logg(QStringLiteral("Feil! Kunne ikke lage mappen ") + mappe, true);
    return mappe;
}

bool Jobb::taUtfil(const QString& navn) {
    const QString fil = QDir::cleanPath(utMappe() + QLatin1Char('/') + navn);
    NavneLaas::Utfall utfall;
    std::shared_ptr<NavneLaas> laas = NavneLaas::opprettFor(QStringLiteral("utfil"), fil, utfall);
    if (utfall == NavneLaas::Utfall::FinnesAllerede) {
        logg(QStringLiteral(
                 "Feil! %1 lagres nå av en annen kjøring av programmet; prøv igjen når den er ferdig")
                 .arg(fil),
             true);
        return false;
    }
    // Without a lock file (a runtime folder that cannot be written) the job
    // runs as it always did.
    if (utfall == NavneLaas::Utfall::Tatt) utfilLaas = std::move(laas);
    return true;
}

void Jobb::vis(const Fremdrift& ny) {
    if (ny == fremdrift) return;
    fremdrift = ny;
    if (vedFremdrift) vedFremdrift(fremdrift);
}

void Jobb::settFremdrift(int posisjon) {
    endre(&Fremdrift::posisjon, posisjon);
}

void Jobb::settFremdriftMax(int maks) {
    endre(&Fremdrift::maks, maks);
}

void Jobb::settFremdriftHint(const QString& hint) {
    endre(&Fremdrift::hint, hint);
}

void Jobb::visFremdrift(bool synlig) {
    endre(&Fremdrift::synlig, synlig);
}

void Jobb::settStorrelseTekst(const QString& tekst) {
    endre(&Fremdrift::tekst, tekst);
}

void Jobb::visStorrelseTekst(bool synlig) {
    endre(&Fremdrift::tekstSynlig, synlig);
}

QString HelFremdriftTekst(const Fremdrift& f) {
    if (f.prosent < 0) return {};
    QStringList deler{QStringLiteral("%1 %").arg(f.prosent)};
    if (f.bytePerSek > 0)
        deler << QLocale::system().toString(f.bytePerSek / MB, 'f', 1) + QStringLiteral(" MB/s");
    if (f.sekIgjen >= 0) {
        const qint64 t = f.sekIgjen / 3600, m = f.sekIgjen / 60 % 60, s = f.sekIgjen % 60;
        const QString tid = t > 0 ? QStringLiteral("%1:%2:%3")
                                        .arg(t)
                                        .arg(m, 2, 10, QLatin1Char('0'))
                                        .arg(s, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
        deler << QStringLiteral("ca. ") + tid + QStringLiteral(" igjen");
    }
    return deler.join(QStringLiteral(", "));
}

namespace {
// A guess for the local passes until one has been measured: a remux or a
// measurement over files on disk.
constexpr double LokalBytePerSek = 40.0 * MB;
} // namespace

void Jobb::helFremdrift(qint64 gjort, qint64 totalt, double fart, bool eksakt) {
    if (totalt <= 0) return;
    gjort = std::clamp<qint64>(gjort, 0, totalt);
    const qint64 na = MonotonMs();
    const qint64 ned = totalt / 2; // the downloads' share
    const bool lokalt = gjort > ned;
    if (fart > 0) m_helFart = m_helFart > 0 ? 0.7 * m_helFart + 0.3 * fart : fart;

    // Each half at its own speed: the downloads' from what they brought in
    // the job's time so far (or as the fetcher measures it), the local
    // passes' from their own readings, else the guess.
    double lokalFart = LokalBytePerSek;
    double lokalMalt = 0;
    if (lokalt) {
        if (m_lokalStart < 0) {
            m_lokalStart = na;
            m_lokalFra = gjort;
        } else if (na > m_lokalStart && gjort > m_lokalFra) {
            lokalMalt = double(gjort - m_lokalFra) * 1000.0 / double(na - m_lokalStart);
            lokalFart = lokalMalt;
        }
    }
    const double sek = double(na - m_helStart) / 1000.0;
    const double nettFart = m_helFart > 0 ? m_helFart : (sek > 0 && gjort > 0 ? double(gjort) / sek : 0);
    double igjen = -1;
    if (lokalt)
        igjen = double(totalt - gjort) / lokalFart;
    else if (nettFart > 0)
        igjen = double(ned - gjort) / nettFart + double(totalt - ned) / lokalFart;

    Fremdrift f = fremdrift;
    // The share of the job's time: what has gone of what has gone and what is left.
    int prosent = int(gjort * 100 / totalt);
    if (igjen >= 0 && sek > 0) prosent = int(100.0 * sek / (sek + igjen));
    // Full only once the job has ended, and never back.
    m_helProsent = std::max(m_helProsent, std::min(99, prosent));
    f.prosent = m_helProsent;
    f.bytePerSek = lokalt ? lokalMalt : nettFart; // the speed of the step at hand, once measured
    f.sekIgjen = igjen >= 0 ? qint64(std::llround(igjen)) : -1;
    f.eksakt = eksakt;
    vis(f);
}

void Jobb::helFremdriftAvFiler() {
    // The segment fetcher reports for itself while it runs.
    if (hentetByte >= 0 && UtFilnavn.isEmpty() && malingFremdrift.isEmpty()) return;
    QStringList nedlastinger{NedlastFilnavn, LydFilnavn};
    for (const RemuxSpor& s : lydspor)
        nedlastinger << s.fil;
    nedlastinger.removeDuplicates();
    nedlastinger.removeAll(QString());
    qint64 lastet = std::max<qint64>(hentetByte, 0);
    if (hentetByte < 0)
        for (const QString& fil : nedlastinger)
            lastet += std::max<qint64>(FilStorrelse(fil), 0);
    if (!malingFremdrift.isEmpty()) {
        // A measurement reads what was downloaded, from start to end.
        const double malt = malingSek > 0 ? std::min(1.0, MaltTid(LesFil(malingFremdrift)) / malingSek) : 0;
        if (lastet > 0) helFremdrift(lastet + qint64(malt * double(lastet)), 2 * lastet);
        return;
    }
    const bool remux = !UtFilnavn.isEmpty() && !nedlastinger.contains(UtFilnavn);
    if (remux) {
        if (lastet > 0) helFremdrift(lastet + std::max<qint64>(FilStorrelse(UtFilnavn), 0), 2 * lastet);
    } else {
        const qint64 ventet = std::max(ventetByte, lastet);
        if (ventet > 0) helFremdrift(lastet, 2 * ventet);
    }
}

void Jobb::tikk() {
    helFremdriftAvFiler();
    if (!malingFremdrift.isEmpty() && malingSek > 0) {
        // The measurement's own bar: how much of the sound it has been through.
        const double malt = MaltTid(LesFil(malingFremdrift));
        settFremdriftMax(100);
        settFremdrift(int(std::clamp(100.0 * malt / malingSek, 0.0, 100.0)));
    }
    if (UtFilnavn.isEmpty()) {
        visStorrelseTekst(false);
        return;
    }
    // A file that does not exist yet is neither shown nor timed.
    const qint64 storrelse = FilStorrelse(UtFilnavn);
    if (storrelse < 0) return;

    Fremdrift f = fremdrift;
    f.tekst = StorrelseTekst(storrelse);
    f.tekstSynlig = true;
    f.posisjon = int(storrelse / MB);
    const qint64 na = MonotonMs();
    if (storrelse != SisteLen) {
        SisteTid = na;
        SisteLen = storrelse;
        if (storrelse / MB > f.maks) f.maks = NyMaks(f.maks);
        vis(f);
        return;
    }
    vis(f);
    if (!KillMe && na - SisteTid > StoppEtterMs) {
        // Set before logging: the log lets the timer run again.
        KillMe = true;
        if (valg(Valg::Debug))
            logg(QStringLiteral("Debug: Time-out, lukker prosess etter 15 sekunder inaktivitet."));
    }
}

void Jobb::avbryt() {
    if (avbrutt) return;
    avbrutt = true;
    KillMe = true;
    AvbrytHenting(rapport);
    StoppProsess(rapport);

    // What was downloaded stays for another try, named in the log; only the
    // scratch files of the post-processing go.
    if (!beholdFiler())
        for (const QString& f : {MetaFilnavn, ReplayFilnavn})
            if (!f.isEmpty()) QFile::remove(f);
    // A final file cut off in the middle is no use to anyone.
    if (!sluttfilUnderArbeid.isEmpty()) QFile::remove(sluttfilUnderArbeid);
    QStringList beholdt;
    for (const QString& f : {NedlastFilnavn, LydFilnavn, program.SrtFilnavn, program.VttFilnavn,
                             program.KapFilnavn, program.BildeFilnavn})
        if (!f.isEmpty() && QFile::exists(f) && !beholdt.contains(f)) beholdt << f;
    if (!beholdt.isEmpty())
        logg(QStringLiteral("Info: Beholder de midlertidige filene: ") + beholdt.join(QStringLiteral(", ")));
}

bool SlettMedMindreBeholdt(const Jobb& j, const QString& fil) {
    return SlettMedMindreBeholdt(j.rapport, j.beholdFiler(), fil);
}

QStringList Kildefiler(const Jobb& j) {
    QStringList f{j.NedlastFilnavn, j.LydFilnavn};
    for (const RemuxSpor& s : j.lydspor)
        f << s.fil;
    return f << j.program.SrtFilnavn << j.program.VttFilnavn << j.program.KapFilnavn << j.MetaFilnavn
             << j.program.BildeFilnavn;
}

} // namespace vmt
