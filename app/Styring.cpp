#include "app/Styring.h"

#include "analysis/Analyse.h"
#include "analysis/DagensSvt.h"
#include "analysis/Katalog.h"
#include "analysis/Kjoring.h"
#include "download/Etterbehandling.h"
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
#include <QTemporaryFile>

#include <exception>
#include <utility>

namespace vmt {

Styring::Styring(Visning& v, const QStringList& argumenter, const QString& programMappe)
    : m_v(v), m_argumenter(argumenter), m_programMappe(programMappe) {}

Styring::~Styring() {
    // A programme analysed and never downloaded is given up with the window.
    fjernAnalysefiler();
}

void Styring::fjernAnalysefiler(const QStringList& behold) {
    const QStringList filer = std::exchange(m_program.tempfiler, QStringList());
    const bool debugBehold = valg(Valg::Debug) && valg(Valg::DebugFiler);
    for (const QString& fil : filer)
        if (!behold.contains(fil) && QFileInfo::exists(fil)) SlettMedMindreBeholdt(m_v, debugBehold, fil);
}

// Writes a test file into each working folder; names the first folder that
// cannot be written, or returns an empty text when all can. Each test file
// has a fresh name made where none was (never a file or link someone left
// under a known name), and goes again at once.
QString Styring::SkrivetestFeiler() const {
    const QStringList mapper = {m_oppsett.ut, m_oppsett.temp, m_programMappe};
    for (const QString& mappe : mapper) {
        QTemporaryFile f(mappe + QStringLiteral("/skrivetest-XXXXXX.txt"));
        const QByteArray linje = "Tester skrivetilgang - Kanskje ikke nok rettigheter?\r\n";
        if (!f.open() || f.write(linje) != linje.size() || !f.flush()) return mappe;
    }
    return {};
}

void Styring::analyserAdressen() {
    const QString adresse = m_url;
    // No new address while a job runs; an emptied field starts nothing.
    if (adresse.isEmpty() || m_jobb) return;
    analyserAdresse(adresse);
    // What waited for this analysis (and the job it may have run) goes next.
    kjorVentende();
}

void Styring::analyserAdresse(const QString& adresse) {
    // Addresses taken from here on wait their turn; nested runs keep the flag.
    struct Flagg {
        bool& f;
        bool for_;
        explicit Flagg(bool& flagg) : f(flagg), for_(std::exchange(flagg, true)) {}
        ~Flagg() { f = for_; }
        Flagg(const Flagg&) = delete;
        Flagg& operator=(const Flagg&) = delete;
    } analyserer(m_analyserer);

    m_liste.settTilstand(m_rad, Radtilstand::Analyserer);
    // A series, season or podcast: its episodes, one programme at a time,
    // each a row of its own.
    const int serieRad = m_rad;
    if (m_koNavn.isEmpty() && KjorSerieAdresse(adresse)) {
        m_liste.fjern(serieRad);
        return;
    }
    m_sisteUrl = adresse;
    const bool fraKommandolinje = fraKommandolinjen();
    const int jobberFor = m_jobberStartet;
    // The programme at hand is replaced: what its analysis left goes.
    fjernAnalysefiler();
    // The stream list stays on show until the page has been fetched.
    Program& p = m_program;
    p.adresse = adresse;
    p.tittel.clear();
    p.BildeFilnavn.clear();
    p.SrtFilnavn.clear();
    p.VttFilnavn.clear();
    p.KapFilnavn.clear();
    p.UndertekstSprak.clear();
    p.undertekstspor.clear();

    m_v.settFase(Fase::Analyserer);
    m_v.tilForgrunn();

    QString feil;
    const QString mappe = SkrivetestFeiler();
    if (!mappe.isEmpty())
        m_v.LoggLinje(QStringLiteral("Feil! Manger skrivetilgang til katalogen ") + mappe, true);
    else
        analyser(feil);

    // The row waits for Start with the streams, or ended without any.
    if (const Nedlastingsrad* r = m_liste.rad(m_rad); r && r->tilstand == Radtilstand::Analyserer) {
        m_liste.settTittel(m_rad, m_tittel);
        if (m_program.strommer.isEmpty())
            radSlutt(Radtilstand::Feilet);
        else
            m_liste.settTilstand(m_rad, Radtilstand::Venter);
    }
    // Every run that passed the entry guard ends here. Without a stream list
    // no job will need the analysis's files; a job started from it does, and
    // they go after it or when the programme is replaced.
    if (m_program.strommer.isEmpty()) fjernAnalysefiler();
    m_analyseFeilet = m_program.strommer.isEmpty() && m_jobberStartet == jobberFor;
    m_v.settFase(Fase::Ledig);

    if (!feil.isEmpty()) m_v.visMelding(feil);
    // A scripted run whose analysis came to nothing has no one to wait for.
    if (fraKommandolinje && !m_v.avslutningBedt() && !m_v.harSkjerm() && !m_jobb &&
        m_program.strommer.isEmpty()) {
        m_v.LoggLinje(
            QStringLiteral("Feil! Analysen av adressen fra kommandolinjen ga ingen nedlasting, avslutter."));
        m_v.skrivLoggVedSlutt();
        m_v.avslutt(1);
    }
}

void Styring::analyser(QString& feil) {
    const bool fraKommandolinje = fraKommandolinjen();
    m_v.visProgram(QString(), {}, -1);
    m_program.strommer.clear();

    // Documents fetched ahead live as long as the run that may ask for them.
    Forhandshenting forhand(m_v);
    Kjoring k(m_v, m_oppsett, m_program);
    k.kommandolinje = fraKommandolinje;
    k.ekstraTittel = m_argumenter.value(1);
    k.koEpisode = !m_koNavn.isEmpty();
    k.forhand = &forhand;
    // An error no stage handles (a number that cannot be read, a file that
    // cannot be created) stops the run; the window is given back first.
    try {
        const StromUtfall utfall = Analyser(k);
        k.forhand = nullptr;
        m_tittel = k.tittelFelt;
        if (k.avsluttKode >= 0) m_v.avslutt(k.avsluttKode);
        if (k.tomUrl) glemAdresse();
        if (utfall == StromUtfall::Podkast) {
            LastNedPodkast(Win1252(k.MediaLenke), k.tittelFelt);
        } else {
            QStringList tekster;
            for (const StromOppforing& e : m_program.strommer)
                tekster << e.tekst;
            m_v.visProgram(k.tittelFelt, tekster, tekster.isEmpty() ? -1 : m_program.forhandsvalg);
            // From the command line, and for a row that waited its turn, the
            // pre-selected stream downloads by itself.
            if (utfall == StromUtfall::Strommer && (fraKommandolinje || m_kilde == Kilde::Venteliste)) {
                startNedlasting(m_program.forhandsvalg, k.tittelFelt);
            }
        }
    } catch (const std::exception& e) {
        feil = QString::fromUtf8(e.what());
    } catch (...) {
        feil = QStringLiteral("Ukjent feil under analysen.");
    }
    k.forhand = nullptr;
    if (!feil.isEmpty()) m_v.LoggLinje(QStringLiteral("Feil! ") + feil, true);
}

// --- Jobs

QString Styring::regelNavn(Jobb& j, const QString& tittel) const {
    // A queue's episode was named with the catalogue's values already.
    if (!m_koNavn.isEmpty() || m_oppsett.filnavn.trimmed().isEmpty()) return tittel;
    j.meta.tittel = tittel;
    const RegelNavn r = NavnFraRegel(m_oppsett.filnavn, j.meta);
    j.undermappe = r.mappe;
    return r.navn;
}

void Styring::startJobb(Jobb& j, const QString& tittelFelt) {
    j.tempTittel = tittelFelt;
    if (!m_koNavn.isEmpty()) {
        j.undermappe = m_koMappe;
        j.meta = m_koMeta;
    } else {
        // A single programme: what the analysis knows, under the title on show.
        j.meta = Mediedata{};
        j.meta.tittel = tittelFelt;
        j.meta.adresse = m_program.adresse;
        j.meta.sekunder = m_program.Sekunder;
        j.meta.kanal = TjenesteFraAdresse(m_program.adresse);
        j.undermappe.clear();
    }
    // A queue's episode replaces its own file that was not whole, as the queue said.
    j.overskriv = valg(Valg::OverskrivFiler) || !m_koNavn.isEmpty();
    const int rad = m_rad;
    j.vedFremdrift = [this, rad](const Fremdrift& f) {
        m_liste.settProsent(rad, f.prosent);
        m_v.visFremdrift(f);
    };
    m_liste.settTittel(rad, tittelFelt);
    m_liste.settTilstand(rad, Radtilstand::LasterNed);
    m_jobb = &j;
    ++m_jobberStartet;
    // The job's watchdog ticks on the thread that runs it, while its waits let events run.
    if (!m_vakt) {
        m_vakt = std::make_unique<QTimer>();
        m_vakt->setInterval(500);
        QObject::connect(m_vakt.get(), &QTimer::timeout, [this] { tikkVakt(); });
    }
    m_vakt->start();
    m_v.settFase(Fase::LasterNed);
}

void Styring::jobbenEr(Jobb* j) {
    m_jobb = j;
    if (!j && m_vakt) m_vakt->stop();
}

void Styring::startNedlasting(int valgt, const QString& tittel) {
    // No stream to take, or a job already running: the press is ignored.
    if (m_jobb || valgt < 0 || valgt >= m_program.strommer.size()) return;
    lastNed(valgt, tittel, tittel);
}

void Styring::lastNed(int valgt, const QString& tittel, const QString& tittelFelt) {
    if (!FfmpegFinnes(m_v, m_oppsett)) {
        if (fraKommandolinjen()) m_v.avslutt(1);
        // A row that came by itself has no one to press Start again.
        if (m_kilde == Kilde::Venteliste) {
            radSlutt(Radtilstand::Feilet);
            utenFil();
        }
        return;
    }
    Jobb j(m_v, m_oppsett);
    startJobb(j, tittelFelt);
    LastNed(j, m_program, valgt, regelNavn(j, tittel));
    jobbenEr(nullptr);
    jobbEndte(j);
    if (j.avbruttAvBruker && !m_v.lukkes()) {
        // The job stopped where it stood; the window comes back as after any job.
        m_v.LoggLinje(QStringLiteral("Nedlastingen ble avbrutt."), true);
        utenFil();
    } else if (j.slutt == Jobbslutt::Ferdig) {
        etterJobb(j);
    }
    // However the job ended, the next waiting row goes (not inside an
    // analysis or a queue: they take it when they end).
    kjorVentende();
}

void Styring::jobbEndte(const Jobb& j) {
    // What a job that made no file kept for another try stays, named in the log.
    fjernAnalysefiler(j.lyktes ? QStringList() : Kildefiler(j));
    if (j.lyktes) m_egneFiler << j.UtFilnavn;
    radSlutt(j.lyktes    ? Radtilstand::Ferdig
             : j.avbrutt ? Radtilstand::Avbrutt
                         : Radtilstand::Feilet,
             j.lyktes ? j.ferdigFil : QString());
}

void Styring::LastNedPodkast(const QString& mp3, const QString& tittelFelt) {
    if (m_jobb) return;
    m_v.visProgram(tittelFelt, {}, -1);
    Jobb j(m_v, m_oppsett);
    j.program = m_program;
    startJobb(j, tittelFelt);
    PodkastNedlasting(j, mp3, regelNavn(j, m_koNavn.isEmpty() ? tittelFelt : m_koNavn));
    jobbenEr(nullptr);
    jobbEndte(j);
    // Scripts read the exit status to tell whether the episode was saved.
    if (j.lyktes && m_navnMutex) m_navnMutex->skrivFerdig(j.UtFilnavn);
    visFerdig(j.ferdigFil);
    const bool fraKommandolinje = fraKommandolinjen();
    glemAdresse();
    giTilbake();
    if (fraKommandolinje) m_v.avslutt(j.lyktes ? 0 : 1);
}

void Styring::etterJobb(Jobb& j) {
    // A copy waiting for this address learns that it was just saved.
    if (j.lyktes && m_navnMutex) m_navnMutex->skrivFerdig(j.UtFilnavn);
    m_navnMutex.reset();
    visFerdig(j.ferdigFil);
    giTilbake();
    if (fraKommandolinjen()) m_v.avslutt(j.lyktes ? 0 : 1);
    glemAdresse();
}

void Styring::visFerdig(const QString& fil) {
    if (fil.isEmpty()) return;
    // A queue tells once, at its end.
    if (m_koKjorer)
        m_koSisteFil = fil;
    else
        m_v.visFerdigFil(fil, valg(Valg::VisNedlastet));
}

void Styring::utenFil() {
    m_navnMutex.reset();
    giTilbake();
    if (fraKommandolinjen()) m_v.avslutt(1);
    glemAdresse();
}

void Styring::giTilbake() {
    fjernAnalysefiler();
    m_program.strommer.clear();
    m_program.BildeFilnavn.clear();
    m_program.SrtFilnavn.clear();
    m_program.KapFilnavn.clear();
    m_program.ParamListe.clear();
    m_tittel.clear();
    m_v.visProgram(QString(), {}, -1);
    m_v.visFremdrift(Fremdrift{});
    m_v.settFase(Fase::Ledig);
}

void Styring::radSlutt(Radtilstand t, const QString& fil) {
    radSlutt(m_rad, t, fil);
}

void Styring::radSlutt(int rad, Radtilstand t, const QString& fil) {
    if (!m_liste.rad(rad)) return;
    if (!fil.isEmpty()) m_liste.settFil(rad, fil);
    m_liste.settTilstand(rad, t);
    if (!historikk.isEmpty() && !m_liste.lagre(historikk))
        m_v.LoggLinje(QStringLiteral("Feil! Greide ikke å lagre nedlastingslisten til ") + historikk);
}

void Styring::fjernRad(int radId) {
    m_liste.fjern(radId);
    if (!historikk.isEmpty()) m_liste.lagre(historikk);
}

void Styring::AvbrytNedlasting() {
    // A running queue stops after the episode at hand, also between jobs.
    AvbrytKo();
    if (!m_jobb) return;
    m_jobb->avbruttAvBruker = true;
    m_jobb->avbryt();
}

void Styring::AvbrytJobb() {
    if (m_jobb) m_jobb->avbryt();
}

void Styring::tikkVakt() {
    if (m_jobb && m_jobb->vaktPa) m_jobb->tikk();
}

} // namespace vmt
