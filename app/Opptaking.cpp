/*
 * Records a live channel from the command line. It parses an optional minute count and the
 * address, reads the settings and, unless the Debug option is on, drops debug lines from the log.
 * Termination signals are armed with a long grace period, so that a stop still turns the recorded
 * segments into a file. It then fetches the channel, finds the live edge and the programme on air,
 * and fills an Opptak with either a fixed length or that programme's start and end before passing
 * it to TaOpp. The stoppet flag is shared by reference between the signal handler and op.stopp,
 * and it is how a stop reaches the recording.
 */
#include "app/Opptaking.h"

#include "analysis/Direkte.h"
#include "app/Konsollvisning.h"
#include "download/Direkteopptak.h"
#include "platform/Signaler.h"
#include "settings/Innstillinger.h"
#include "web/HentSide.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

namespace vmt {

namespace {

// The longest recording of set length: a day.
constexpr int MaksMinutter = 24 * 60;
// After a stop the recorded segments still become the file (a copy of hours
// of video takes a while): the orderly end gets this long, a second signal
// ends the process at once as ever.
constexpr int OpptaksfristMs = 120000;

// The console view, whose waits let the signals' events run.
class Opptaksvisning : public Konsollvisning {
  public:
    // Running the pending events during the recording's waits lets the signal notifier fire while
    // TaOpp is busy.
    void pump() override { PumpHendelser(); }
};

// Local time to the minute, for example "21:30".
QString Klokke(const QDateTime& t) {
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

bool ErOpptaksadresse(const QString& adresse) {
    // An address counts when LesKanaladresse finds a channel id in it.
    return !LesKanaladresse(adresse).id.isEmpty();
}

int TaOppFraKommandolinjen(const QStringList& argumenter) {
    Opptaksvisning v;
    int minutter = 0;
    QString adresse = argumenter.value(0);
    // Only the first argument is checked for the option. For example, "--minutter 90 ADRESSE"
    // gives 90 minutes and takes the address from the third argument.
    if (adresse == QLatin1String("--minutter")) {
        bool tall = false;
        minutter = argumenter.value(1).toInt(&tall);
        adresse = argumenter.value(2);
        // toInt fails on an empty or non-numeric value, so a missing count is caught here too; the
        // allowed range is 1 to 1440.
        if (!tall || minutter < 1 || minutter > MaksMinutter) {
            v.LoggLinje(QStringLiteral("Feil! --minutter tar et helt antall minutter fra 1 til %1: bruk "
                                       "vmt-strimhent --minutter N ADRESSE")
                            .arg(MaksMinutter));
            return 1;
        }
    }
    const Kanaladresse ka = LesKanaladresse(adresse);
    // Also catches a missing address, since an empty one yields no id.
    if (ka.id.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! \"%1\" er ingen direktesendt kanal som kan tas opp").arg(adresse));
        return 1;
    }

    const Oppsett o = KommandolinjeOppsett(v);
    const bool debug = o.pa(Valg::Debug);
    // Set after KommandolinjeOppsett, so its info line uses LoggLinje's default output. From here
    // on, lines that start with "Debug" are dropped unless the Debug option is on.
    v.vedLogg = [debug](const QString& linje) {
        if (!debug && linje.startsWith(QLatin1String("Debug"))) return;
        std::fprintf(stderr, "%s  %s\n",
                     qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))),
                     linje.toLocal8Bit().constData());
    };
    QDir().mkpath(o.ut);
    QDir().mkpath(o.temp);

    // A stop (SIGTERM, Ctrl+C) ends the recording and keeps what was taken.
    bool stoppet = false;
    std::unique_ptr<QSocketNotifier> signaler;
    // Passes the 120 s grace period that a stopped recording gets to finish its file.
    const int ror = FangAvslutningssignaler(OpptaksfristMs);
    if (ror >= 0) {
        signaler = std::make_unique<QSocketNotifier>(ror, QSocketNotifier::Read);
        QObject::connect(signaler.get(), &QSocketNotifier::activated, [&v, &stoppet, ror] {
            if (const int sig = LesSignal(ror)) {
                v.LoggLinje(QStringLiteral("Fikk %1, avslutter opptaket").arg(SignalNavn(sig)));
                // op.stopp reads this same flag, so the recording sees the stop the next time it
                // checks.
                stoppet = true;
                AvbrytHenting(v);
            }
        });
    }

    const Direktekanal kanal = HentDirektekanal(v, ka, QDateTime::currentDateTimeUtc());
    if (!kanal.feil.isEmpty()) {
        v.LoggLinje(kanal.feil);
        return 1;
    }
    // Plain http is allowed only when the address itself uses it.
    const bool http = adresse.startsWith(QLatin1String("http://"));
    const QDateTime na = Direktekant(v, kanal.master, adresse, http);
    // An invalid time means no live edge was found, and the run ends with 1.
    if (!na.isValid()) return 1;
    // A negative index means that no programme in the channel's list covers that moment.
    const int paLufta = ProgramPaLufta(kanal.programmer, na);

    Opptak op;
    op.ffmpeg = o.ffmpeg;
    op.tempDir = o.temp;
    op.utDir = o.ut;
    op.kanalnavn = kanal.navn;
    op.radio = kanal.radio;
    op.spilleliste = kanal.master;
    op.referer = adresse;
    op.httpTillatt = http;
    op.stopp = [&stoppet] { return stoppet; };
    // A fixed length takes precedence over the schedule; the title is used only when a programme
    // is on air.
    if (minutter > 0) {
        // For example, 90 minutes gives 5400.0 seconds.
        op.sekunder = minutter * 60.0;
        if (paLufta >= 0) op.tittel = kanal.programmer[paLufta].tittel;
        v.LoggLinje(QStringLiteral("Tar opp %1 i %2 minutter").arg(kanal.navn).arg(minutter));
    } else if (paLufta < 0) {
        v.LoggLinje(QStringLiteral("Feil! Kanalens dokumenter sier ikke når programmet som går nå begynte og "
                                   "slutter. Bruk vmt-strimhent --minutter N %1 for å ta opp N minutter.")
                        .arg(adresse));
        return 1;
    } else {
        const Direkteprogram& p = kanal.programmer[paLufta];
        op.tittel = p.tittel;
        // The recording starts at the programme's start, which can lie before now, and the file is
        // named by that start.
        op.fra = p.start;
        op.til = p.slutt;
        op.navnetid = p.start;
        v.LoggLinje(QStringLiteral("Tar opp \"%1\" på %2 (%3–%4) fra starten")
                        .arg(p.tittel, kanal.navn, Klokke(p.start), Klokke(p.slutt)));
    }

    const Opptaksutfall u = TaOpp(v, op);
    if (u.lagret) std::fprintf(stdout, "Lagret: %s\n", u.fil.toLocal8Bit().constData());
    const bool skrevet = std::fflush(stdout) == 0;
    // 0 only when the file was saved, nothing aborted it, no signal stopped it and standard output
    // was flushed. A stopped recording that was saved still prints "Lagret:" but returns 1.
    return u.lagret && !u.avbrutt && !stoppet && skrevet ? 0 : 1;
}

} // namespace vmt
