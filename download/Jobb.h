#pragma once
// The working values of one download job, from the press of "Start nedlasting"
// (or the podcast download) to the window given back.

#include "analysis/Program.h"
#include "download/Kommandoer.h"
#include "platform/Prosess.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace vmt {

class Nettvakt;
class Vindu;

struct Jobb {
    // The programme as the analysis found it, and the title the final file gets.
    Program program;
    QString Tittel;

    QString ValgtParam;
    bool ErVideo = false;
    QString StreamLenke;
    QString LydLenke;
    QString NedlastFilnavn;
    QString LydFilnavn;
    Biter EkstraInput;
    QString MetaFilnavn;
    QString ReplayFilnavn;
    Biter ReplayValg;
    // With "Alle lydspor" and several renditions in the group: every one
    // downloaded, the default first (its file is LydFilnavn).
    QVector<RemuxSpor> lydspor;

    // The guard ffmpeg gets for the web addresses, and the length in seconds
    // the service's playlists promise (0 = not known).
    Nettvern vern;
    std::shared_ptr<Nettvakt> vakt; // the gate of vern.proxy, for the job's lifetime
    double forventetSek = 0;
    // The media playlists as SjekkKilder read them, by address.
    QHash<QString, QByteArray> listetekster;

    // Set when the window closes while the job runs: no further step starts.
    bool avbrutt = false;
    // The final file being written by the running step, empty when none.
    QString sluttfilUnderArbeid;
    // Why the step that writes or edits the final file failed; empty when it
    // did not. Then nothing the final file was made from is deleted.
    QString sluttFeil;
};

// Registers the job as the window's running job for its lifetime.
class AktivJobb {
  public:
    AktivJobb(Vindu& v, Jobb& j);
    ~AktivJobb();
    AktivJobb(const AktivJobb&) = delete;
    AktivJobb& operator=(const AktivJobb&) = delete;

  private:
    Vindu& m_v;
};

// True while a download job runs in this window.
bool JobbKjorer(Vindu& v);
// True once the running job has been stopped (Avbryt, close, a signal).
bool JobbAvbrutt(Vindu& v);

// "Delete F unless kept": with Debug and DebugFiler both on the file is kept
// and "Debug: " + F + " ble ikke slettet" logged; otherwise it is deleted.
// Returns false when an existing file could not be deleted.
bool SlettMedMindreBeholdt(Vindu& v, const QString& fil);

// What the job's final file is made from, as far as the job has it: the
// downloads, the subtitle, chapter, metadata and cover files. After a
// failure these stay for another try.
QStringList Kildefiler(const Jobb& j);
bool BeholdFiler(Vindu& v);

} // namespace vmt
