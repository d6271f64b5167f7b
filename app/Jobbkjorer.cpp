#include "app/Jobbkjorer.h"

#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Nedlasting.h"
#include "download/Podkast.h"
#include "platform/Egenfil.h"
#include "platform/NavneLaas.h"
#include "web/Endepunkter.h"

#include <QDir>
#include <QFileInfo>

namespace vmt {

Jobbkjorer::~Jobbkjorer() = default;

QString Jobbkjorer::regelNavn(Jobb& j, const QString& tittel) const {
    // A queue's episode was named with the catalogue's values already.
    if (!m_s.m_koer->m_navn.isEmpty() || m_s.m_oppsett.filnavn.trimmed().isEmpty()) return tittel;
    const RegelNavn r = NavnFraRegel(m_s.m_oppsett.filnavn, j.meta);
    j.undermappe = r.mappe;
    return r.navn;
}

Jobb& Jobbkjorer::startJobb(const QString& tittelFelt) {
    m_jobb = std::make_unique<Jobb>(m_s.m_v, m_s.m_oppsett);
    Jobb& j = *m_jobb;
    j.tempTittel = tittelFelt;
    if (!m_s.m_koer->m_navn.isEmpty()) {
        j.undermappe = m_s.m_koer->m_mappe;
        j.meta = m_s.m_koer->m_meta;
    } else {
        // A single programme (or an episode by its address): what the
        // analysis knows, under the title on show.
        j.meta = ProgramMediedata(m_s.m_program, tittelFelt);
        j.undermappe.clear();
    }
    // A queue's episode replaces its own file that was not whole, as the queue said.
    j.overskriv = m_s.valg(Valg::OverskrivFiler) || !m_s.m_koer->m_navn.isEmpty();
    const int rad = m_s.m_rad;
    const qint64 grense = BytePerSek(m_s.m_oppsett.maksBandbredde);
    j.vedFremdrift = [this, rad, grense](const Fremdrift& f) {
        m_s.m_liste.settProsent(rad, f.prosent);
        // Close to the limit: the limit is what holds the job back.
        const bool begrenset = grense > 0 && f.bytePerSek >= 0.85 * double(grense);
        m_s.m_liste.settBegrenset(rad, begrenset ? m_s.m_oppsett.maksBandbredde : 0);
        m_s.m_v.visFremdrift(f);
    };
    m_s.m_liste.settTittel(rad, tittelFelt);
    m_s.m_liste.settTilstand(rad, Radtilstand::LasterNed);
    ++m_startet;
    // The job's watchdog ticks on the thread that runs it, while its waits let events run.
    if (!m_vakt) {
        m_vakt = std::make_unique<QTimer>();
        m_vakt->setInterval(500);
        QObject::connect(m_vakt.get(), &QTimer::timeout, [this] { tikkVakt(); });
    }
    m_vakt->start();
    m_s.m_v.settFase(Fase::LasterNed);
    return j;
}

std::unique_ptr<Jobb> Jobbkjorer::jobbSlutt() {
    if (m_vakt) m_vakt->stop();
    // The final file is in place (or the job made none): the name is free.
    if (m_jobb) m_jobb->utfilLaas.reset();
    return std::move(m_jobb);
}

void Jobbkjorer::startNedlasting(int valgt, const QString& tittel) {
    // No stream to take, or a job already running: the press is ignored.
    if (m_jobb || valgt < 0 || valgt >= m_s.m_program.strommer.size()) return;
    lastNed(valgt, tittel, tittel);
}

void Jobbkjorer::lastNed(int valgt, const QString& tittel, const QString& tittelFelt) {
    if (!FfmpegFinnes(m_s.m_v, m_s.m_oppsett)) {
        if (m_s.fraKommandolinjen()) m_s.m_v.avslutt(1);
        // A row that came by itself has no one to press Start again.
        if (m_s.m_kilde == Kilde::Venteliste) {
            m_s.radSlutt(Radtilstand::Feilet);
            m_s.utenFil();
        }
        return;
    }
    Jobb& pagar = startJobb(tittelFelt);
    const QString navn = regelNavn(pagar, tittel);
    if (pagar.taUtfil(navn))
        LastNed(pagar, m_s.m_program, valgt, navn);
    else
        pagar.slutt = Jobbslutt::Ferdig; // ended without a file
    const std::unique_ptr<Jobb> ferdig = jobbSlutt();
    Jobb& j = *ferdig;
    jobbEndte(j);
    if (j.avbruttAvBruker && !m_s.m_v.lukkes()) {
        // The job stopped where it stood; the window comes back as after any
        // job, on the tab the user pressed Avbryt on.
        m_s.m_v.LoggLinje(QStringLiteral("Nedlastingen ble avbrutt."));
        m_s.utenFil();
    } else if (j.slutt == Jobbslutt::Ferdig) {
        etterJobb(j);
    }
    // However the job ended, the next waiting row goes (not inside an
    // analysis or a queue: they take it when they end).
    m_s.kjorVentende();
}

void Jobbkjorer::jobbEndte(const Jobb& j) {
    m_s.m_liste.settBegrenset(m_s.m_rad, 0);
    const QString adresse = m_s.m_program.adresse;
    if (j.lyktes) {
        // Saved now: what earlier tries of the same programme kept is of no
        // more use.
        QList<int> for_;
        for (auto r = m_rester.cbegin(); r != m_rester.cend(); ++r)
            if (r->adresse == adresse) for_ << r.key();
        for (int rad : for_)
            fjernRester(rad);
    } else {
        Rester r{adresse, {}};
        const QStringList kandidater = Kildefiler(j) << j.segmentmappe;
        for (const QString& f : kandidater)
            if (!f.isEmpty() && QFileInfo::exists(f) && !r.filer.contains(f)) r.filer << f;
        if (!r.filer.isEmpty()) m_rester.insert(m_s.m_rad, r);
    }
    // What a job that made no file kept for another try stays, named in the log.
    m_s.fjernAnalysefiler(j.lyktes ? QStringList() : Kildefiler(j));
    if (j.lyktes) m_egneFiler << j.UtFilnavn;
    m_s.radSlutt(j.lyktes    ? Radtilstand::Ferdig
                 : j.avbrutt ? Radtilstand::Avbrutt
                             : Radtilstand::Feilet,
                 j.lyktes ? j.ferdigFil : QString());
}

void Jobbkjorer::LastNedPodkast(const QString& mp3, const QString& tittelFelt) {
    if (m_jobb) return;
    m_s.m_v.visProgram(tittelFelt, {}, -1);
    Jobb& pagar = startJobb(tittelFelt);
    pagar.program = m_s.m_program;
    const QString navn = regelNavn(pagar, m_s.m_koer->m_navn.isEmpty() ? tittelFelt : m_s.m_koer->m_navn);
    if (pagar.taUtfil(navn))
        PodkastNedlasting(pagar, mp3, navn);
    else
        pagar.slutt = Jobbslutt::Ferdig;
    const std::unique_ptr<Jobb> ferdig = jobbSlutt();
    Jobb& j = *ferdig;
    jobbEndte(j);
    // Scripts read the exit status to tell whether the episode was saved.
    if (j.lyktes && m_s.inntak().navnMutex()) m_s.inntak().navnMutex()->skrivFerdig(j.UtFilnavn);
    m_s.visFerdig(j.ferdigFil);
    const bool fraKommandolinje = m_s.fraKommandolinjen();
    m_s.glemAdresse();
    m_s.giTilbake();
    if (fraKommandolinje) m_s.m_v.avslutt(j.lyktes ? 0 : 1);
}

void Jobbkjorer::etterJobb(Jobb& j) {
    // A copy waiting for this address learns that it was just saved.
    if (j.lyktes && m_s.inntak().navnMutex()) m_s.inntak().navnMutex()->skrivFerdig(j.UtFilnavn);
    m_s.inntak().navnMutex().reset();
    m_s.visFerdig(j.ferdigFil);
    m_s.giTilbake();
    if (m_s.fraKommandolinjen()) m_s.m_v.avslutt(j.lyktes ? 0 : 1);
    m_s.glemAdresse();
}

void Jobbkjorer::fjernRester(int rad) {
    const Rester r = m_rester.take(rad);
    // Only what the job left in the program's own temporary folder, and
    // never through a link.
    const QString temp = QDir(m_s.m_oppsett.temp).canonicalPath();
    QStringList fjernet;
    for (const QString& f : r.filer) {
        const QFileInfo fi(f);
        if (temp.isEmpty() || fi.isSymLink() || QDir(fi.absolutePath()).canonicalPath() != temp) continue;
        // A segment folder a running job (of this or another run) resumes from stays.
        if (fi.isDir()) {
            NavneLaas::Utfall utfall;
            const auto laas = NavneLaas::opprettFor(QStringLiteral("segmentmappe"), f, utfall);
            if (utfall != NavneLaas::Utfall::Tatt) continue;
        }
        if (FjernUtenLenker(f)) fjernet << f;
    }
    if (!fjernet.isEmpty())
        m_s.m_v.LoggLinje(QStringLiteral("Info: Fjernet de midlertidige filene: ") +
                          fjernet.join(QStringLiteral(", ")));
}

void Jobbkjorer::AvbrytNedlasting() {
    // A running queue stops after the episode at hand, also between jobs.
    m_s.koer().avbryt();
    if (!m_jobb) return;
    m_jobb->avbruttAvBruker = true;
    m_jobb->avbryt();
}

void Jobbkjorer::AvbrytJobb() {
    if (m_jobb) m_jobb->avbryt();
}

void Jobbkjorer::tikkVakt() {
    if (m_jobb && m_jobb->vaktPa) m_jobb->tikk();
}

} // namespace vmt
