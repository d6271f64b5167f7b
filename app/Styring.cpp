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

#include <exception>
#include <utility>

namespace vmt {

namespace {

// Found anywhere from the second character on.
bool harFraAndreTegn(const QString& url, const QString& merke) {
    return url.indexOf(merke, 1) >= 0;
}

QStringList stottedeMerker() {
    const Endepunkter& e = endepunkter();
    return {
        e.BarneDomene + QLatin1Char('/'),          QLatin1Char('.') + e.Domene + QLatin1Char('/'),
        e.SvtFlow + QStringLiteral("/video/"),     e.SvtPlay + QStringLiteral("/video/"),
        e.SvtPlay + QStringLiteral("/klipp/"),
        e.SvtPlay + QStringLiteral("/kanaler/"), // a live channel: the analysis says it cannot be saved
        e.OppetArkiv + QStringLiteral("/video/"),  e.OppetArkiv + QStringLiteral("/klipp/"),
        e.Aftenposten + QStringLiteral("/webtv/"), e.Vgtv + QLatin1Char('/'),
        e.VgtvTv + QStringLiteral("/video/"),
    };
}

bool erSvtAdresse(const QString& url) {
    const Endepunkter& e = endepunkter();
    for (const QString& vert : {e.SvtFlow, e.SvtPlay, e.OppetArkiv})
        if (harFraAndreTegn(url, vert + QLatin1Char('/'))) return true;
    return false;
}

bool erStottet(const QString& url) {
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return false;
    for (const QString& merke : stottedeMerker())
        if (harFraAndreTegn(url, merke)) return true;
    KatalogAdresse serie; // an SVT Play series or season view: its episodes as a queue
    return TolkSvtSerieAdresse(url, serie);
}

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

bool ReparerSvtAdresse(QString& url) {
    if (!erSvtAdresse(url) || url.contains(QLatin1String("?type=embed"))) return false;
    url += QStringLiteral("?type=embed");
    return true;
}

QString StottetAdresse(const QString& tekst) {
    QString a = tekst.trimmed();
    if (!erStottet(a)) return {};
    ReparerSvtAdresse(a);
    return a;
}

QString ReparertArgument(const QString& argument) {
    const QString stottet = StottetAdresse(argument);
    return stottet.isEmpty() ? argument.trimmed() : stottet;
}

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

// --- Addresses

bool Styring::LagretAvAnnenKopi(const QString& url) {
    const QString fil = m_navnMutex ? m_navnMutex->nyligFerdig(NyligLagretMs) : QString();
    if (fil.isEmpty() || !QFileInfo::exists(fil) || m_egneFiler.contains(fil)) return false;
    m_v.LoggLinje(QStringLiteral("Info: En annen kopi av programmet har nettopp lagret denne adressen som ") +
                  fil + QStringLiteral(", laster ikke ned på nytt."));
    m_sisteUrl = url;
    m_navnMutex.reset(); // the address is not taken after all
    if (!m_argumenter.value(0).isEmpty() && ReparertArgument(m_argumenter.value(0)) == url) m_v.avslutt(0);
    return true;
}

bool Styring::GyldigUrl(QString& url) {
    if (!erStottet(url)) return false;
    if (ReparerSvtAdresse(url) && valg(Valg::Debug))
        m_v.LoggLinje(QStringLiteral("Debug: Fikser SVT type=embed"));
    if (url == m_url) return true;

    m_navnMutex.reset();
    NavneLaas::Utfall utfall;
    m_navnMutex = NavneLaas::opprett(url, utfall);
    if (utfall != NavneLaas::Utfall::Tatt) return false;
    return !LagretAvAnnenKopi(url);
}

void Styring::taUtklipp(const std::optional<QString>& utklipp, bool nyKopi) {
    m_utklipp.nyKopi = nyKopi;
    taUtklipp(utklipp, m_utklipp);
}

void Styring::taUtklipp(const std::optional<QString>& utklipp, UrlTimerTilstand& t) {
    // Many copy actions add a line break or blanks around the address.
    const QString tekst = utklipp.value_or(QString()).trimmed();
    const bool nyKopi = std::exchange(t.nyKopi, false) && !tekst.isEmpty();
    if (opptatt()) {
        // While something runs only a real copy counts; it waits its turn.
        // The address copied again while its own analysis runs (the copy
        // that started it, told twice) is the same request, not a new row.
        if (!nyKopi) return;
        const QString adresse = StottetAdresse(tekst);
        if (adresse.isEmpty() || (adresse == m_url && m_analyserer && !m_jobb && !m_koKjorer)) return;
        m_sisteUtklipp = tekst;
        leggIVenteliste(adresse);
        return;
    }
    if (nyKopi) taSammeAdresseIgjen(tekst);
    // Polled, the same text is taken once: not the address at hand, not the
    // last analysed, not what the timer took last. A real copy is taken again.
    const bool nyTekst =
        !tekst.isEmpty() && tekst != m_url && (nyKopi || (tekst != m_sisteUrl && tekst != m_sisteUtklipp));
    if (nyTekst) {
        QString kandidat = tekst;
        if (GyldigUrl(kandidat)) {
            m_sisteUtklipp = tekst;
            settAdresse(kandidat, Kilde::Utklipp);
            return;
        }
    }
    // The command-line address is tried when the clipboard offers nothing
    // usable, also when it is empty, and reaches the URL field only once.
    if (!nyTekst && !tekst.isEmpty()) return;
    const QString argument = m_argumenter.value(0);
    if (t.argumentTatt || argument.isEmpty()) return;
    QString kandidat = argument.trimmed();
    if (GyldigUrl(kandidat)) {
        t.argumentTatt = true;
        settAdresse(kandidat, Kilde::Argument);
    } else if (m_sisteUrl == kandidat) {
        t.argumentTatt = true; // already saved by another copy
    }
}

void Styring::taSammeAdresseIgjen(const QString& tekst) {
    if (!m_analyseFeilet) return;
    const QString url = ReparertArgument(tekst);
    if (url.isEmpty() || (url != m_sisteUrl && url != m_url)) return;
    // The intake takes neither the last analysed address nor the field's own
    // text; after a failure both are let go, so the address counts as new.
    m_sisteUrl.clear();
    if (m_url == url) glemAdresse();
    m_analyseFeilet = false;
}

void Styring::taSlipp(const QString& adresse) {
    QString url = adresse.trimmed();
    if (opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return;
        leggIVenteliste(stottet);
        if (valg(Valg::Debug)) m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + stottet);
        return;
    }
    taSammeAdresseIgjen(url);
    if (!GyldigUrl(url)) return;
    settAdresse(url, Kilde::Slipp);
    if (valg(Valg::Debug)) m_v.LoggLinje(QStringLiteral("Debug: DragAndDrop - ") + url);
}

bool Styring::hentAdresse(const QString& tekst) {
    const QString adresse = StottetAdresse(tekst);
    if (adresse.isEmpty()) {
        const QString t = tekst.trimmed();
        m_v.LoggLinje(t.isEmpty() ? QStringLiteral("Feil! Adressefeltet er tomt; skriv eller lim inn "
                                                   "adressen til en programside.")
                                  : QStringLiteral("Feil! «%1» er ingen programadresse programmet kan laste "
                                                   "ned fra. Adressen må begynne med http:// eller https:// "
                                                   "og høre til en tjeneste programmet støtter.")
                                        .arg(t));
        return false;
    }
    if (opptatt()) {
        leggIVenteliste(adresse);
        // The field shows the address at hand again.
        m_v.visAdresse(QString());
        m_v.visAdresse(m_url);
        return true;
    }
    // Taken on purpose: anew, also when it is the address at hand.
    QString url = adresse;
    bool lagret = false;
    if (!taPaNytt(url, lagret)) {
        // Saved by another copy moments ago: said so by the lock, and the address noted.
        if (!lagret)
            m_v.LoggLinje(QStringLiteral("Feil! En annen kopi av programmet holder på med ") + url +
                          QStringLiteral("; prøv igjen når den er ferdig."));
        return false;
    }
    settAdresse(url, Kilde::Utklipp);
    return true;
}

bool Styring::taPaNytt(QString& url, bool& lagretAvAnnen) {
    glemAdresse();
    // The lock is taken now: the address may have been saved again meanwhile.
    const QString forrige = std::exchange(m_sisteUrl, QString());
    const bool gyldig = GyldigUrl(url);
    lagretAvAnnen = !gyldig && m_sisteUrl == url;
    if (!lagretAvAnnen) m_sisteUrl = forrige;
    return gyldig;
}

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
            KjorKo(v.ko);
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
    if (!taPaNytt(url, lagret)) {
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
    const QString argument = m_argumenter.value(0);
    return m_kilde == Kilde::Argument || (!argument.isEmpty() && ReparertArgument(argument) == m_url);
}

void Styring::glemAdresse() {
    if (m_url.isEmpty()) return;
    m_url.clear();
    m_v.visAdresse(QString());
}

// Writes a test file into each working folder; names the first folder that
// cannot be written, or returns an empty text when all can.
QString Styring::SkrivetestFeiler() const {
    const QStringList mapper = {m_oppsett.ut, m_oppsett.temp, m_programMappe};
    QStringList filer;
    QList<bool> skrevet;
    for (const QString& mappe : mapper) {
        filer << mappe + QStringLiteral("/skrivetest.txt");
        skrevet << SkrivLinjer(filer.last(), "Tester skrivetilgang - Kanskje ikke nok rettigheter?");
    }
    // Test files already written stay where they are when a folder fails.
    for (int i = 0; i < mapper.size(); ++i)
        if (!skrevet[i] || !QFile::exists(filer[i])) return mapper[i];
    for (const QString& fil : filer)
        QFile::remove(fil);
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

bool Styring::provIgjen(int radId) {
    const Nedlastingsrad* r = m_liste.rad(radId);
    if (!r) return false;
    QString url = r->adresse;
    // While something runs the address waits its turn as a new row.
    if (opptatt()) {
        const QString stottet = StottetAdresse(url);
        if (stottet.isEmpty()) return false;
        leggIVenteliste(stottet);
        return true;
    }
    // Taken as new, also when it is the address at hand.
    bool lagret = false;
    if (!taPaNytt(url, lagret)) return false;
    settAdresse(url, Kilde::Utklipp);
    return true;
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

// --- Queues

void Styring::kjorEpisode(const KoEpisode& e, const std::function<bool()>& filerEndret) {
    m_koNavn = e.navn;
    fjernAnalysefiler();
    m_koMappe = e.mappe;
    m_koMeta = e.meta;
    m_program = Program();
    settAdresse(e.adresse, Kilde::Episodeliste);
    const Program p = m_program;
    if (filerEndret() || m_v.lukkes()) {
        m_koNavn.clear();
        return;
    }
    if (m_koAvbrutt) {
        // Stopped while the episode was analysed: its streams are not offered.
        m_koNavn.clear();
        utenFil();
        return;
    }
    if (p.adresse == e.adresse && p.forhandsvalg >= 0 && p.forhandsvalg < p.strommer.size())
        lastNed(p.forhandsvalg, e.navn, m_tittel);
    m_koNavn.clear();
}

void Styring::KjorKoNarLedig(const QVector<KoEpisode>& ko) {
    if (!opptatt()) {
        KjorKo(ko);
        // What was put in line while the queue ran goes next.
        kjorVentende();
        return;
    }
    // Inside a running job a queue would start a second job beside it.
    m_venter << Ventende{0, ko};
    m_v.LoggLinje(QStringLiteral("Køen med %1 episoder venter på tur i nedlastingslisten.").arg(ko.size()));
}

KoResultat Styring::KjorKo(const QVector<KoEpisode>& ko, const QStringList& ulest) {
    KoResultat r;
    r.ulest = ulest;
    Sjekk sjekk{FinnFfprobe(m_oppsett.ffmpeg)};
    m_koAvbrutt = false;
    m_koKjorer = true;
    m_koSisteFil.clear();
    // Each episode's analysis notes its own address; afterwards the address
    // the queue came from is the one the intake has taken.
    const QString forKo = m_sisteUrl;
    const int antall = int(ko.size());
    for (int i = 0; i < antall; ++i) {
        if (m_koAvbrutt || m_v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(m_v, antall - i, antall);
            break;
        }
        // No address from the clipboard or a drop starts between episodes.
        m_v.settFase(Fase::Analyserer);
        m_v.visKoPlass(i + 1, antall);
        const KoEpisode& e = ko[i];
        const QString teller = QStringLiteral("Episode %1 av %2").arg(i + 1).arg(antall);
        const QString mappe = KoMappe(m_oppsett.ut, e);
        const QStringList fra = Ferdigfiler(mappe, e.navn);
        if (const QString hel = sjekk.hel(m_v, m_oppsett.ffmpeg, fra); !hel.isEmpty()) {
            m_v.LoggLinje(teller + QStringLiteral(": ") + e.navn +
                          QStringLiteral(" finnes fra før, hopper over"));
            ++r.fantes;
            if (vedEpisodeLagret) vedEpisodeLagret(e, hel, false);
            continue;
        }
        if (fra.isEmpty())
            m_v.LoggLinje(teller + QStringLiteral(": ") + e.navn);
        else
            // The job writes the final file anew; the old one stays until then.
            m_v.LoggLinje(
                teller + QStringLiteral(": ") + e.navn +
                (sjekk.ffprobe.isEmpty()
                     ? QStringLiteral(" finnes fra før, men kan ikke sjekkes; laster ned på nytt")
                     : QStringLiteral(" finnes fra før, men filen er uleselig eller ufullstendig (%1); "
                                      "laster ned på nytt")
                           .arg(fra.join(QStringLiteral(", ")))));
        if (m_v.lukkes()) {
            r.avbrutt = true;
            LoggStoppet(m_v, antall - i, antall);
            break;
        }
        const QVector<Filmerke> for_ = Merker(fra);
        kjorEpisode(e, [&] { return Merker(Ferdigfiler(mappe, e.navn)) != for_; });
        const QStringList etter = Ferdigfiler(mappe, e.navn);
        const bool ny = Merker(etter) != for_;
        // Without ffprobe a file the episode made or replaced is taken on trust.
        const QString hel = sjekk.ffprobe.isEmpty() ? (ny ? etter.value(0) : QString())
                                                    : sjekk.hel(m_v, m_oppsett.ffmpeg, etter);
        if (!hel.isEmpty()) {
            ++r.laget;
            if (vedEpisodeLagret) vedEpisodeLagret(e, hel, true);
        } else if (ny && !etter.isEmpty() && !m_koAvbrutt && !m_v.lukkes()) {
            r.feilet << e.navn;
            m_v.LoggLinje(QStringLiteral("Feil! Episoden %1 (%2) ble lagret, men filen er uleselig eller "
                                         "ufullstendig: %3")
                              .arg(e.navn, e.adresse, etter.join(QStringLiteral(", "))),
                          true);
        } else if (m_koAvbrutt || m_v.lukkes()) {
            // Stopped during this episode: what it left is kept and named by the job.
            r.avbrutt = true;
            LoggStoppet(m_v, antall - i, antall);
            break;
        } else {
            r.feilet << e.navn;
            m_v.LoggLinje(QStringLiteral("Feil! Episoden %1 (%2) ble ikke lagret").arg(e.navn, e.adresse));
        }
    }
    m_sisteUrl = forKo;
    m_v.settFase(Fase::Ledig);
    m_v.LoggLinje(QStringLiteral("Køen er ferdig: %1 lagret, %2 fantes fra før, %3 feilet")
                      .arg(r.laget)
                      .arg(r.fantes)
                      .arg(r.feilet.size()));
    for (const QString& navn : r.feilet)
        m_v.LoggLinje(QStringLiteral("Feilet: ") + navn);
    for (const QString& hva : r.ulest)
        m_v.LoggLinje(QStringLiteral("Ikke lest fra episodelisten: ") + hva);
    r.sisteFil = std::exchange(m_koSisteFil, QString());
    m_koKjorer = false;
    m_v.visKoSlutt(KoOppsummering(r, antall), r.sisteFil, valg(Valg::VisNedlastet));
    // Last: the window may take an address it held while the queue ran.
    m_v.visKoPlass(0, 0);
    return r;
}

bool Styring::KjorSerieAdresse(const QString& adresse) {
    const KatalogAdresse a = TolkKatalogAdresse(adresse);
    if (a.slag == KatalogSlag::Ingen) return false;
    const bool kommandolinje = fraKommandolinjen();
    m_v.settFase(Fase::Analyserer);
    Katalog k = LesKatalog(Steg{m_v, valg(Valg::Debug), m_program.adresse, m_oppsett.temp, m_tittel}, a);
    k.adresse = adresse;
    if (!k.ok) {
        // A series page without a catalogue document: the page itself is
        // analysed, as any programme page (it may name its newest episode).
        m_v.LoggLinje(QStringLiteral("Info: Fant ingen episodeliste for %1, analyserer siden som ett program")
                          .arg(adresse));
        return false;
    }
    // The address is taken: the intake does not offer it again while it
    // stays on the clipboard.
    m_sisteUrl = adresse;
    const QVector<KoEpisode> ko = KoFraKatalog(k, m_oppsett.filnavn);
    KoResultat r;
    if (kommandolinje) {
        r = KjorKo(ko, k.feil);
    } else if (!m_v.visEpisodeliste(k)) {
        m_v.LoggLinje(
            QStringLiteral("Info: %1 episoder kan lagres. Gi adressen som argument til programmet for å "
                           "lagre alle.")
                .arg(ko.size()));
    }
    glemAdresse();
    m_v.settFase(Fase::Ledig);
    if (kommandolinje) m_v.avslutt(r.alleOk() ? 0 : 1);
    return true;
}

} // namespace vmt
