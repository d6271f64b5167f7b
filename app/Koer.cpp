// Episode queues: a series, season or podcast saved one episode at a time,
// each a row of the download list; a file that is there and whole is skipped.
#include "app/Serieko.h"

#include "analysis/Analyse.h"
#include "analysis/DagensSvt.h"
#include "analysis/Katalog.h"
#include "analysis/Kjoring.h"
#include "download/Etterbehandling.h"
#include "download/Fulgte.h"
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

const char* const Endelser[] = {".mkv", ".m4a", ".mp3"};

// The folder of a queue's episode: the output folder or the naming rule's below it.
QString KoMappe(const QString& ut, const KoEpisode& e) {
    return e.mappe.isEmpty() ? ut : ut + QLatin1Char('/') + e.mappe;
}

// The final files an earlier run or this one made for the name.
QStringList Ferdigfiler(const QString& mappe, const QString& navn) {
    QStringList filer;
    for (const char* endelse : Endelser) {
        const QString e = QLatin1String(endelse);
        const QString fil = Sluttfil(mappe, navn, e, e != QLatin1String(".mkv"));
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
QString FinnFfprobe(const QString& ffmpeg) {
    const QString sti = FfprobeSti(ffmpeg);
    if (sti.contains(QLatin1Char('/')) || sti.contains(QLatin1Char('\\')))
        return QFileInfo(sti).isExecutable() ? sti : QString();
    return QStandardPaths::findExecutable(sti).isEmpty() ? QString() : sti;
}

// The check of finished files for one run of the queue.
struct Sjekk {
    QString ffprobe; // empty: ffprobe is missing and no file can be checked
    bool meldt = false;

    // The first of the files that is whole; empty when none is (or none can be checked).
    QString hel(Rapport& v, const QString& ffmpeg, const QStringList& filer) {
        if (filer.isEmpty()) return {};
        if (ffprobe.isEmpty()) {
            if (!meldt)
                v.LoggLinje(
                    QStringLiteral("Feil! Fant ikke ffprobe (%1), som hører til ffmpeg; kan ikke sjekke "
                                   "om lagrede filer er hele")
                        .arg(FfprobeSti(ffmpeg)),
                    true);
            meldt = true;
            return {};
        }
        for (const QString& fil : filer)
            if (ErHel(LesMedieinnhold(v, ffprobe, fil))) return fil;
        return {};
    }
};

void LoggStoppet(Rapport& v, int gjenstar, int antall) {
    v.LoggLinje(QStringLiteral("Køen ble stoppet; %1 av %2 episoder gjenstår").arg(gjenstar).arg(antall));
}

} // namespace

QString KoOppsummering(const KoResultat& r, int antall) {
    QString t = QStringLiteral("%1 av %2 episoder lagret").arg(r.laget).arg(antall);
    if (r.fantes > 0) t += QStringLiteral(", %1 fantes fra før").arg(r.fantes);
    if (!r.feilet.isEmpty()) t += QStringLiteral(", %1 feilet").arg(r.feilet.size());
    if (!r.ulest.isEmpty()) t += QStringLiteral(", %1 ikke lest fra episodelisten").arg(r.ulest.size());
    if (r.avbrutt) t += QStringLiteral(", køen ble stoppet");
    return t;
}

// --- Queues

void Serieko::kjorEpisode(const KoEpisode& e, const std::function<bool()>& filerEndret) {
    m_navn = e.navn;
    m_s.fjernAnalysefiler();
    m_mappe = e.mappe;
    m_meta = e.meta;
    m_s.m_program = Program();
    m_s.settAdresse(e.adresse, Kilde::Episodeliste);
    const Program p = m_s.m_program;
    if (filerEndret() || m_s.m_v.lukkes()) {
        m_navn.clear();
        return;
    }
    if (m_avbrutt) {
        // Stopped while the episode was analysed: its streams are not offered.
        m_navn.clear();
        m_s.utenFil();
        return;
    }
    if (p.adresse == e.adresse && p.forhandsvalg >= 0 && p.forhandsvalg < p.strommer.size())
        m_s.m_jobber->lastNed(p.forhandsvalg, e.navn, m_s.m_tittel);
    m_navn.clear();
}

void Serieko::KjorKoNarLedig(const QVector<KoEpisode>& ko) {
    if (!m_s.opptatt()) {
        KjorKo(ko);
        // What was put in line while the queue ran goes next.
        m_s.kjorVentende();
        return;
    }
    // Inside a running job a queue would start a second job beside it.
    m_s.m_venter << Styring::Ventende{0, ko};
    m_s.m_v.LoggLinje(
        QStringLiteral("Køen med %1 episoder venter på tur i nedlastingslisten.").arg(ko.size()));
}

KoResultat Serieko::KjorKo(const QVector<KoEpisode>& ko, const QStringList& ulest) {
    KoResultat r;
    r.ulest = ulest;
    Sjekk sjekk{FinnFfprobe(m_s.m_oppsett.ffmpeg)};
    m_avbrutt = false;
    m_kjorer = true;
    m_sisteFil.clear();
    m_ikkeNotert = false;
    m_lagret.reset();
    // Each episode's analysis notes its own address; afterwards the address
    // the queue came from is the one the intake has taken.
    const QString forKo = m_s.inntak().sisteUrl();
    const int antall = int(ko.size());
    for (int i = 0; i < antall; ++i) {
        if (m_avbrutt || m_s.m_v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(m_s.m_v, antall - i, antall);
            break;
        }
        // No address from the clipboard or a drop starts between episodes.
        m_s.m_v.settFase(Fase::Analyserer);
        m_s.m_v.visKoPlass(i + 1, antall);
        const KoEpisode& e = ko[i];
        const QString teller = QStringLiteral("Episode %1 av %2").arg(i + 1).arg(antall);
        const QString mappe = KoMappe(m_s.m_oppsett.ut, e);
        const QStringList fra = Ferdigfiler(mappe, e.navn);
        if (const QString hel = sjekk.hel(m_s.m_v, m_s.m_oppsett.ffmpeg, fra); !hel.isEmpty()) {
            m_s.m_v.LoggLinje(teller + QStringLiteral(": ") + e.navn +
                              QStringLiteral(" finnes fra før, hopper over"));
            ++r.fantes;
            episodeLagret(e, hel, false);
            continue;
        }
        if (fra.isEmpty())
            m_s.m_v.LoggLinje(teller + QStringLiteral(": ") + e.navn);
        else
            // The job writes the final file anew; the old one stays until then.
            m_s.m_v.LoggLinje(
                teller + QStringLiteral(": ") + e.navn +
                (sjekk.ffprobe.isEmpty()
                     ? QStringLiteral(" finnes fra før, men kan ikke sjekkes; laster ned på nytt")
                     : QStringLiteral(" finnes fra før, men filen er uleselig eller ufullstendig (%1); "
                                      "laster ned på nytt")
                           .arg(fra.join(QStringLiteral(", ")))));
        if (m_s.m_v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(m_s.m_v, antall - i, antall);
            break;
        }
        const QVector<Filmerke> for_ = Merker(fra);
        kjorEpisode(e, [&] { return Merker(Ferdigfiler(mappe, e.navn)) != for_; });
        const QStringList etter = Ferdigfiler(mappe, e.navn);
        const bool ny = Merker(etter) != for_;
        // Without ffprobe a file the episode made or replaced is taken on trust.
        const QString hel = sjekk.ffprobe.isEmpty() ? (ny ? etter.value(0) : QString())
                                                    : sjekk.hel(m_s.m_v, m_s.m_oppsett.ffmpeg, etter);
        if (!hel.isEmpty()) {
            ++r.laget;
            episodeLagret(e, hel, true);
        } else if (ny && !etter.isEmpty() && !m_avbrutt && !m_s.m_v.lukkes()) {
            r.feilet << e.navn;
            m_s.m_v.LoggLinje(QStringLiteral("Feil! Episoden %1 (%2) ble lagret, men filen er uleselig eller "
                                             "ufullstendig: %3")
                                  .arg(e.navn, e.adresse, etter.join(QStringLiteral(", "))),
                              true);
        } else if (m_avbrutt || m_s.m_v.lukkes()) {
            // Stopped during this episode: what it left is kept and named by the job.
            r.avbrutt = true;
            LoggStoppet(m_s.m_v, antall - i, antall);
            break;
        } else {
            r.feilet << e.navn;
            m_s.m_v.LoggLinje(
                QStringLiteral("Feil! Episoden %1 (%2) ble ikke lagret").arg(e.navn, e.adresse));
        }
    }
    m_s.inntak().sisteUrl() = forKo;
    m_s.m_v.settFase(Fase::Ledig);
    m_s.m_v.LoggLinje(QStringLiteral("Køen er ferdig: %1 lagret, %2 fantes fra før, %3 feilet")
                          .arg(r.laget)
                          .arg(r.fantes)
                          .arg(r.feilet.size()));
    for (const QString& navn : r.feilet)
        m_s.m_v.LoggLinje(QStringLiteral("Feilet: ") + navn);
    for (const QString& hva : r.ulest)
        m_s.m_v.LoggLinje(QStringLiteral("Ikke lest fra episodelisten: ") + hva);
    r.sisteFil = std::exchange(m_sisteFil, QString());
    m_lagret.reset();
    m_kjorer = false;
    m_s.m_v.visKoSlutt(KoOppsummering(r, antall), r.sisteFil, m_s.valg(Valg::VisNedlastet));
    // Last: the window may take an address it held while the queue ran.
    m_s.m_v.visKoPlass(0, 0);
    return r;
}

void Serieko::episodeLagret(const KoEpisode& e, const QString& fil, bool laget) {
    // Noted by the service's identifier, whoever started the queue: the
    // followed series' check does not fetch it again.
    if (!e.meta.id.isEmpty()) {
        if (!m_lagret) m_lagret.emplace(LagretFil());
        if (m_lagret->feil().isEmpty()) m_lagret->noter(e.meta.id, fil);
        if (!m_lagret->feil().isEmpty() || !m_lagret->lagre()) {
            if (!m_ikkeNotert)
                m_s.m_v.LoggLinje(QStringLiteral("Feil! Greide ikke å notere episoden som lagret: ") +
                                      m_lagret->feil(),
                                  true);
            m_ikkeNotert = true;
        }
    }
    if (vedEpisodeLagret) vedEpisodeLagret(e, fil, laget);
}

bool Serieko::KjorSerieAdresse(const QString& adresse) {
    const KatalogAdresse a = TolkKatalogAdresse(adresse);
    if (a.slag == KatalogSlag::Ingen) return false;
    const bool kommandolinje = m_s.fraKommandolinjen();
    m_s.m_v.settFase(Fase::Analyserer);
    Katalog k = LesKatalog(
        Steg{m_s.m_v, m_s.valg(Valg::Debug), m_s.m_program.adresse, m_s.m_oppsett.temp, m_s.m_tittel}, a);
    k.adresse = adresse;
    if (!k.ok) {
        // A series page without a catalogue document: the page itself is
        // analysed, as any programme page (it may name its newest episode).
        m_s.m_v.LoggLinje(
            QStringLiteral("Info: Fant ingen episodeliste for %1, analyserer siden som ett program")
                .arg(adresse));
        return false;
    }
    // The address is taken: the intake does not offer it again while it
    // stays on the clipboard.
    m_s.inntak().sisteUrl() = adresse;
    const QVector<KoEpisode> ko = KoFraKatalog(k, m_s.m_oppsett.filnavn);
    KoResultat r;
    if (kommandolinje) {
        r = KjorKo(ko, k.feil);
    } else if (!m_s.m_v.visEpisodeliste(k)) {
        m_s.m_v.LoggLinje(
            QStringLiteral("Info: %1 episoder kan lagres. Gi adressen som argument til programmet for å "
                           "lagre alle.")
                .arg(ko.size()));
    }
    m_s.glemAdresse();
    m_s.m_v.settFase(Fase::Ledig);
    if (kommandolinje) m_s.m_v.avslutt(r.alleOk() ? 0 : 1);
    return true;
}

} // namespace vmt
