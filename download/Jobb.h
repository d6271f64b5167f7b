#pragma once
// A download job, from the press of "Start nedlasting" (or the podcast
// download) to its outcome: the set-up it was given, its working values, the
// progress watchdog's values, what it shows while it runs, and how it ended.
// Whoever runs it (the orchestrator) passes the progress on to the window and
// acts on the outcome; the job knows nothing of the window.

#include "analysis/Program.h"
#include "download/Bibliotek.h"
#include "download/Kommandoer.h"
#include "platform/Prosess.h"
#include "platform/Rapport.h"
#include "settings/Innstillinger.h"
#include "web/Tekst.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vmt {

class NavneLaas;
class Nettvakt;

// What a running job shows: the progress bar and the size text beside it.
struct Fremdrift {
    bool synlig = false; // the bar
    int posisjon = 0;
    int maks = 100;
    QString hint;             // "Forventet filstørrelse ca. N MB"
    bool tekstSynlig = false; // the size text
    QString tekst;            // "Lastet ned/behandlet N MB"
    // The whole job on one bar, download and remux together.
    int prosent = -1;      // 0..100; -1 = not known
    double bytePerSek = 0; // the speed at hand; 0 = not known
    qint64 sekIgjen = -1;  // time left for the whole job; -1 = not known
    bool eksakt = false;   // from the segment fetcher's counts, not from bandwidth × length
    bool operator==(const Fremdrift&) const = default;
};

// The whole job's progress in words: "42 %, 3,2 MB/s, ca. 1:05 igjen" (the
// parts that are known); empty when the percentage is not.
QString HelFremdriftTekst(const Fremdrift& f);

// How a job ended.
enum class Jobbslutt {
    Ignorert,   // no such stream, or a job already ran: nothing happened
    UtenFfmpeg, // ffmpeg is not where the settings say: nothing started
    Ferdig,     // the job ran to its end, with or without a final file
    Stoppet,    // stopped on the way (Avbryt, the window closing, a signal)
};

struct Jobb {
    Jobb(Rapport& r, const Oppsett& o) : rapport(r), oppsett(o) {}
    Jobb(const Jobb&) = delete;
    Jobb& operator=(const Jobb&) = delete;

    // --- Set-up
    Rapport& rapport;
    const Oppsett& oppsett; // read at the moment of use; the settings are locked while a job runs
    // The programme as the analysis found it, and the title the final file gets.
    Program program;
    QString Tittel;
    // The title on show when the job started: the temporary files are named after it.
    QString tempTittel;
    // Passed on to the window whenever it changes.
    std::function<void(const Fremdrift&)> vedFremdrift;
    // A final file of the same name is replaced; otherwise it stays and the
    // new one is saved beside it ("Tittel (2).mkv").
    bool overskriv = false;
    // The folder below the output folder the naming rule chose ("Serie/Season
    // 01"), empty for the output folder itself, and what the documents told
    // about the programme, for the .nfo files and the tags.
    QString undermappe;
    Mediedata meta;

    // Held from the start to the end of the job: no other run of the program
    // writes a final file of this name meanwhile.
    std::shared_ptr<NavneLaas> utfilLaas;
    // Takes the final name navn (in utMappe()) for this job. False, with a
    // line in the log, while another run of the program saves under it.
    bool taUtfil(const QString& navn);

    // --- Working values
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
    // The segment fetcher's folder, kept for the next try when the job ends
    // without a file; empty when none was used.
    QString segmentmappe;
    // The media playlists as SjekkKilder read them, by address.
    QHash<QString, QByteArray> listetekster;

    // --- The progress watchdog
    bool vaktPa = false; // the watchdog's timer runs
    qint64 BitsPerSek = 0;
    QString UtFilnavn;   // file being written now; empty = nothing to watch
    qint64 SisteTid = 0; // monotonic ms of the last growth of UtFilnavn
    qint64 SisteLen = 0;
    bool KillMe = false;
    Fremdrift fremdrift;

    // --- The whole job's progress
    // What the downloads are expected to bring (bandwidth × length × the
    // stream's factor); 0 = not known.
    qint64 ventetByte = 0;
    // What the segment fetcher brought; -1 while it has not run.
    qint64 hentetByte = -1;
    // A pass that writes nothing to watch (the replay-gain measurement):
    // ffmpeg's progress file and the seconds of sound it runs through; empty
    // when none runs. The watchdog shows how far it has come.
    QString malingFremdrift;
    double malingSek = 0;
    // One reading of the whole job: gjort of totalt bytes, at the speed
    // given (0: measured from the readings), exact or estimated. The first
    // half of totalt is the downloads, the second the local passes over what
    // they brought (the remux, a measurement): each half's time is reckoned
    // from its own speed, since a pass over local files runs many times
    // faster than the network brings them.
    void helFremdrift(qint64 gjort, qint64 totalt, double fart = 0, bool eksakt = false);
    // The reading the watchdog takes of the files: the downloads so far, then
    // the final file being written, which the remux makes of about as many bytes.
    void helFremdriftAvFiler();

    // --- Stopping
    // Set once the job is stopped: no further step starts.
    bool avbrutt = false;
    // The user pressed "Avbryt" (not the window closing).
    bool avbruttAvBruker = false;
    // The final file being written by the running step, empty when none.
    QString sluttfilUnderArbeid;
    // Why the step that writes or edits the final file failed; empty when it
    // did not. Then nothing the final file was made from is deleted.
    QString sluttFeil;

    // --- Outcome
    Jobbslutt slutt = Jobbslutt::Ignorert;
    bool lyktes = false; // a whole final file was made: UtFilnavn names it
    QString ferdigFil;   // the final file made, for the file manager and the notification

    // Stops the running program and transfer, removes a half-written final
    // file and the post-processing's scratch files, and keeps the download
    // and its companions, named in the log. No further step starts.
    void avbryt();
    // One tick of the watchdog (every 500 ms while the job runs).
    void tikk();

    void logg(const QString& tekst, bool visLogg = false) const { rapport.LoggLinje(tekst, visLogg); }
    bool valg(Valg v) const { return oppsett.pa(v); }
    QString tempFil(const QString& suffiks) const { return TempFilnavn(oppsett.temp, tempTittel, suffiks); }
    // The folder the final file goes into: the output folder, or the naming
    // rule's folder below it, made when missing (a failure is logged, and the
    // file's step then fails on its own).
    QString utMappe() const;
    // Debug with "behold filer": the files stay for a look.
    bool beholdFiler() const { return valg(Valg::Debug) && valg(Valg::DebugFiler); }

    // The progress display, as the steps set it.
    void settFremdrift(int posisjon);
    void settFremdriftMax(int maks);
    int fremdriftMax() const { return fremdrift.maks; }
    void settFremdriftHint(const QString& hint);
    void visFremdrift(bool synlig);
    void settStorrelseTekst(const QString& tekst);
    void visStorrelseTekst(bool synlig);
    void settFremdriftTimer(bool pa) { vaktPa = pa; }

  private:
    void vis(const Fremdrift& ny);
    // One value of the progress changed, shown when it differs.
    template <class T> void endre(T Fremdrift::*felt, const T& verdi) {
        Fremdrift f = fremdrift;
        f.*felt = verdi;
        vis(f);
    }
    qint64 m_helStart = MonotonMs(); // the job's start
    double m_helFart = 0;            // the download's speed as the fetcher gave it, smoothed
    qint64 m_lokalStart = -1;        // monotonic ms of the first reading of the local passes
    qint64 m_lokalFra = 0;           // what was done then
    int m_helProsent = -1;           // the highest share shown: the bar never goes back
};

// "Delete F unless kept": with Debug and DebugFiler both on the file is kept
// and "Debug: " + F + " ble ikke slettet" logged; otherwise it is deleted.
// Returns false when an existing file could not be deleted.
bool SlettMedMindreBeholdt(const Jobb& j, const QString& fil);

// What the job's final file is made from, as far as the job has it: the
// downloads, the subtitle, chapter, metadata and cover files. After a
// failure these stay for another try.
QStringList Kildefiler(const Jobb& j);

} // namespace vmt
