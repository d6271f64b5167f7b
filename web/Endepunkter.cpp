/*
 * Keeps the service addresses in one store for the whole process. The first call to endepunkter()
 * fills every field with its built-in default, then lays over it the accepted lines of the INI
 * file that the environment variable names. Refused or unknown lines become messages.
 * lesEndepunkterPaNytt repeats the whole read, and loggEndepunkter writes out the messages. The
 * table felter ties each key name to its Endepunkter member and default, so defaults, reading and
 * logging share one list.
 */
#include "web/Endepunkter.h"

#include "platform/Rapport.h"

#include <QFile>

namespace vmt {

namespace {

struct Felt {
    const char* navn;
    // Member pointer: written and read as t.verdier.*f.verdi, so one loop serves every field.
    QString Endepunkter::*verdi;
    const char* standard;
};

const Felt felter[] = {
    {"ProgramApi", &Endepunkter::ProgramApi, "https://psapi.vmt.no"},
    {"ProgramApiAlt1", &Endepunkter::ProgramApiAlt1, "https://psapi-ne.vmt.no"},
    {"ProgramApiAlt2", &Endepunkter::ProgramApiAlt2, "https://psapi-we.vmt.no"},
    {"TvWeb", &Endepunkter::TvWeb, "https://tv.vmt.no"},
    {"Domene", &Endepunkter::Domene, "vmt.no"},
    {"BarneDomene", &Endepunkter::BarneDomene, "vmtsuper.no"},
    {"SvtPlay", &Endepunkter::SvtPlay, "www.svtplay.se"},
    {"SvtFlow", &Endepunkter::SvtFlow, "www.svtflow.se"},
    {"OppetArkiv", &Endepunkter::OppetArkiv, "www.oppetarkiv.se"},
    {"Aftenposten", &Endepunkter::Aftenposten, "aftenposten.no"},
    {"Vgtv", &Endepunkter::Vgtv, "www.vgtv.no"},
    {"VideoApi", &Endepunkter::VideoApi, "svp.vg.no"},
    {"SvtVideoApi", &Endepunkter::SvtVideoApi, "https://api.svt.se"},
    {"VgtvTv", &Endepunkter::VgtvTv, "tv.vg.no"},
    {"VmtSok", &Endepunkter::VmtSok, "https://search.tv.api.vmt.no"},
};

struct Lager {
    bool lest = false;
    Endepunkter verdier;
    QStringList feil; // "Feil! ..." lines for loggEndepunkter
};

// Function-local static: one store per process, built on the first call and changed only by les.
Lager& tilstand() {
    static Lager t;
    return t;
}

// Why a configured value cannot be used, or empty when it can. The Accept
// header and the player cookies of the page fetcher are chosen from the
// address text, so these two rules keep them going to the right hosts.
QString avvisning(const QString& navn, const QString& verdi) {
    // A blank value is refused, so the default set before it stays in force.
    if (verdi.trimmed().isEmpty()) return QStringLiteral("verdien er tom");
    const bool kringkaster = navn.startsWith(QLatin1String("ProgramApi")) || navn == QLatin1String("TvWeb") ||
                             navn == QLatin1String("Domene") || navn == QLatin1String("BarneDomene");
    if (navn == QLatin1String("ProgramApi") && verdi.contains(QLatin1String("psapi-")))
        return QStringLiteral("adressen kan ikke inneholde \"psapi-\"");
    if ((navn == QLatin1String("ProgramApiAlt1") || navn == QLatin1String("ProgramApiAlt2")) &&
        !verdi.contains(QLatin1String("psapi-")))
        return QStringLiteral("adressen må inneholde \"psapi-\"");
    if (kringkaster && !verdi.contains(QLatin1String("vmt")))
        return QStringLiteral("adressen må inneholde \"vmt\"");
    return QString();
}

void les(Lager& t) {
    // Resetting first drops the values and messages of an earlier read, so a reread never keeps
    // stale errors.
    t = Lager();
    t.lest = true;
    for (const Felt& f : felter)
        t.verdier.*f.verdi = QString::fromLatin1(f.standard);

    const QString fil = qEnvironmentVariable("VMT_STRIMHENT_ENDEPUNKTER");
    // With the variable unset, only the defaults apply and no message is recorded.
    if (fil.isEmpty()) return;
    QFile inn(fil);
    if (!inn.open(QIODevice::ReadOnly)) {
        t.feil << QStringLiteral("Feil! Kan ikke lese endepunktfilen %1").arg(fil);
        return;
    }
    // A plain reader: one "key=value" per line, under [Endepunkter]; values
    // are taken literally (no list or escape rules).
    bool iSeksjon = false;
    for (const QByteArray& radBytes : inn.readAll().split('\n')) {
        // trimmed() also strips a trailing '\r', so files with CR LF line ends read the same.
        const QString rad = QString::fromUtf8(radBytes).trimmed();
        if (rad.isEmpty() || rad.startsWith(QLatin1Char(';')) || rad.startsWith(QLatin1Char('#'))) continue;
        if (rad.startsWith(QLatin1Char('['))) {
            // Any other section header turns reading off until [Endepunkter] appears again. Keys
            // before the first header are ignored.
            iSeksjon = rad == QLatin1String("[Endepunkter]");
            continue;
        }
        const qsizetype lik = rad.indexOf(QLatin1Char('='));
        // Lines outside the section or without '=' are skipped silently. Key names are compared
        // case-sensitively.
        if (!iSeksjon || lik < 0) continue;
        const QString navn = rad.left(lik).trimmed();
        const QString verdi = rad.mid(lik + 1).trimmed();
        const Felt* felt = nullptr;
        for (const Felt& f : felter)
            if (navn == QLatin1String(f.navn)) felt = &f;
        if (!felt) {
            t.feil << QStringLiteral("Feil! Ukjent endepunkt %1 i %2").arg(navn, fil);
            continue;
        }
        const QString grunn = avvisning(navn, verdi);
        if (!grunn.isEmpty()) {
            // The default already in the field stays. When a key is repeated, the last accepted
            // line wins.
            t.feil << QStringLiteral("Feil! Endepunkt %1=%2 i %3 er avvist (%4), bruker %5")
                          .arg(navn, verdi, fil, grunn, QString::fromLatin1(felt->standard));
            continue;
        }
        t.verdier.*felt->verdi = verdi;
    }
}

} // namespace

const Endepunkter& endepunkter() {
    Lager& t = tilstand();
    if (!t.lest) les(t);
    return t.verdier;
}

void lesEndepunkterPaNytt() {
    les(tilstand());
}

void loggEndepunkter(Rapport& r, bool debug) {
    // Calling endepunkter() first makes sure the file has been read before its messages are
    // logged.
    const Endepunkter& e = endepunkter();
    for (const QString& linje : tilstand().feil)
        r.LoggLinje(linje, true);
    if (!debug) return;
    for (const Felt& f : felter)
        r.LoggLinje(QStringLiteral("Debug: Endepunkt %1=%2").arg(QLatin1String(f.navn), e.*f.verdi));
}

} // namespace vmt
