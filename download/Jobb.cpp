#include "download/Jobb.h"

#include "download/Vakt.h"
#include "platform/Fjerning.h"
#include "web/HentSide.h"

#include <QDir>
#include <QFile>

namespace vmt {

QString Jobb::utMappe() const {
    if (undermappe.isEmpty()) return oppsett.ut;
    const QString mappe = oppsett.ut + QLatin1Char('/') + undermappe;
    if (!QDir().mkpath(mappe)) logg(QStringLiteral("Feil! Kunne ikke lage mappen ") + mappe, true);
    return mappe;
}

void Jobb::vis(const Fremdrift& ny) {
    if (ny == fremdrift) return;
    fremdrift = ny;
    if (vedFremdrift) vedFremdrift(fremdrift);
}

void Jobb::settFremdrift(int posisjon) {
    Fremdrift f = fremdrift;
    f.posisjon = posisjon;
    vis(f);
}

void Jobb::settFremdriftMax(int maks) {
    Fremdrift f = fremdrift;
    f.maks = maks;
    vis(f);
}

void Jobb::settFremdriftHint(const QString& hint) {
    Fremdrift f = fremdrift;
    f.hint = hint;
    vis(f);
}

void Jobb::visFremdrift(bool synlig) {
    Fremdrift f = fremdrift;
    f.synlig = synlig;
    vis(f);
}

void Jobb::settStorrelseTekst(const QString& tekst) {
    Fremdrift f = fremdrift;
    f.tekst = tekst;
    vis(f);
}

void Jobb::visStorrelseTekst(bool synlig) {
    Fremdrift f = fremdrift;
    f.tekstSynlig = synlig;
    vis(f);
}

void Jobb::tikk() {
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
