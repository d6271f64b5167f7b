#pragma once
// The episode list a series, season or podcast address opens: a heading per
// season, a check box per episode (title, number or date, length; episodes
// that cannot be saved are shown but cannot be checked), "Velg alle" and
// "Velg ingen" per season and for all, "Følg serien" and "Last ned valgte".

#include "analysis/Katalog.h"
#include "download/Ko.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QCheckBox;

namespace vmt {

class Episodeliste : public QDialog {
  public:
    // regel: the naming rule ("Filnavn") the episodes' files are named by.
    Episodeliste(const Katalog& k, QWidget* forelder, const QString& regel = QString());
    // The checked episodes, in list order, named for the queue.
    QVector<KoEpisode> valgte() const;
    // Every check box, in list order (for tests).
    const QVector<QCheckBox*>& bokser() const { return m_bokser; }
    // Asked when "Last ned valgte" is pressed; false keeps the list open.
    std::function<bool()> kanStarte;
    // "Følg serien" was pressed; true when the series is followed now.
    std::function<bool()> folg;

    void accept() override;

  private:
    QVector<QCheckBox*> m_bokser;
    QVector<KoEpisode> m_episoder; // beside m_bokser
};

// "episode 3", else the date; the length as "28 min" when known.
QString EpisodeTekst(const KatalogEpisode& e);

} // namespace vmt
