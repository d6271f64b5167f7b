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
    : m_v(v), m_oppstart{argumenter, programMappe}, m_inntak(std::make_unique<Inntak>(*this)),
      m_jobber(std::make_unique<Jobbkjorer>(*this)), m_koer(std::make_unique<Serieko>(*this)) {}

Styring::~Styring() {
    // A programme analysed and never downloaded is given up with the window.
    fjernAnalysefiler();
}

bool Styring::opptatt() const {
    return m_jobber->kjorer() || m_analyserer || m_koer->kjorer();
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
    const QStringList mapper = {m_oppsett.ut, m_oppsett.temp, m_oppstart.programMappe};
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
    if (adresse.isEmpty() || m_jobber->m_jobb) return;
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
    if (m_koer->m_navn.isEmpty() && m_koer->KjorSerieAdresse(adresse)) {
        m_liste.fjern(serieRad);
        return;
    }
    m_inntak->m_sisteUrl = adresse;
    const bool fraKommandolinje = fraKommandolinjen();
    const int jobberFor = m_jobber->m_startet;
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
    // A row of the download list that starts by itself leaves the window
    // where the user has it.
    if (m_kilde != Kilde::Venteliste) m_v.tilForgrunn();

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
    m_inntak->m_analyseFeilet = m_program.strommer.isEmpty() && m_jobber->m_startet == jobberFor;
    m_v.settFase(Fase::Ledig);

    if (!feil.isEmpty()) m_v.visMelding(feil);
    // A scripted run whose analysis came to nothing has no one to wait for.
    if (fraKommandolinje && !m_v.avslutningBedt() && !m_v.harSkjerm() && !m_jobber->m_jobb &&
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
    k.ekstraTittel = m_oppstart.argumenter.value(1);
    k.koEpisode = !m_koer->m_navn.isEmpty();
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
            m_jobber->LastNedPodkast(Win1252(k.MediaLenke), k.tittelFelt);
        } else {
            QStringList tekster;
            for (const StromOppforing& e : m_program.strommer)
                tekster << e.tekst;
            m_v.visProgram(k.tittelFelt, tekster, tekster.isEmpty() ? -1 : m_program.forhandsvalg);
            // From the command line, and for a row that waited its turn, the
            // pre-selected stream downloads by itself.
            if (utfall == StromUtfall::Strommer && (fraKommandolinje || m_kilde == Kilde::Venteliste)) {
                m_jobber->startNedlasting(m_program.forhandsvalg, k.tittelFelt);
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

void Styring::visFerdig(const QString& fil) {
    if (fil.isEmpty()) return;
    // A queue tells once, at its end.
    if (m_koer->m_kjorer)
        m_koer->m_sisteFil = fil;
    else
        m_v.visFerdigFil(fil, valg(Valg::VisNedlastet));
}

void Styring::utenFil() {
    m_inntak->m_navnMutex.reset();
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
    m_jobber->fjernRester(radId);
    if (!historikk.isEmpty()) m_liste.lagre(historikk);
}

// --- The address at hand and the rows waiting their turn

int Styring::leggIVenteliste(const QString& adresse) {
    const int rad = m_liste.leggTil(adresse);
    m_venter << Ventende{rad, {}};
    m_v.LoggLinje(QStringLiteral("Venter på tur i nedlastingslisten: ") + adresse);
    return rad;
}

QVector<int> Styring::ventende() const {
    QVector<int> ut;
    for (const Ventende& v : m_venter)
        if (const Nedlastingsrad* r = m_liste.rad(v.rad); r && r->tilstand == Radtilstand::Venter)
            ut << v.rad;
    return ut;
}

void Styring::kjorVentende() {
    // One run of the rows at a time; the run further out takes the next row.
    if (m_kjorerVentende) return;
    m_kjorerVentende = true;
    // A programme at hand with its streams waits for Start; the rows wait for its job.
    while (!m_venter.isEmpty() && !opptatt() && !m_v.lukkes() && !m_v.avslutningBedt() &&
           (m_url.isEmpty() || m_program.strommer.isEmpty())) {
        const Ventende v = m_venter.takeFirst();
        if (v.rad == 0) {
            m_koer->KjorKo(v.ko);
            continue;
        }
        // Removed from the list meanwhile: gone from the line too.
        if (const Nedlastingsrad* r = m_liste.rad(v.rad); r && r->tilstand == Radtilstand::Venter)
            startVentende(v.rad);
    }
    m_kjorerVentende = false;
}

void Styring::startVentende(int rad) {
    QString url = m_liste.rad(rad)->adresse;
    bool lagret = false; // by another copy, moments ago
    if (!m_inntak->taPaNytt(url, lagret)) {
        if (!lagret)
            m_v.LoggLinje(QStringLiteral("Feil! En annen kopi av programmet holder på med ") + url +
                          QStringLiteral("; den blir ikke lastet ned her."));
        radSlutt(rad, lagret ? Radtilstand::Avbrutt : Radtilstand::Feilet);
        return;
    }
    settAdresse(url, Kilde::Venteliste, rad);
}

void Styring::settAdresse(const QString& adresse, Kilde kilde) {
    settAdresse(adresse, kilde, 0);
}

void Styring::settAdresse(const QString& adresse, Kilde kilde, int rad) {
    if (adresse == m_url) return;
    // A programme shown and never started is given up for the new address.
    if (const Nedlastingsrad* r = m_liste.rad(m_rad); r && !ErAvsluttet(r->tilstand))
        radSlutt(Radtilstand::Avbrutt);
    m_rad = adresse.isEmpty() ? 0 : rad > 0 ? rad : m_liste.leggTil(adresse);
    m_url = adresse;
    m_kilde = kilde;
    m_v.visAdresse(adresse);
    if (analyserAdresser) analyserAdressen();
}

bool Styring::fraKommandolinjen() const {
    if (m_url.isEmpty() || m_kilde == Kilde::Episodeliste) return false;
    // The command-line address copied or dropped as well is still the
    // command line's: the run ends the program.
    const QString argument = m_oppstart.argumenter.value(0);
    return m_kilde == Kilde::Argument || (!argument.isEmpty() && ReparertArgument(argument) == m_url);
}

void Styring::glemAdresse() {
    if (m_url.isEmpty()) return;
    m_url.clear();
    m_v.visAdresse(QString());
}

} // namespace vmt
