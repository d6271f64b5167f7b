#pragma once
// Followed series and the record of saved episodes: which series are read
// again for new episodes, and which episodes (by the service's identifier)
// were saved already, wherever their files are now.

#include <QHash>
#include <QList>
#include <QString>

namespace vmt {

struct FulgtSerie {
    QString adresse; // the series', season's or podcast's address
    QString tittel;  // as the catalogue named it when it was followed
};

// $XDG_DATA_HOME/vmt-strimhent (normally ~/.local/share/vmt-strimhent).
QString Datamappe();
// The followed series: <data folder>/fulgte.json.
QString FulgteFil();
// The saved episodes: <data folder>/lagret.json, and the episodes noted
// since, one JSON object a line, in lagret.jsonl beside it.
QString LagretFil();

// The followed series in the file; an empty list when there is no file. An
// unreadable file gives an empty list and a Norwegian reason in feil, and is
// never overwritten by Folg (nothing in it is lost).
QList<FulgtSerie> LesFulgte(const QString& fil, QString* feil = nullptr);
// Adds the series (once: an address already followed only gets its title
// updated). False, with the reason in feil, when the file could not be read
// or written.
bool Folg(const QString& fil, const FulgtSerie& s, QString* feil = nullptr);

// The series at adresse is no longer followed (its saved episodes stay
// noted). False, with the reason in feil, when the file could not be read or
// written; an address not followed is no failure.
bool SluttFolg(const QString& fil, const QString& adresse, QString* feil = nullptr);

// The episodes saved, by the service's identifier, with the file each became.
class LagredeEpisoder {
  public:
    // Reads the record and the lines noted since; an unreadable record gives
    // feil and is never written to (lagre then fails). A line that was cut
    // off (the program stopped while writing it) is passed over.
    explicit LagredeEpisoder(const QString& fil);
    bool har(const QString& id) const { return !id.isEmpty() && m_filer.contains(id); }
    void noter(const QString& id, const QString& fil);
    // Appends what was noted since the last lagre, a line each: the cost of
    // one save does not grow with the record.
    bool lagre();
    const QString& feil() const { return m_feil; }
    // The file of lines beside the record.
    static QString Tillegg(const QString& fil);

  private:
    QString m_fil;
    QHash<QString, QString> m_filer;
    QList<QPair<QString, QString>> m_nye; // noted, not yet appended
    QString m_feil;
};

} // namespace vmt
