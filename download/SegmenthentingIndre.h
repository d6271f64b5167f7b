#pragma once
// What the fetch's worker (download/Segmenthenting.cpp), its feeders
// (download/Segmentmating.cpp) and the calling thread share: the plans, the
// pieces on disk, the progress and the log lines still to write. Only for
// those two units.

#include "download/Segmenthenting.h"
#include "platform/NavneLaas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vmt {

namespace segmenter {

// One piece to fetch, as the worker sees it.
struct Oppgave {
    int spor = 0;
    int del = 0;
    int forsok = 0;
    qint64 ikkeFor = 0; // the retry's pause ends here (ms)
    bool bevis = false; // a file of an earlier try, kept once proven
};

// What was noted of a segment's file when it was saved, and of the
// server's resource it came from.
struct Bevis {
    qint64 storrelse = -1;
    QByteArray sha256;
    QByteArray etag;
    QByteArray endret;  // Last-Modified
    qint64 totalt = -1; // the resource's whole length; -1 unknown
};

// One transfer under way (the worker's own).
struct Overforing;

} // namespace segmenter

struct Segmenthenting::Indre {
    Rapport& rapport;
    Segmentvalg valg;
    QString mappe;
    std::unique_ptr<NavneLaas> mappeLaas; // held while this fetch uses the folder
    QVector<Segmentplan> planer;
    QVector<QString> lokale; // local playlist per plan
    QVector<QByteArray> nokler;
    QStringList nokkelAdresser;

    std::atomic<bool> avbryt{false};
    std::atomic<bool> ferdig{false};
    std::atomic<int> antallFerdige{0};
    std::atomic<qint64> byteFerdige{0}; // in complete files, of this and earlier runs
    std::atomic<qint64> byteNye{0};     // received by this run
    int totalt = 0;
    QString feil; // set by the worker before ferdig
    std::mutex laas;
    QStringList logg; // lines from the worker, logged by the calling thread
    QElapsedTimer ur;
    qint64 ms = 0;
    std::atomic<qint64> msFerdig{-1}; // when the worker ended
    QSet<QString> godkjenteVerter;
    QHash<QString, segmenter::Bevis> bevis; // by file name, from the folder's record
    QFile bevisFil;                         // the record, appended by the worker
    std::atomic<int> forkastet{0};

    std::thread arbeider;
    std::unique_ptr<QTimer> tidtaker; // progress and log lines while the caller does other work
    bool startet = false;
    bool imeld = false;
    int sistMeldt = -1;
    qint64 sistByte = -1;

    // The pieces on disk, per plan and piece (under laas); klarCv wakes the
    // feeders when one comes or the fetch ends.
    std::vector<std::vector<char>> klar;
    std::condition_variable klarCv;
    QStringList ror; // the named pipe per plan
    std::vector<std::thread> matere;
    std::atomic<bool> materStopp{false};

    Indre(Rapport& r, Segmentvalg v) : rapport(r), valg(std::move(v)) {}
    ~Indre() {
        avbryt = true;
        stoppMating();
        if (arbeider.joinable()) arbeider.join();
    }

    void meld() {
        if (imeld) return; // a log line that lets the events run comes back here
        imeld = true;
        if (!avbryt && (rapport.lukkes() || (valg.stopp && valg.stopp()))) avbryt = true;
        tomLogg();
        const Segmentfremdrift f = verdier();
        if (valg.fremdrift && (f.ferdige != sistMeldt || f.byte != sistByte)) {
            sistMeldt = f.ferdige;
            sistByte = f.byte;
            valg.fremdrift(f);
        }
        imeld = false;
    }
    void mat(int spor);
    void stoppMating();

    void loggSenere(const QString& l) {
        std::lock_guard<std::mutex> g(laas);
        logg << l;
    }
    void tomLogg() {
        QStringList l;
        {
            std::lock_guard<std::mutex> g(laas);
            l.swap(logg);
        }
        for (const QString& linje : l)
            rapport.LoggLinje(linje, linje.startsWith(QLatin1String("Feil!")));
    }

    Segmentfremdrift verdier() const {
        Segmentfremdrift f;
        f.ferdige = antallFerdige;
        f.totalt = totalt;
        f.byte = byteFerdige;
        const qint64 t = ur.isValid() ? ur.elapsed() : 0;
        f.bytePerSek = t > 0 ? double(byteNye) * 1000.0 / double(t) : 0;
        return f;
    }

    void settOpp(CURL* c, const QString& adresse) const;
    QString sikkerVert(const QString& adresse);
    QString hentNokler();
    void arbeid(std::deque<segmenter::Oppgave> ko);
    bool start(CURLM* multi, segmenter::Overforing& o);
    bool bevist(CURLM* multi, segmenter::Overforing& o);
    bool hodeStemmer(const segmenter::Overforing& o, CURLcode kode) const;
    QString avslutt(segmenter::Overforing& o, CURLcode kode, bool& provIgjen);
    void noter(const segmenter::Overforing& o, const Segmentdel& d);
    void lesBevis();
    bool skrivLokaleLister();
};

} // namespace vmt
