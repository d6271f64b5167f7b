#include "download/Jobb.h"

#include "download/Nedlasting.h"
#include "platform/Fjerning.h"
#include "shell/Vindu.h"
#include "web/HentSide.h"

#include <QFile>
#include <QHash>

namespace vmt {

namespace {
QHash<Vindu*, Jobb*>& jobber() {
    static QHash<Vindu*, Jobb*> h;
    return h;
}
} // namespace

AktivJobb::AktivJobb(Vindu& v, Jobb& j) : m_v(v) {
    jobber().insert(&v, &j);
}
AktivJobb::~AktivJobb() {
    jobber().remove(&m_v);
}

bool JobbKjorer(Vindu& v) {
    return jobber().contains(&v);
}

bool JobbAvbrutt(Vindu& v) {
    const Jobb* j = jobber().value(&v);
    return j && j->avbrutt;
}

bool BeholdFiler(Vindu& v) {
    return v.valg(Valg::Debug) && v.valg(Valg::DebugFiler);
}

bool SlettMedMindreBeholdt(Vindu& v, const QString& fil) {
    if (BeholdFiler(v)) {
        v.LoggLinje(QStringLiteral("Debug: ") + fil + QStringLiteral(" ble ikke slettet"));
        return true;
    }
    if (fil.isEmpty() || !QFile::exists(fil)) return true;
    return FjernFil(v, fil);
}

QStringList Kildefiler(const Jobb& j) {
    QStringList f{j.NedlastFilnavn, j.LydFilnavn};
    for (const RemuxSpor& s : j.lydspor)
        f << s.fil;
    return f << j.program.SrtFilnavn << j.program.VttFilnavn << j.program.KapFilnavn << j.MetaFilnavn
             << j.program.BildeFilnavn;
}

void AvbrytJobb(Vindu& v) {
    Jobb* j = jobber().value(&v);
    if (!j) return;
    j->avbrutt = true;
    v.tilstand().KillMe = true;
    AvbrytHenting(v);
    StoppProsess(v);

    // What was downloaded stays for another try, named in the log; only the
    // scratch files of the post-processing go.
    if (!BeholdFiler(v))
        for (const QString& f : {j->MetaFilnavn, j->ReplayFilnavn})
            if (!f.isEmpty()) QFile::remove(f);
    // A final file cut off in the middle is no use to anyone.
    if (!j->sluttfilUnderArbeid.isEmpty()) QFile::remove(j->sluttfilUnderArbeid);
    QStringList beholdt;
    for (const QString& f : {j->NedlastFilnavn, j->LydFilnavn, j->program.SrtFilnavn, j->program.VttFilnavn,
                             j->program.KapFilnavn, j->program.BildeFilnavn})
        if (!f.isEmpty() && QFile::exists(f) && !beholdt.contains(f)) beholdt << f;
    if (!beholdt.isEmpty())
        v.LoggLinje(QStringLiteral("Info: Beholder de midlertidige filene: ") +
                    beholdt.join(QStringLiteral(", ")));
}

} // namespace vmt
