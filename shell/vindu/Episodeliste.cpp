/*
 * Builds the episode dialog from a Katalog and wires it to the main window. TForm1 opens it
 * without blocking, supplies the kanStarte and folg callbacks, and on acceptance passes the
 * checked episodes to the orchestrator's queue through kjor. Each check box is paired by index
 * with a KoEpisode named by KoFraKatalog, and valgte() reads the pairs back. The followed-series
 * dialog and the check for new episodes live here too, and all of them consult m_koKjorer and
 * m_koVenter so that only one queue runs at a time.
 */
#include "shell/vindu/Episodeliste.h"

#include "download/Fulgte.h"
#include "shell/vindu/Fulgteliste.h"
#include "shell/vindu/TForm1.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vmt {

namespace {

// Disabled boxes are skipped, so "Velg alle" never checks an episode that cannot be saved.
void settAlle(const QVector<QCheckBox*>& bokser, bool pa) {
    for (QCheckBox* b : bokser)
        if (b->isEnabled()) b->setChecked(pa);
}

// bokser is captured by value, so the lambdas keep their own list of pointers. The object names
// read, for example, "Sesong2VelgAlle".
QHBoxLayout* velgKnapper(QWidget* eier, const QString& objekt, const QVector<QCheckBox*>& bokser) {
    auto* rad = new QHBoxLayout;
    auto* alle = new QPushButton(QStringLiteral("Velg alle"), eier);
    auto* ingen = new QPushButton(QStringLiteral("Velg ingen"), eier);
    alle->setObjectName(objekt + QStringLiteral("VelgAlle"));
    ingen->setObjectName(objekt + QStringLiteral("VelgIngen"));
    QObject::connect(alle, &QPushButton::clicked, eier, [bokser] { settAlle(bokser, true); });
    QObject::connect(ingen, &QPushButton::clicked, eier, [bokser] { settAlle(bokser, false); });
    rad->addWidget(alle);
    rad->addWidget(ingen);
    rad->addStretch(1);
    return rad;
}

} // namespace

// Example: tittel "Serie", undertittel "Pilot", nummer 3, sekunder 1650 gives "Serie - Pilot,
// episode 3, 28 min", because (1650 + 30) / 60 rounds 27.5 minutes to 28.
QString EpisodeTekst(const KatalogEpisode& e) {
    QStringList deler;
    QString tittel = e.tittel;
    // A subtitle equal to the title is dropped so it is not shown twice, and it stands alone when
    // the title is empty.
    if (!e.undertittel.isEmpty() && e.undertittel != tittel)
        tittel = tittel.isEmpty() ? e.undertittel : tittel + QStringLiteral(" - ") + e.undertittel;
    deler << tittel;
    if (e.nummer > 0)
        deler << QStringLiteral("episode %1").arg(e.nummer);
    else if (!e.dato.isEmpty())
        deler << e.dato;
    if (e.sekunder > 0) deler << QStringLiteral("%1 min").arg((e.sekunder + 30) / 60);
    if (!e.tilgjengelig) deler << QStringLiteral("ikke tilgjengelig");
    return deler.join(QStringLiteral(", "));
}

Episodeliste::Episodeliste(const Katalog& k, QWidget* forelder, const QString& regel) : QDialog(forelder) {
    setObjectName(QStringLiteral("Episodeliste"));
    setWindowTitle(k.tittel);
    auto* ytre = new QVBoxLayout(this);
    auto* rull = new QScrollArea(this);
    rull->setWidgetResizable(true);
    auto* innhold = new QWidget(rull);
    auto* liste = new QVBoxLayout(innhold);
    // Named once for the whole catalogue by the window's naming rule, before any box exists.
    const QVector<KoEpisode> navngitt = KoFraKatalog(k, regel);
    int neste = 0; // KoFraKatalog names the available episodes in this same order
    for (int si = 0; si < k.sesonger.size(); ++si) {
        const KatalogSesong& s = k.sesonger[si];
        QString overskrift = s.tittel;
        // A season without a title is headed by its number, or by "Episoder" when it has none.
        if (overskrift.isEmpty())
            overskrift =
                s.nummer > 0 ? QStringLiteral("Sesong %1").arg(s.nummer) : QStringLiteral("Episoder");
        // Escaped because the label reads its text as rich text around the <b> tags.
        auto* etikett = new QLabel(QStringLiteral("<b>%1</b>").arg(overskrift.toHtmlEscaped()), innhold);
        liste->addWidget(etikett);
        QVector<QCheckBox*> sesongens;
        for (const KatalogEpisode& e : s.episoder) {
            auto* boks = new QCheckBox(EpisodeTekst(e), innhold);
            // Only an episode that is available and has an address can be checked, and it starts
            // out checked.
            const bool kan = e.tilgjengelig && !e.adresse.isEmpty();
            boks->setEnabled(kan);
            boks->setChecked(kan);
            m_bokser << boks;
            // Only checkable boxes take the next named episode. The others get an empty KoEpisode,
            // so m_episoder stays index for index beside m_bokser, and the size test stops the
            // reading if navngitt runs short.
            m_episoder << (kan && neste < navngitt.size() ? navngitt[neste++] : KoEpisode{});
            sesongens << boks;
            liste->addWidget(boks);
        }
        // si + 1, so the first season's buttons are named "Sesong1VelgAlle" and
        // "Sesong1VelgIngen".
        liste->addLayout(velgKnapper(innhold, QStringLiteral("Sesong%1").arg(si + 1), sesongens));
    }
    liste->addStretch(1);
    rull->setWidget(innhold);
    ytre->addWidget(rull, 1);
    // These buttons act on every box in every season.
    ytre->addLayout(velgKnapper(this, QStringLiteral("Alle"), m_bokser));
    auto* knapper = new QDialogButtonBox(this);
    // Its new episodes are fetched by "Se etter nye episoder", also on later days.
    auto* folgKnapp = knapper->addButton(QStringLiteral("Følg serien"), QDialogButtonBox::ActionRole);
    folgKnapp->setObjectName(QStringLiteral("FolgSerien"));
    folgKnapp->setToolTip(
        QStringLiteral("Nye episoder lastes ned når du velger «Se etter nye episoder» (eller ved oppstart)"));
    // A catalogue without an address cannot be followed.
    folgKnapp->setEnabled(!k.adresse.isEmpty());
    connect(folgKnapp, &QPushButton::clicked, this, [this, folgKnapp] {
        // The button changes only when the callback exists and reports success. Otherwise it stays
        // pressable so the user can try again.
        if (folg && folg()) {
            folgKnapp->setText(QStringLiteral("Følger serien"));
            folgKnapp->setEnabled(false);
        }
    });
    // AcceptRole emits accepted, which reaches the accept() override below.
    auto* last = knapper->addButton(QStringLiteral("Last ned valgte"), QDialogButtonBox::AcceptRole);
    last->setObjectName(QStringLiteral("LastNedValgte"));
    knapper->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    connect(knapper, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knapper, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ytre->addWidget(knapper);
    resize(520, 480);
}

// Walks m_bokser and m_episoder by the same index; a box counts only while enabled and checked.
QVector<KoEpisode> Episodeliste::valgte() const {
    QVector<KoEpisode> ut;
    for (int i = 0; i < m_bokser.size(); ++i)
        if (m_bokser[i]->isEnabled() && m_bokser[i]->isChecked()) ut << m_episoder[i];
    return ut;
}

void Episodeliste::accept() {
    // A false answer returns without closing, so the list stays open with its choices. An unset
    // kanStarte lets the dialog close.
    if (kanStarte && !kanStarte()) return;
    QDialog::accept();
}

// The list is not modal: the window stays in use while the user chooses.
bool TForm1::visEpisodeliste(const Katalog& katalog) {
    auto* liste = new Episodeliste(katalog, this, m_oppsett.filnavn);
    // The dialog deletes itself once closed, so the window keeps no pointer to it.
    liste->setAttribute(Qt::WA_DeleteOnClose);
    // One queue at a time; a second list waits, open, for the first to end.
    liste->kanStarte = [this] {
        // Both flags block: a queue running, and one waiting or a check under way.
        if (!m_koKjorer && !m_koVenter) return true;
        LoggLinje(QStringLiteral("Feil! En kø kjører allerede; start denne når den er ferdig."));
        return false;
    };
    // The queue runs on the orchestrator's thread; while a job or another
    // queue runs there, it waits its turn in the download list.
    liste->folg = [this, adresse = katalog.adresse, tittel = katalog.tittel] {
        return FolgSerie(*this, adresse, tittel);
    };
    connect(liste, &QDialog::accepted, this, [this, liste] {
        // The choices are read in the accepted handler, before the dialog closes and is deleted,
        // and are copied by value into the job that runs on the other thread.
        const QVector<KoEpisode> ko = liste->valgte();
        // Once m_lukkes is set, accepting queues nothing.
        if (!m_lukkes) kjor([ko](Styring& s) { s.koer().KjorKoNarLedig(ko); });
    });
    liste->show();
    return true;
}

void TForm1::visFulgteSerier() {
    QString feil;
    // A file that cannot be read is logged and no dialog opens.
    const QList<FulgtSerie> serier = LesFulgte(FulgteFil(), &feil);
    if (!feil.isEmpty()) {
        LoggLinje(QStringLiteral("Feil! ") + feil, true);
        return;
    }
    auto* liste = new Fulgteliste(
        serier, this, [this](const FulgtSerie& s) { return SluttFolgSerie(*this, s.adresse, s.tittel); });
    liste->setAttribute(Qt::WA_DeleteOnClose);
    liste->show();
}

void TForm1::seEtterNyeEpisoder() {
    // A single download job blocks the check, as a queue does.
    if (m_koKjorer || m_koVenter || m_styring->tilstand().jobbKjorer) {
        LoggLinje(
            QStringLiteral("Feil! En nedlasting eller kø kjører allerede; se etter nye episoder når den "
                           "er ferdig."));
        return;
    }
    // The check runs on the orchestrator's thread. It counts as waiting until
    // it has ended, also while the catalogues are read, so a second press is
    // refused.
    m_koVenter = true;
    kjor([vindu = QPointer<TForm1>(this)](Styring& s) {
        s.koer().SeEtterNyeEpisoder();
        // The queued call, with the window as context, clears the flag on the window's own thread
        // after SeEtterNyeEpisoder has returned.
        QMetaObject::invokeMethod(
            vindu, [vindu] { vindu->m_koVenter = false; }, Qt::QueuedConnection);
    });
}

} // namespace vmt
