// Measures the document readers on large inputs: whether each reader's time
// grows linearly (time at N and at 2N), and whole analyses of a programme page
// with 100 000 chapters, a master playlist with 10 000 variants and a page of
// 100 MB (time and peak memory against the page's size), served by the fake
// services.
//
// lesere                 doubling check of every reader, then the analyses
// lesere dobling         the doubling check only
// lesere analyse         the analyses of chapters and variants only
// lesere side MB         the analysis of one page of MB megabytes (a process of
//                        its own, so that its peak memory is the page's)

#include "analysis/Kjoring.h"
#include "analysis/Strommer.h"
#include "chapters/Kapitler.h"
#include "chapters/Tid.h"
#include "chapters/Varighet.h"
#include "download/Lydmeta.h"
#include "download/Sluttnavn.h"
#include "settings/Innstillinger.h"
#include "subtitles/TtmlTilVtt.h"
#include "subtitles/UndertekstKilder.h"
#include "support/FalskTjener.h"
#include "support/TestVisning.h"
#include "web/Tekst.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace vmt;

namespace {

// Peak and current resident memory of this process, in kB.
qint64 Status(const char* felt) {
    // Reads the Linux process status file: a line such as "VmHWM:   20480 kB" gives 20480, after
    // the field name is cut off, the rest is trimmed and the first space-separated word is parsed.
    // It returns -1 when the file cannot be opened or no line starts with the field.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(felt)) return l.mid(qstrlen(felt)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The best of three runs, in seconds: the least disturbed by the rest of the machine.
double Tid(const std::function<void()>& f) {
    // Starts far above any real run, so the first run always replaces it. Because f runs three
    // times, a reader must leave behind whatever state its next run needs.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A reader, and an input of size n for it.
struct Leser {
    const char* navn;
    int n; // the smaller size; the check also runs 2n
    std::function<QByteArray(int)> lag;
    std::function<void(const QByteArray&)> les;
};

// A function-local static, built on the first call and kept until exit, so every reader and the
// page measurement share one window.
TestVisning& Vindu() {
    static TestVisning v;
    return v;
}

// The chapter step reads the page either as the programme document or as the page text. The
// chapter file name is cleared first, so a conversion that throws leaves it empty. A
// Konverteringsfeil still counts as a finished read. The written chapter file is removed and the
// log cleared, so repeated runs do not pile up files or log lines.
void Kapitler(const QByteArray& side, bool somDokument) {
    TestVisning& v = Vindu();
    v.program().KapFilnavn.clear();
    Kjoring k = v.kjoring();
    (somDokument ? k.ProgramDokument : k.SideTekst) = side;
    try {
        v.program().KapFilnavn = KapittelSteg(StegFra(v), k.SideTekst, k.ProgramDokument, k.Tittel);
    } catch (const Konverteringsfeil&) {
    }
    if (!v.program().KapFilnavn.isEmpty()) QFile::remove(v.program().KapFilnavn);
    v.logg.clear();
}

// Concatenates n copies into one buffer reserved up front; for example "ab" with n 3 gives
// "ababab", and n of 0 or less gives an empty array.
QByteArray Gjenta(const QByteArray& bit, int n) {
    QByteArray b;
    b.reserve(bit.size() * n);
    for (int i = 0; i < n; ++i)
        b += bit;
    return b;
}

QList<Leser> Lesere() {
    // Static, so the folder lives until exit and the ini path captured below stays valid for every
    // call of the reader.
    static QTemporaryDir mappe;
    const QString ini = mappe.filePath(QStringLiteral("oppsett.ini"));
    return {
        {"DekodHtml, escapes og entiteter", 200000,
         [](int n) { return Gjenta("\\u00e5 &amp; \\u123x \xC3\xB8 &#128512; ", n / 8); },
         [](const QByteArray& b) { DekodHtml(b); }},
        {"sluttnavn, lang tittel", 40000, [](int n) { return Gjenta("\xC3\xA6", n); },
         [](const QByteArray& b) {
             // The title is n copies of a two-byte UTF-8 character, so it has n characters.
             Sluttnavn(QStringLiteral("/ut"), QString::fromUtf8(b), QStringLiteral(".mkv"), false);
         }},
        {"TTML, avsnitt uten </p>", 2000000,
         [](int n) { return Gjenta("<p begin=\"00:00:01.000\">x", n / 24); },
         [](const QByteArray& b) { TtmlTilVtt(b); }},
        {"TTML, vanlige avsnitt", 20000,
         [](int n) { return Gjenta("<p begin=\"00:00:01.000\" dur=\"00:00:02.000\">Hei <br />du</p>\n", n); },
         [](const QByteArray& b) { TtmlTilVtt(b); }},
        {"undertekstside, avsnitt uten </p> og dur", 200000,
         [](int n) { return Gjenta("<p begin=\"00:00:01.000\">x", n / 24); },
         [](const QByteArray& b) { SrtFraUndertekstside(b); }},
        {"undertekstside, vanlige avsnitt", 20000,
         [](int n) {
             return Gjenta(
                 "<p begin=\"00:00:01.000\" dur=\"00:00:02.000\">Hei <span style=\"italic\">du</span></p>\n",
                 n);
         },
         [](const QByteArray& b) { SrtFraUndertekstside(b); }},
        {"kapittelkilde 1 (meny)", 50000,
         [](int n) {
             // A chapter menu with n items whose titles are "0 Del", "1 Del" and so on.
             QByteArray b = "<ul class=\"menu-menu chapter-menu\">";
             for (int i = 0; i < n; ++i)
                 b += "<li data-ga-action=\"indexpoint\" title=\"" + QByteArray::number(i) + " Del\">x</li>";
             return b;
         },
         [](const QByteArray& b) { Kapitler(b, false); }},
        {"kapittelkilde 2 (shortIndexPoints)", 50000,
         [](int n) {
             QByteArray b = "{\"shortIndexPoints\":[";
             for (int i = 0; i < n; ++i)
                 b += (i ? "," : "") + QByteArray("{\"title\":\"Del \\\"") + QByteArray::number(i) +
                      "\\\"\",\"startPoint\":\"PT" + QByteArray::number(i) + "S\"}";
             return b + "]}";
         },
         [](const QByteArray& b) { Kapitler(b, true); }},
        {"kapittelkilde 4 (timeline)", 50000,
         [](int n) {
             QByteArray b = "{\"chapters\":[";
             for (int i = 0; i < n; ++i)
                 b += "{\"title\":\"Del\",\"timeline\":" + QByteArray::number(i) + ",\"id\":1},";
             return b + "]}";
         },
         [](const QByteArray& b) { Kapitler(b, false); }},
        {"kapittelkilde 6 (indexPoints)", 50000,
         [](int n) {
             // There is no surrounding object. Each entry closes with "},{", so i 0 gives
             // "title":"Del","startPoint":"PT1S"},{ and the list ends with an empty {} before "]".
             QByteArray b = ",\"indexPoints\":[{";
             for (int i = 0; i < n; ++i)
                 b += "\"title\":\"Del\",\"startPoint\":\"PT" + QByteArray::number(i + 1) + "S\"},{";
             return b + "}]";
         },
         [](const QByteArray& b) { Kapitler(b, false); }},
        {"kapittelkilde 6, titler uten startpunkt", 200000,
         [](int n) {
             // The piece "title":"a", is 12 bytes, so n/12 copies give about n bytes of titles,
             // with a single start point at the very end.
             return ",\"indexPoints\":[{" + Gjenta("\"title\":\"a\",", n / 12) + "\"startPoint\":\"PT1S\"}";
         },
         [](const QByteArray& b) { Kapitler(b, false); }},
        {"programlengde", 2000000,
         [](int n) { return Gjenta("x", n) + "<script>{\"duration\":\"PT300S\",}</script>"; },
         [](const QByteArray& b) {
             // The duration script comes after n filler bytes, so the reader has to get past all
             // of them to find it.
             Kjoring k = Vindu().kjoring();
             k.SideTekst = b;
             VarighetSteg(Vindu(), false, k.SideTekst);
         }},
        {"lydkapitler (ffmetadata)", 50000,
         [](int n) {
             QByteArray b;
             // The time is i seconds past midnight, taken modulo 86400 so it stays within one day;
             // for example i 3661 gives CHAPTER01=01:01:01.000.
             for (int i = 0; i < n; ++i)
                 b += "CHAPTER01=" + QTime(0, 0).addSecs(i % 86400).toString("hh:mm:ss").toLatin1() +
                      ".000\nCHAPTER01NAME=Del\n";
             return b;
         },
         [](const QByteArray& b) {
             // The export is only the header line, and the programme length is 3600 seconds.
             MetaMedKapitler({QStringLiteral(";FFMETADATA1")}, QString::fromUtf8(b).split(u'\n'), 3600);
         }},
        {"replay gain-rapport", 2000000,
         [](int n) {
             // "[info] linje\r\n" is 14 bytes, so about n bytes of noise come before the two gain
             // lines.
             return Gjenta("[info] linje\r\n", n / 14) + "track_gain = -4.51 dB\r\ntrack_peak = 0.9\r\n";
         },
         [](const QByteArray& b) { LesReplayGain(b); }},
        {"innstillinger, stor fil", 200000,
         [](int n) {
             // "kommentar=x\r\n" is 13 bytes, so the [Sti] section grows to about n bytes before
             // the sections that follow.
             return "[Sti]\r\n" + Gjenta("kommentar=x\r\n", n / 13) + "[Valg]\r\nDebug=1\r\n[Pos]\r\nX=5\r\n";
         },
         [ini](const QByteArray& b) {
             // The input is written to the ini file on every call, truncating the old one, so the
             // timing includes the write as well as the read with default settings.
             QFile f(ini);
             if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
             f.close();
             LesOppsett(QString(), ini, Oppsett());
         }},
        {"strømliste, valgtekster", 100000,
         [](int n) {
             return Gjenta(
                 "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=1200000,RESOLUTION=1280x720\nv/index.m3u8\n",
                 n / 8);
         },
         [](const QByteArray& b) {
             QStringList valg;
             for (const QByteArray& l : b.split('\n'))
                 if (l.startsWith("#EXT-X-STREAM-INF:")) valg << StromValgtekst(Win1252(l));
             Forhandsvalg(valg);
         }},
    };
}

int Dobling() {
    std::printf("%-44s %12s %10s %10s %8s\n", "leser", "N", "tid N", "tid 2N", "2N/N");
    int brudd = 0;
    for (const Leser& l : Lesere()) {
        // Both inputs are built before any timing, so building them is not measured.
        const QByteArray a = l.lag(l.n), b = l.lag(2 * l.n);
        const double ta = Tid([&] { l.les(a); }), tb = Tid([&] { l.les(b); });
        // A first run timed at zero gives a ratio of 0, which counts as linear.
        const double forhold = ta > 0 ? tb / ta : 0;
        // "A little more than doubles": below 2.5 counts as linear.
        const bool lineaer = forhold < 2.5 || tb < 0.005;
        // The count of readers that failed the check; main turns any nonzero total into exit code
        // 1.
        brudd += !lineaer;
        // The N column is the byte size of the smaller input, not l.n.
        std::printf("%-44s %12lld %8.1f ms %8.1f ms %8.2f%s\n", l.navn, static_cast<long long>(a.size()),
                    ta * 1e3, tb * 1e3, forhold, lineaer ? "" : "  IKKE LINEÆR");
    }
    return brudd;
}

// Writes a world folder with one programme page that names a playlist of its
// own; the page and playlist are made by the caller.
struct Verden {
    // The folder and the files in it are removed when the Verden is destroyed. In Analyse and Side
    // the server is declared after it, so the server goes first.
    QTemporaryDir mappe;
    QString side(const QString& navn) const {
        return mappe.filePath(QStringLiteral("tv.vmt.localhost/bench/") + navn);
    }
    QString spilleliste(const QString& navn) const {
        return mappe.filePath(QStringLiteral("media.vmt.localhost/bench/") + navn);
    }
    Verden() {
        QDir(mappe.path()).mkpath(QStringLiteral("tv.vmt.localhost/bench"));
        QDir(mappe.path()).mkpath(QStringLiteral("media.vmt.localhost/bench"));
    }
};

// The head names the playlist on the media host with a {{PORT}} placeholder and leaves body and
// html open for the caller to close.
QByteArray Sidehode(const QByteArray& spilleliste) {
    return "<!DOCTYPE html><html><head><title>Benk | VMT TV</title></head><body>"
           "<div data-hls-media=\"http://media.vmt.localhost:{{PORT}}/bench/" +
           spilleliste + "\"></div>\n";
}

// A file that cannot be opened is skipped silently, and the analysis then finds no page.
void Skriv(const QString& sti, const QByteArray& b) {
    QFile f(sti);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
}

struct Utfall {
    double sek;
    QString sist;
};

// Each analysis gets a fresh window, and only settUrl is timed. The outcome joins every log line
// about streams found or chapters, or that starts with "Feil", each cut to 90 characters and
// separated by "; ".
Utfall Analyser(FalskTjener& tjener, const QString& navn, bool rask) {
    TestVisning v;
    v.settValg(Valg::RaskHtmlSjekk, rask);
    const QString adresse =
        tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/bench/") + navn;
    QElapsedTimer t;
    t.start();
    v.settUrl(adresse);
    const double sek = t.nsecsElapsed() / 1e9;
    QString sist;
    for (const QString& l : v.logg)
        if (l.contains(QStringLiteral("streams funnet")) || l.contains(QStringLiteral("Kapitler ")) ||
            l.startsWith(QStringLiteral("Feil")))
            sist += (sist.isEmpty() ? QString() : QStringLiteral("; ")) + l.left(90);
    return {sek, sist};
}

int Analyse() {
    Verden w;
    // 10 000 variants.
    QByteArray master = "#EXTM3U\n";
    // The bandwidths 100000 to 109999 are all different, and each variant has a path of its own.
    for (int i = 0; i < 10000; ++i)
        master += "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=" + QByteArray::number(100000 + i) +
                  ",RESOLUTION=640x360\nv" + QByteArray::number(i) + "/index.m3u8\n";
    Skriv(w.spilleliste(QStringLiteral("playlist.m3u8")), master);
    Skriv(w.side(QStringLiteral("varianter")), Sidehode("playlist.m3u8") + "</body></html>\n");
    // 100 000 chapters (source 6) beside a small playlist.
    Skriv(w.spilleliste(QStringLiteral("liten-playlist.m3u8")),
          "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=600000,RESOLUTION=640x360\nv360/index.m3u8\n");
    // The chapters use source 6, indexPoints: entry i is titled "Del i" and starts at i+1 seconds,
    // and the list ends with an empty {}.
    QByteArray kap = Sidehode("liten-playlist.m3u8") + "<script>{\"id\":1,\"indexPoints\":[{";
    for (int i = 0; i < 100000; ++i)
        kap += "\"title\":\"Del " + QByteArray::number(i) + "\",\"startPoint\":\"PT" +
               QByteArray::number(i + 1) + "S\"},{";
    kap += "}]}</script></body></html>\n";
    Skriv(w.side(QStringLiteral("kapitler")), kap);

    FalskTjener tjener({w.mappe.path()});
    if (!tjener.kjorer()) return 1;
    tjener.brukSomEndepunkter();
    std::printf("\n%-44s %10s  %s\n", "analyse", "tid", "utfall");
    // Both pages are analysed with the fast HTML check switched off.
    for (const auto& [navn, tekst] : {std::pair{"varianter", "10 000 varianter i master"},
                                      std::pair{"kapitler", "100 000 kapitler (kilde 6)"}}) {
        const Utfall u = Analyser(tjener, QString::fromLatin1(navn), false);
        std::printf("%-44s %8.2f s  %s\n", tekst, u.sek, qPrintable(u.sist));
    }
    // Returns 1 only when the server does not start; otherwise 0, whatever the analyses logged.
    return 0;
}

int Side(int mb) {
    Verden w;
    Skriv(w.spilleliste(QStringLiteral("liten-playlist.m3u8")),
          "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=600000,RESOLUTION=640x360\nv360/index.m3u8\n");
    {
        // The block ends the file's life, so it is flushed and closed before its size is read and
        // the server serves it.
        QFile f(w.side(QStringLiteral("stor")));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(Sidehode("liten-playlist.m3u8"));
        // The paragraph is 60 bytes, so one chunk is 983040 bytes. The loop stops once at least mb
        // MiB are written, so mb 1 gives two chunks, 1966080 bytes; that is why the size is read
        // from the file.
        const QByteArray fyll =
            Gjenta("<p>Fyll fyll fyll fyll fyll fyll fyll fyll fyll fyll fyll.</p>\n", 16384);
        for (qint64 skrevet = 0; skrevet < qint64(mb) * 1048576; skrevet += fyll.size())
            f.write(fyll);
        // The length sits after all the filler, so the reader has to reach the end of the page.
        f.write("<dl><dt>Varighet:</dt><dd>1t 30min</dd></dl></body></html>\n");
    }
    const qint64 storrelse = QFileInfo(w.side(QStringLiteral("stor"))).size();
    FalskTjener tjener({w.mappe.path()});
    if (!tjener.kjorer()) return 1;
    tjener.brukSomEndepunkter();
    Vindu(); // the application object before the baseline
    // The resident size just before the analysis is the baseline, and the peak below is the
    // high-water mark of the whole process.
    const qint64 for_ = Status("VmRSS:");
    const Utfall u = Analyser(tjener, QStringLiteral("stor"), false);
    const qint64 topp = Status("VmHWM:");
    // The ratio converts kB to bytes: a peak 102400 kB above the baseline over a 104857600-byte
    // page gives 1.00.
    std::printf("side på %.0f MB: %.2f s, høyeste minne %.0f MB over %.0f MB før analysen (%.2f x sidens "
                "størrelse); %s\n",
                storrelse / 1048576.0, u.sek, (topp - for_) / 1024.0, for_ / 1024.0,
                (topp - for_) * 1024.0 / storrelse, qPrintable(u.sist));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray valg = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // "side" returns at once with its own result. A missing size defaults to 100, and a size that
    // is not a number gives 0, so the page holds only the head, the length and the closing tags.
    if (valg == "side") return Side(argc > 2 ? std::atoi(argv[2]) : 100);
    int brudd = 0;
    // With no option both parts run; an unknown option runs neither and returns 0.
    if (valg.isEmpty() || valg == "dobling") brudd += Dobling();
    if (valg.isEmpty() || valg == "analyse") brudd += Analyse();
    return brudd ? 1 : 0;
}
