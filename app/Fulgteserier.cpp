// Followed series: "Følg serien" keeps a series in the data folder, and "Se
// etter nye episoder" reads each followed series' catalogue and runs what was
// never saved as one queue, noting every saved episode by its identifier.
#include "app/Serieko.h"

#include "analysis/Katalog.h"
#include "download/Fulgte.h"
#include "download/Ko.h"
#include "platform/NavneLaas.h"
#include "web/Steg.h"

#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace vmt {

bool FolgSerie(Rapport& r, const QString& adresse, const QString& tittel) {
    if (TolkKatalogAdresse(adresse).slag == KatalogSlag::Ingen) {
        r.LoggLinje(QStringLiteral("Feil! %1 er ingen serie-, sesong- eller podkastadresse som kan følges")
                        .arg(adresse),
                    true);
        return false;
    }
    QString feil;
    if (!Folg(FulgteFil(), FulgtSerie{adresse, tittel}, &feil)) {
        r.LoggLinje(QStringLiteral("Feil! Greide ikke å følge serien: ") + feil, true);
        return false;
    }
    r.LoggLinje(QStringLiteral("Følger serien %1 (%2)").arg(tittel.isEmpty() ? adresse : tittel, adresse));
    return true;
}

bool SluttFolgSerie(Rapport& r, const QString& adresse, const QString& tittel) {
    QString feil;
    if (!SluttFolg(FulgteFil(), adresse, &feil)) {
        r.LoggLinje(QStringLiteral("Feil! Greide ikke å slutte å følge serien: ") + feil, true);
        return false;
    }
    r.LoggLinje(QStringLiteral("Følger ikke lenger serien %1 (%2)")
                    .arg(tittel.isEmpty() ? adresse : tittel, adresse));
    return true;
}

bool Serieko::SeEtterNyeEpisoder(const std::function<void(const QString&)>& vedLinje) {
    const auto linje = [&](const QString& t) {
        if (vedLinje) vedLinje(t);
    };
    if (m_s.jobber().kjorer() || m_kjorer) {
        m_s.m_v.LoggLinje(
            QStringLiteral("Feil! En nedlasting eller kø kjører allerede; se etter nye episoder "
                           "når den er ferdig."));
        return false;
    }
    QString feil;
    const QList<FulgtSerie> serier = LesFulgte(FulgteFil(), &feil);
    if (!feil.isEmpty()) {
        m_s.m_v.LoggLinje(QStringLiteral("Feil! ") + feil, true);
        return false;
    }
    // Without the record of what was saved every episode would be fetched
    // again, also those whose files were moved: nothing is queued then.
    LagredeEpisoder lagret(LagretFil());
    if (!lagret.feil().isEmpty()) {
        m_s.m_v.LoggLinje(QStringLiteral("Feil! ") + lagret.feil() +
                              QStringLiteral("; ser ikke etter nye episoder før den kan leses"),
                          true);
        return false;
    }
    if (serier.isEmpty()) {
        m_s.m_v.LoggLinje(
            QStringLiteral("Følger ingen serier; velg «Følg serien» i episodelisten til en serie."));
        return true;
    }

    m_s.m_v.settFase(Fase::Analyserer);
    QVector<KoEpisode> nye;
    QStringList ulest;
    QSet<QString> tatt; // an episode of two followed addresses (a series and its season) runs once
    // A series another run of the program is updating (a timer's run beside
    // one started by hand) is left to it, until this run ends.
    std::vector<std::unique_ptr<NavneLaas>> egne;
    for (const FulgtSerie& s : serier) {
        NavneLaas::Utfall utfall;
        auto laas = NavneLaas::opprettFor(QStringLiteral("fulgt"), s.adresse, utfall);
        if (utfall == NavneLaas::Utfall::FinnesAllerede) {
            m_s.m_v.LoggLinje(
                QStringLiteral("Info: %1 oppdateres allerede av en annen kjøring av programmet; "
                               "hopper over den")
                    .arg(s.tittel.isEmpty() ? s.adresse : s.tittel));
            linje(QStringLiteral("Oppdateres av en annen kjøring: ") + s.adresse);
            continue;
        }
        if (laas) egne.push_back(std::move(laas));
        const KatalogAdresse a = TolkKatalogAdresse(s.adresse);
        Katalog k;
        if (a.slag != KatalogSlag::Ingen)
            k = LesKatalog(Steg{m_s.m_v, m_s.valg(Valg::Debug), s.adresse, m_s.m_oppsett.temp, s.tittel}, a);
        const QString navn = s.tittel.isEmpty() ? s.adresse : s.tittel;
        if (!k.ok) {
            m_s.m_v.LoggLinje(
                QStringLiteral("Feil! Greide ikke å lese episodelisten til %1 (%2)").arg(navn, s.adresse),
                true);
            ulest << s.adresse;
            linje(QStringLiteral("Ikke lest: ") + s.adresse);
            continue;
        }
        int antall = 0;
        for (const KoEpisode& e : KoFraKatalog(k, m_s.m_oppsett.filnavn)) {
            if (lagret.har(e.meta.id) || (!e.meta.id.isEmpty() && tatt.contains(e.meta.id))) continue;
            tatt.insert(e.meta.id);
            nye << e;
            ++antall;
        }
        // What the catalogue could not give makes the check incomplete.
        ulest << k.feil;
        m_s.m_v.LoggLinje(antall == 0 ? QStringLiteral("Ingen nye episoder av %1").arg(navn)
                                      : QStringLiteral("%1 nye episoder av %2").arg(antall).arg(navn));
    }
    m_s.m_v.settFase(Fase::Ledig);
    if (nye.isEmpty()) {
        for (const QString& u : ulest)
            m_s.m_v.LoggLinje(QStringLiteral("Ikke lest fra episodelisten: ") + u);
        return ulest.isEmpty();
    }

    // Each episode is noted the moment it is there, so a run stopped half-way
    // keeps what it saved.
    auto forrige = std::exchange(vedEpisodeLagret, [&](const KoEpisode&, const QString& fil, bool laget) {
        linje((laget ? QStringLiteral("Lagret: ") : QStringLiteral("Fantes fra før: ")) + fil);
    });
    const KoResultat r = KjorKo(nye, ulest);
    vedEpisodeLagret = std::move(forrige);
    for (const QString& navn : r.feilet)
        linje(QStringLiteral("Feilet: ") + navn);
    return r.alleOk() && !m_ikkeNotert;
}

} // namespace vmt
