// The episode queue inside the real main window on the offscreen platform: a
// series address opens the list, "Last ned valgte" runs the queue with its
// counter beside the bar and an "Avbryt" of its own, and an address copied or
// dropped meanwhile is held until the queue has ended. Also the clipboard
// where it cannot be watched: read when the window gains the focus, and on
// Ctrl+V.

#include "download/Jobb.h"
#include "gui/Vinduhjelp.h"
#include "shell/vindu/Episodeliste.h"
#include "shell/vindu/Fulgteliste.h"
#include "shell/vindu/Nedlastinger.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"
#include "support/Programkjoring.h"
#include "support/Testmedier.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

using namespace vmt;

namespace {

// What the bottom row of the download tab showed at one change of state.
struct Prove {
    QString ko;  // the counter label, empty when hidden
    QString str; // the size text, empty when hidden
    bool avbryt = false;
    bool start = false;
};

// Takes the bottom row at every change the queue makes: each log line (the
// counter is set just before its episode's line, and every step of a job
// logs), and each time the size text comes or goes (the job's file exists).
// A step too short for any timer to see is seen all the same. hver runs on
// each; what it does to the window is left for the event loop's next turn.
class Prover : public QObject {
  public:
    Prover(TForm1& w, std::function<void(const Prove&)> hver) : m_w(w), m_hver(std::move(hver)) {
        auto* logg = finn<QListWidget>(w, "ListBox1");
        connect(logg->model(), &QAbstractItemModel::rowsInserted, this, [this] { ta(); });
        finn<QLabel>(w, "Label1")->installEventFilter(this);
    }
    QList<Prove> prover;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) ta();
        return QObject::eventFilter(o, e);
    }

  private:
    void ta() {
        auto* ko = finn<QLabel>(m_w, "LabelKo");
        auto* str = finn<QLabel>(m_w, "Label1");
        Prove p{ko->isVisible() ? ko->text() : QString(), str->isVisible() ? str->text() : QString(),
                finn<QPushButton>(m_w, "ButtonAvbryt")->isVisible(),
                finn<QPushButton>(m_w, "Button6")->isEnabled()};
        prover << p;
        if (m_hver) m_hver(p);
    }
    TForm1& m_w;
    std::function<void(const Prove&)> m_hver;
};

} // namespace

class KoVinduTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    std::unique_ptr<FalskTjener> tjener;
    QString temp, config, ut, grunnmappe;

    std::unique_ptr<TForm1> lag() {
        auto w = std::make_unique<TForm1>(QStringList{});
        finn<QLineEdit>(*w, "LabeledEditUt")->setText(ut);
        w->oppsett().ut = ut;
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("vinduet ble ikke aktivt");
        return w;
    }

    QString adresse(const QString& sti) const {
        return tjener->adresse(QStringLiteral("tv.vmt.localhost")) + sti;
    }

  private slots:
    void initTestCase() {
        grunnmappe = QDir::tempPath();
        QVERIFY(Testmedier::hent().klar);
    }

    void init() {
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/kovindu-XXXXXX"));
        temp = rot->path() + QStringLiteral("/tmp");
        config = rot->path() + QStringLiteral("/config");
        ut = rot->path() + QStringLiteral("/ut");
        QDir().mkpath(temp);
        QDir().mkpath(ut);
        qputenv("TMPDIR", temp.toUtf8());
        // The program's own folder in it.
        temp += QStringLiteral("/vmt-strimhent");
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
        QGuiApplication::clipboard()->clear();
        tjener = std::make_unique<FalskTjener>(QStringList{Testmedier::hent().verden,
                                                           QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
                                                           QStringLiteral(KILDEMAPPE "/tests/fake/katalog")});
        QVERIFY(tjener->kjorer());
        tjener->brukSomEndepunkter();
    }

    void cleanup() {
        QGuiApplication::clipboard()->clear();
        tjener.reset();
    }

    // A series address opens its list in the window, which stays in use; the
    // chosen episodes run one at a time with "Episode N av M" beside the bar
    // for the whole episode, Start held back and "Avbryt" on show. An address
    // copied meanwhile is held and taken once the queue has ended.
    void listeOgKoIVinduet() {
        auto w = lag();
        const QString serie = adresse(QStringLiteral("/serie/koserie"));
        QGuiApplication::clipboard()->setText(serie);
        QTRY_VERIFY(w->findChild<Episodeliste*>());
        auto* liste = w->findChild<Episodeliste*>();
        QVERIFY(liste->isVisible());
        QCOMPARE(liste->windowTitle(), QStringLiteral("Koserien"));
        QCOMPARE(int(liste->bokser().size()), 4);
        QVERIFY(!liste->bokser()[3]->isEnabled()); // expired
        // The list does not lock the window, and the address, still on the
        // clipboard, does not open a second list.
        ventTilAnalysenErFerdig(*w);
        QVERIFY(w->urlAktiv());
        QTest::qWait(300);
        QCOMPARE(int(w->findChildren<Episodeliste*>().size()), 1);

        finn<QPushButton>(*liste, "AlleVelgIngen")->click();
        liste->bokser()[0]->setChecked(true);
        liste->bokser()[1]->setChecked(true); // no manifest: fails, the queue goes on

        // The queue tells once, at its end, with the status bar's line as it stands then.
        QStringList varsler;
        w->vedVarsel = [&](const QString& overskrift, const QString& tekst) {
            varsler << overskrift + QStringLiteral(": ") + tekst + QStringLiteral(" | ") +
                           w->statusBar()->currentMessage();
        };

        // Three addresses copied one after another while the first episode downloads.
        QStringList andre;
        for (int i = 1; i <= 3; ++i)
            andre << adresse(QStringLiteral("/analyse/programid?kopi=%1").arg(i));
        bool kopiert = false;
        Prover prover(*w, [&](const Prove& p) {
            if (!kopiert && p.ko == QLatin1String("Episode 1 av 2") && w->styring().tilstand().jobbKjorer) {
                kopiert = true;
                for (int i = 0; i < 3; ++i)
                    QTimer::singleShot(i * 150, w.get(), [&andre, i] {
                        QGuiApplication::clipboard()->setText(andre[i] + QStringLiteral("\n"));
                    });
            }
        });
        finn<QPushButton>(*liste, "LastNedValgte")->click();
        QTRY_VERIFY_WITH_TIMEOUT(loggHar(*w, QStringLiteral("Køen er ferdig")), 120000);
        QVERIFY2(kopiert, qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));

        QVERIFY(QFile::exists(ut + QStringLiteral("/Koserien - sesong 1, episode 01 - Første.mkv")));
        QVERIFY(loggHar(*w, QStringLiteral("Køen er ferdig: 1 lagret, 0 fantes fra før, 1 feilet")));
        QStringList tellere;
        for (const Prove& p : std::as_const(prover.prover)) {
            if (p.ko.isEmpty()) continue;
            if (!tellere.contains(p.ko)) tellere << p.ko;
            QVERIFY(p.avbryt);
            QVERIFY(!p.start);
        }
        QCOMPARE(tellere, (QStringList{QStringLiteral("Episode 1 av 2"), QStringLiteral("Episode 2 av 2")}));
        // A row that waits its turn, said once, and not analysed inside the
        // queue: it runs after the queue, its stream downloaded by itself.
        ventTilRo(*w);
        // The counter is gone with the queue; so is "Avbryt".
        QVERIFY(!finn<QLabel>(*w, "LabelKo")->isVisible());
        QVERIFY(!finn<QPushButton>(*w, "ButtonAvbryt")->isVisible());
        const QStringList logg = loggtekster(*w);
        QStringList rader;
        for (const Nedlastingsrad& r : w->styring().liste().rader()) {
            if (!andre.contains(r.adresse)) continue;
            rader << r.adresse;
            // (The fixture's programme has no playlist to fetch: the row ends "feilet".)
            QVERIFY(ErAvsluttet(r.tilstand));
        }
        QCOMPARE(rader, andre);
        for (const QString& a : std::as_const(andre)) {
            QCOMPARE(int(logg.count(QStringLiteral("Venter på tur i nedlastingslisten: ") + a)), 1);
            QCOMPARE(foresporslerEtter(*tjener, a.mid(a.indexOf(QStringLiteral("/analyse")))), 1);
        }
        // Each ran after the queue: three analyses of a page after its end.
        const int slutt = int(logg.indexOf(QRegularExpression(QStringLiteral("^Køen er ferdig"))));
        QCOMPARE(int(logg.mid(slutt).count(QStringLiteral("Fikk noe HTML, leter etter media..."))), 3);
        QCOMPARE(varsler, QStringList{QStringLiteral("Køen er ferdig: 1 av 2 episoder lagret, 1 feilet | "
                                                     "1 av 2 episoder lagret, 1 feilet")});
    }

    // "Følg serien" in the series' list keeps it; "Se etter nye episoder" on
    // the settings tab then saves its episode without any list; a window
    // opened with "Se etter nye episoder ved oppstart" checks at once and
    // finds nothing new (the episode was noted as saved).
    void folgSerienIVinduet() {
        qputenv("XDG_DATA_HOME", (rot->path() + QStringLiteral("/data")).toUtf8());
        const QString fulgte = rot->path() + QStringLiteral("/data/vmt-strimhent/fulgte.json");
        {
            auto w = lag();
            QGuiApplication::clipboard()->setText(adresse(QStringLiteral("/serie/helserie")));
            QTRY_VERIFY(w->findChild<Episodeliste*>());
            auto* liste = w->findChild<Episodeliste*>();
            auto* folg = finn<QPushButton>(*liste, "FolgSerien");
            QCOMPARE(folg->text(), QStringLiteral("Følg serien"));
            folg->click();
            QCOMPARE(folg->text(), QStringLiteral("Følger serien"));
            QVERIFY(!folg->isEnabled());
            QFile f(fulgte);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("/serie/helserie"));
            liste->reject();

            ventTilAnalysenErFerdig(*w);
            finn<QPushButton>(*w, "SeEtterNyeEpisoder")->click(); // runs from the event loop
            QTRY_VERIFY_WITH_TIMEOUT(loggHar(*w, QStringLiteral("Køen er ferdig")), 120000);
            QVERIFY2(QFile::exists(ut + QStringLiteral("/Helserien - sesong 1, episode 01 - Hel.mkv")),
                     qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));
            QVERIFY(loggHar(*w, QStringLiteral("Køen er ferdig: 1 lagret")));
            w->oppsett().nyeEpisoderVedOppstart = true;
        }
        // Only the check at start, no address from the clipboard.
        QGuiApplication::clipboard()->clear();
        tjener->tomLogg();
        auto igjen = lag();
        QTRY_VERIFY_WITH_TIMEOUT(loggHar(*igjen, QStringLiteral("Ingen nye episoder av Helserien")), 30000);
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/playback/manifest/program/KOSP10000112")), 0);
    }

    // Two episodes saved from the series' list in the window are noted as
    // saved, and the window's settings are in the file while it is open: the
    // followed series' update run beside it saves nothing again.
    void lagretFraListenHentesIkkeAvOppdateringen() {
        const QString data = rot->path() + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        auto w = lag();
        finn<QLineEdit>(*w, "Filnavn")->setText(QStringLiteral("Mediebibliotek"));
        QGuiApplication::clipboard()->setText(adresse(QStringLiteral("/serie/pauseserie")));
        QTRY_VERIFY(w->findChild<Episodeliste*>());
        auto* liste = w->findChild<Episodeliste*>();
        finn<QPushButton>(*liste, "FolgSerien")->click();
        finn<QPushButton>(*liste, "AlleVelgAlle")->click();
        finn<QPushButton>(*liste, "LastNedValgte")->click();
        QTRY_VERIFY_WITH_TIMEOUT(loggHar(*w, QStringLiteral("Køen er ferdig")), 120000);
        QVERIFY2(loggHar(*w, QStringLiteral("Køen er ferdig: 2 lagret")),
                 qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));
        ventTilRo(*w);

        QProcessEnvironment miljo;
        miljo.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        miljo.insert(QStringLiteral("XDG_DATA_HOME"), data);
        tjener->tomLogg();
        const Programutfall u =
            KjorUtenSkjerm(QStringLiteral(PROGRAMFIL), {QStringLiteral("--oppdater-fulgte")}, 120000, miljo);
        QCOMPARE(u.status, 0);
        QCOMPARE(u.ut, QStringLiteral("Ingen nye episoder\n"));
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/playback/manifest/program/KOPA10000112")), 0);

        // "Fulgte serier…" lists it; "Slutt å følge" lets it go.
        finn<QPushButton>(*w, "FulgteSerierKnapp")->click();
        auto* fulgte = w->findChild<Fulgteliste*>();
        QVERIFY(fulgte);
        auto* rader = finn<QListWidget>(*fulgte, "FulgteSerier");
        QCOMPARE(rader->count(), 1);
        QCOMPARE(rader->item(0)->text(), QStringLiteral("Pauseserien"));
        finn<QPushButton>(*fulgte, "SluttAFolge")->click();
        QCOMPARE(rader->count(), 0);
        QVERIFY(!finn<QPushButton>(*fulgte, "SluttAFolge")->isEnabled());
        QVERIFY(LesFulgte(FulgteFil()).isEmpty());
        QVERIFY(loggHar(*w, QStringLiteral("Følger ikke lenger serien Pauseserien")));
    }

    // One bar for the whole job: its share, speed and time left in the bar's
    // text and beside the size text, which keeps its own words; the share
    // only grows from the video's download through the audio's to the remux.
    void helJobbPaEnLinje() {
        auto w = lag();
        w->settUrlTimer(false);
        w->settUrl(tjener->adresse(QStringLiteral("tv.vmt.localhost")) +
                   QStringLiteral("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103"));
        ventTilAnalysenErFerdig(*w);
        QVERIFY2(w->startAktiv(), qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));
        auto* bar = finn<QProgressBar>(*w, "ProgressBar1");
        auto* hel = finn<QLabel>(*w, "LabelHel");
        auto* storrelse = finn<QLabel>(*w, "Label1");
        QList<int> andeler;
        QStringList tekster, storrelser;
        connect(bar, &QProgressBar::valueChanged, w.get(), [&](int verdi) {
            if (!bar->isTextVisible()) return; // a step's own MB, before the whole job is known
            andeler << verdi;
            tekster << hel->text();
            if (storrelse->isVisible()) storrelser << storrelse->text();
            QCOMPARE(bar->text(), QStringLiteral("%1 %").arg(verdi));
        });
        finn<QPushButton>(*w, "Button6")->click();
        ventTilRo(*w);
        const QString logg = loggtekster(*w).join(QLatin1Char('\n'));
        QVERIFY2(logg.contains(QStringLiteral("Starter nedlasting av KUN VIDEO")), qPrintable(logg));
        QVERIFY2(logg.contains(QStringLiteral("Starter nedlasting av KUN AUDIO")), qPrintable(logg));
        QVERIFY2(logg.contains(QStringLiteral("Nedlasting og remuxing fullført")), qPrintable(logg));
        QVERIFY2(andeler.size() >= 2, qPrintable(tekster.join(QLatin1Char('|'))));
        for (int i = 1; i < andeler.size(); ++i)
            QVERIFY2(andeler[i] >= andeler[i - 1], qPrintable(tekster.join(QLatin1Char('|'))));
        QVERIFY(andeler.last() >= 50); // the remux has begun
        for (int i = 0; i < tekster.size(); ++i)
            QVERIFY2(tekster[i].startsWith(QStringLiteral("%1 %").arg(andeler[i])), qPrintable(tekster[i]));
        for (const QString& t : std::as_const(storrelser))
            QVERIFY2(t.startsWith(QStringLiteral("Lastet ned/behandlet ")) &&
                         t.endsWith(QStringLiteral(" MB")),
                     qPrintable(t));
        // Given back: no share shown.
        QVERIFY(!hel->isVisible());
        QVERIFY(!bar->isVisible());
    }

    // The download list: the address becomes a row that waits with its title
    // after the analysis, downloads with its share and ends "ferdig" with its
    // file; "Prøv igjen" takes the same address again as a new row; "Fjern"
    // removes a row; finished rows are there again after a restart.
    void nedlastingslisten() {
        const QString adresse = tjener->adresse(QStringLiteral("tv.vmt.localhost")) +
                                QStringLiteral("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
        qputenv("XDG_DATA_HOME", (rot->path() + QStringLiteral("/data")).toUtf8());
        const QString historikk = rot->path() + QStringLiteral("/data/vmt-strimhent/nedlastinger.json");
        QString fil;
        {
            auto w = lag();
            QCOMPARE(Nedlastingsliste::historikkfil(), historikk);
            auto* liste = w->nedlastinger();
            QVERIFY(liste);
            auto* tabell = liste->tabell();
            auto celle = [&](int rad, int kol) {
                auto* c = tabell->item(rad, kol);
                return c ? c->text() : QString();
            };
            QStringList tilstander;
            w->styring().liste().vedEndring = [&, forrige = w->styring().liste().vedEndring](int i) {
                forrige(i);
                if (tabell->rowCount() > 0) {
                    const QString t = celle(tabell->rowCount() - 1, 1);
                    if (tilstander.isEmpty() || tilstander.last() != t) tilstander << t;
                }
            };
            w->settUrlTimer(false);
            w->settUrl(adresse);
            ventTilAnalysenErFerdig(*w);
            QCOMPARE(tabell->rowCount(), 1);
            QCOMPARE(celle(0, 0), QStringLiteral("Dagsnytt Åtte"));
            QCOMPARE(celle(0, 1), QStringLiteral("venter"));
            finn<QPushButton>(*w, "Button6")->click();
            ventTilRo(*w);
            QCOMPARE(celle(0, 1), QStringLiteral("ferdig"));
            QCOMPARE(celle(0, 2), QStringLiteral("100 %"));
            QCOMPARE(tilstander, (QStringList{QStringLiteral("venter"), QStringLiteral("analyserer"),
                                              QStringLiteral("venter"), QStringLiteral("laster ned"),
                                              QStringLiteral("ferdig")}));
            fil = w->styring().liste().rader()[0].fil;
            QVERIFY2(QFile::exists(fil), qPrintable(fil));
            QVERIFY(QFile::exists(historikk));

            liste->velg(w->styring().liste().rader()[0].id);
            QVERIFY(finn<QPushButton>(*liste, "RadVisFil")->isEnabled());
            QVERIFY(finn<QPushButton>(*liste, "RadApneMappe")->isEnabled());
            QVERIFY(!finn<QPushButton>(*liste, "RadAvbryt")->isEnabled());
            QList<QUrl> apnet;
            w->apneAdresse = [&](const QUrl& u) { apnet << u; };
            finn<QPushButton>(*liste, "RadApneMappe")->click();
            QCOMPARE(apnet, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(fil).absolutePath())});

            // The same address again, at once: a second row, analysed anew.
            finn<QPushButton>(*liste, "RadProvIgjen")->click();
            ventTilAnalysenErFerdig(*w);
            QCOMPARE(tabell->rowCount(), 2);
            QCOMPARE(celle(1, 1), QStringLiteral("venter"));
            QVERIFY2(!loggHar(*w, QStringLiteral("En annen kopi")),
                     qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));
            QVERIFY(w->startAktiv());

            liste->velg(w->styring().liste().rader()[0].id);
            finn<QPushButton>(*liste, "RadFjern")->click();
            ventTilRo(*w);
            QCOMPARE(tabell->rowCount(), 1);
            QCOMPARE(celle(0, 1), QStringLiteral("venter"));
            // A second finished row to keep: the waiting one is downloaded.
            finn<QPushButton>(*w, "Button6")->click();
            ventTilRo(*w);
            QCOMPARE(celle(0, 1), QStringLiteral("ferdig"));
        }
        auto w = lag();
        ventTilRo(*w); // the history is read on the orchestrator's thread
        auto* tabell = w->nedlastinger()->tabell();
        QCOMPARE(tabell->rowCount(), 1);
        QCOMPARE(tabell->item(0, 0)->text(), QStringLiteral("Dagsnytt Åtte"));
        QCOMPARE(tabell->item(0, 1)->text(), QStringLiteral("ferdig"));
    }

    // "Avbryt" during the first episode's download stops the queue there: the
    // download stays in the temporary folder, the second episode is never
    // fetched, the window comes back, and a link dropped meanwhile runs after it.
    void avbrytKoen() {
        auto w = lag();
        QGuiApplication::clipboard()->setText(adresse(QStringLiteral("/serie/stoppserie")));
        QTRY_VERIFY(w->findChild<Episodeliste*>());
        auto* liste = w->findChild<Episodeliste*>();
        const QString annen = adresse(QStringLiteral("/analyse/programid"));
        bool avbrutt = false;
        Prover prover(*w, [&](const Prove& p) {
            const bool lastes =
                !QDir(temp).entryList({QStringLiteral("*temp-video.mkv")}, QDir::Files).isEmpty();
            // The counter stays beside the size text while the episode downloads.
            if (avbrutt || p.ko != QLatin1String("Episode 1 av 2") || !lastes || p.str.isEmpty()) return;
            avbrutt = true;
            QTimer::singleShot(0, w.get(), [&] {
                w->DropURLTarget1Drop(annen);
                finn<QPushButton>(*w, "ButtonAvbryt")->click();
            });
        });
        finn<QPushButton>(*liste, "LastNedValgte")->click();
        QTRY_VERIFY_WITH_TIMEOUT(loggHar(*w, QStringLiteral("Køen er ferdig")), 120000);
        QVERIFY(avbrutt);
        ventTilRo(*w); // the dropped link's row runs after the queue

        const QStringList logg = loggtekster(*w);
        for (const char* linje : {"Nedlastingen ble avbrutt.", "Køen ble stoppet; 2 av 2 episoder gjenstår",
                                  "Køen er ferdig: 0 lagret, 0 fantes fra før, 0 feilet",
                                  "Info: Beholder de midlertidige filene: "})
            QVERIFY2(loggHar(*w, QString::fromUtf8(linje)), linje);
        QVERIFY(!QDir(temp).entryList({QStringLiteral("*temp-video.mkv")}, QDir::Files).isEmpty());
        QVERIFY(QDir(ut).entryList(QDir::Files).isEmpty());
        // The second episode never started: not even its manifest was asked for.
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/playback/manifest/program/KOST10000212")), 0);
        QVERIFY(!finn<QLabel>(*w, "LabelKo")->isVisible());
        QVERIFY(!finn<QPushButton>(*w, "ButtonAvbryt")->isVisible());
        QVERIFY(w->urlAktiv());

        // The link dropped meanwhile waited its turn as a row and runs after the queue.
        QVERIFY(loggHar(*w, QStringLiteral("Venter på tur i nedlastingslisten: ") + annen));
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/analyse/programid")), 1);
        // The series address, still on the clipboard, does not open its list again.
        QTest::qWait(300);
        ventTilRo(*w);
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/tv/catalog/series/stoppserie")), 1);
    }

    // Where the clipboard cannot be watched it is not read while the window
    // lacks the focus, and is read as soon as the window gains it.
    void utklippVedFokus_data() {
        QTest::addColumn<bool>("overvakes");
        QTest::newRow("kan overvåkes") << true;
        QTest::newRow("kan ikke overvåkes") << false;
    }

    void utklippVedFokus() {
        QFETCH(bool, overvakes);
        auto w = lag();
        w->utklippOvervakes = overvakes;
        QWidget annet;
        annet.show();
        annet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&annet));
        QVERIFY(!w->isActiveWindow());

        const QString sti = QStringLiteral("/analyse/programid");
        QGuiApplication::clipboard()->setText(adresse(sti));
        QTest::qWait(300);
        QCOMPARE(foresporslerEtter(*tjener, sti), overvakes ? 1 : 0);

        ventTilAnalysenErFerdig(*w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_COMPARE(foresporslerEtter(*tjener, sti), 1);
    }

    // Ctrl+V on the window hands the clipboard's address to the intake as if
    // just copied (so an address that failed is tried again); editable fields,
    // the address field too, keep their own paste; text that is no address is
    // said to be none.
    void ctrlV() {
        auto w = lag();
        w->utklippOvervakes = false;
        const QString sti = QStringLiteral("/analyse/finnes-ikke");
        const QString feiler = adresse(sti);
        QGuiApplication::clipboard()->setText(feiler);
        QTRY_COMPARE(foresporslerEtter(*tjener, sti), 1);
        ventTilAnalysenErFerdig(*w);
        QTest::qWait(200);
        QCOMPARE(foresporslerEtter(*tjener, sti), 1); // only on the clipboard: not again

        auto* fane = finn<QWidget>(*w, "TabSheet1");
        QTest::keyClick(fane, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(foresporslerEtter(*tjener, sti), 2);
        ventTilAnalysenErFerdig(*w);

        // The address field pastes into itself; Enter takes what it holds.
        auto* url = finn<QLineEdit>(*w, "LabeledEditUrl");
        url->setFocus();
        url->clear();
        QTest::keyClick(url, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(url->text(), feiler);
        QTest::qWait(200);
        QCOMPARE(foresporslerEtter(*tjener, sti), 2);
        QTest::keyClick(url, Qt::Key_Return);
        QTRY_COMPARE(foresporslerEtter(*tjener, sti), 3);
        ventTilAnalysenErFerdig(*w);

        finn<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
        auto* ffmpeg = finn<QLineEdit>(*w, "LabeledEditFfmpeg");
        const QString forFfmpeg = ffmpeg->text();
        ffmpeg->setFocus();
        ffmpeg->selectAll();
        QTest::keyClick(ffmpeg, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ffmpeg->text(), feiler);
        QTest::qWait(200);
        QCOMPARE(foresporslerEtter(*tjener, sti), 3);
        ffmpeg->setText(forFfmpeg);

        finn<QTabWidget>(*w, "PageControl1")->setCurrentIndex(0);
        QGuiApplication::clipboard()->setText(QStringLiteral("ikke en adresse"));
        QTest::keyClick(fane, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(loggtekster(*w).last(),
                 QStringLiteral("Utklippstavlen har ingen adresse programmet kan ta."));
    }
};

QTEST_MAIN(KoVinduTest)
#include "kovindu_test.moc"
