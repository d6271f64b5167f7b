// The real main window on the offscreen platform.

#include "download/Jobb.h"
#include "gui/Vinduhjelp.h"
#include "settings/Innstillinger.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"
#include "support/Testmedier.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include <sys/time.h>

using namespace vmt;

namespace {

// Runs gjor at the next turn of the event loop after the widget is first shown.
class VedVisning : public QObject {
  public:
    // Installs itself as an event filter on the given widget, so every event sent to that widget
    // passes through eventFilter first; the widget is also made the QObject parent of this helper.
    VedVisning(QWidget* w, std::function<void()> gjor) : QObject(w), m_gjor(std::move(gjor)) {
        w->installEventFilter(this);
    }
    // Becomes true at the first Show event and never goes back to false. The caller reads it after
    // the run to learn whether the widget was ever shown, and so whether gjor was ever scheduled.
    bool vist = false;

  protected:
    // Only the first Show schedules gjor; later Show events do nothing. The base class result is
    // returned, which is false, so the event is never swallowed and the widget still shows
    // normally.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && !vist) {
            vist = true;
            // A zero-delay single shot runs gjor on the next pass of the event loop, after the
            // show has finished, rather than inside the filter. With this object as context, the
            // call is dropped if the helper is destroyed before the timer fires.
            QTimer::singleShot(0, this, m_gjor);
        }
        return QObject::eventFilter(o, e);
    }

  private:
    // Held by value so that it outlives the constructor argument and can be handed to the single
    // shot when the widget first shows.
    std::function<void()> m_gjor;
};

// Creates or truncates the file so it holds one byte, then sets both its access time and its
// modification time to dager days before now. The open result is not checked here; the callers
// pass paths inside folders that were just made.
void settAlder(const QString& fil, double dager) {
    QFile f(fil);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    // The age in days is turned into seconds before subtracting, so fractions of a day count. For
    // example, dager 15 gives 15 × 86400 = 1 296 000 seconds, and dager 13 gives 1 123 200.
    const qint64 tid = QDateTime::currentSecsSinceEpoch() - qint64(dager * 86400);
    struct timeval tv[2] = {{time_t(tid), 0}, {time_t(tid), 0}};
    // utimes takes two timevals, access time first and modification time second; both are set to
    // the same instant. encodeName gives the path in the local 8-bit form that the C call expects.
    utimes(QFile::encodeName(fil).constData(), tv);
}

} // namespace

// Each test builds a fresh main window with lag(). The window reads its settings, temporary folder
// and runtime files from the environment that init() has just pointed into a new throw-away
// directory, so no test sees files left by another.
class TForm1Test : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    // temp is the folder that TMPDIR points at, and config is the folder that XDG_CONFIG_HOME
    // points at. Both lie inside rot, so they are removed along with it.
    QString temp, config;

    // The list stands in for the program's command-line arguments; a test passes an address here
    // to have the window take it at start.
    std::unique_ptr<TForm1> lag(const QStringList& args = {}) { return std::make_unique<TForm1>(args); }

    // Writes the settings file at the path where the window looks for it,
    // XDG_CONFIG_HOME/VMT-strimhent.ini. It must be called before lag(), because the window reads
    // its settings while it is being constructed. The file closes at the end of this scope, so its
    // contents are on disk before the window reads them.
    void skrivInnstillinger(const QByteArray& tekst) {
        QDir().mkpath(config);
        QFile f(config + QStringLiteral("/VMT-strimhent.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tekst);
    }

    // Holds the system temporary folder. It is read once in initTestCase, before any init() has
    // changed TMPDIR.
    QString grunnmappe;

  private slots:
    // Runs once, before the first test.
    void initTestCase() {
        grunnmappe = QDir::tempPath();
        // Made once, beside the tests' own folders (each test removes its own).
        QVERIFY(Testmedier::hent().klar);
    }

    // Runs before every test function and before every data row. Replacing rot destroys the
    // previous QTemporaryDir, which removes that directory together with everything the last
    // window wrote into it.
    void init() {
        // Each test gets its own TMPDIR; make the next one beside it, not inside.
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/tform1-XXXXXX"));
        temp = rot->path() + QStringLiteral("/tmp");
        config = rot->path() + QStringLiteral("/config");
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
    }

    // Checks the tab labels, the tooltips and the start state of the controls on a freshly built
    // window, before any address has been taken.
    void kontrollerOgTeksterVedStart() {
        auto w = lag();
        QCOMPARE(w->windowTitle(), QStringLiteral("VMT strimhent 2.1.34 - 05.01.2024"));
        auto* faner = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QCOMPARE(faner->count(), 4);
        QCOMPARE(faner->tabText(3), QStringLiteral("  Nedlastinger  "));
        QCOMPARE(faner->tabText(0), QStringLiteral("  Nedlasting  "));
        QCOMPARE(faner->tabText(1), QStringLiteral("  Oppsett  "));
        QCOMPARE(faner->tabText(2), QStringLiteral("  Logg  "));
        QCOMPARE(faner->toolTip(), QStringLiteral("VMT strimhent"));

        auto* url = w->findChild<QLineEdit*>(QStringLiteral("LabeledEditUrl"));
        // Editable: an address can be typed or pasted and taken with "Hent".
        QVERIFY(!url->isReadOnly() && url->isEnabled() && url->text().isEmpty());
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("ButtonHent"))->text(), QStringLiteral("Hent"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LabeledEditUrlLabel"))->text(),
                 QStringLiteral("TV / radio URL"));
        QCOMPARE(url->toolTip(), QStringLiteral("URL til nettsiden for TV- eller radio-program"));
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("LabeledEditTittel"))->toolTip(),
                 QStringLiteral("Nettsidens tittel - blir navn på nedlastet fil"));
        auto* radio = w->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"));
        QCOMPARE(radio->title(), QStringLiteral("Stream som skal lastes"));
        // With no analysis done, the stream box is disabled and holds no radio buttons. Start is
        // disabled but is the default button, so Enter presses it once it is enabled.
        QVERIFY(!radio->isEnabled());
        QCOMPARE(int(radio->findChildren<QRadioButton*>().size()), 0);
        auto* start = w->findChild<QPushButton*>(QStringLiteral("Button6"));
        QCOMPARE(start->text(), QStringLiteral("Start nedlasting"));
        QVERIFY(!start->isEnabled() && start->isDefault());
        // "Avbryt" shows only while a job runs.
        auto* avbryt = w->findChild<QPushButton*>(QStringLiteral("ButtonAvbryt"));
        QVERIFY(avbryt && avbryt->text() == QStringLiteral("Avbryt") && !avbryt->isVisibleTo(w.get()));
        w->visAvbryt(true);
        QVERIFY(avbryt->isVisibleTo(w.get()) && avbryt->isEnabled());
        // The cancel button is hidden again so that the later checks look at the start state.
        w->visAvbryt(false);
        // The size label and the progress bar are hidden until a job shows them.
        QVERIFY(!w->findChild<QLabel*>(QStringLiteral("Label1"))->isVisibleTo(w.get()));
        QVERIFY(!w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->isVisibleTo(w.get()));

        // One expected checkbox per row: its object name, its text (compared as UTF-8) and whether
        // it is checked by default.
        struct Boks {
            const char* navn;
            const char* tekst;
            bool pa;
        };
        const Boks bokser[] = {{"CheckBox2", "Fjern kanal-info fra tittel", false},
                               {"CheckBox3", "Legg til sessong/episode info i tittel", false},
                               {"CheckBox8", "Gjør om aac-lydspor til mp3 for økt kompabilitet", false},
                               {"CheckBox6", "Vis nedlastet fil i Utforsker etter nedlasting", false},
                               {"CheckBox9", "Legg til undertekst som på ved avspilling (forced)", true},
                               {"CheckBox10", "Beregn Replay Gain for lydspor", true},
                               {"CheckBox1", "Debug - send mer info til loggen og filer", false},
                               {"CheckBox11", "Debug - la midertidige filer ligge", false},
                               {"CheckBox4", "ffmpeg.exe - bruk -f mpegts", false},
                               {"CheckBox5", "ffmpeg.exe - bruk -bsf:a aac_adtstoasc", true},
                               {"CheckBox7", "Rask dekoding av html", true}};
        for (const Boks& b : bokser) {
            auto* boks = w->findChild<QCheckBox*>(QLatin1String(b.navn));
            QVERIFY2(boks, b.navn);
            QCOMPARE(boks->text(), QString::fromUtf8(b.tekst));
            QCOMPARE(boks->isChecked(), b.pa);
        }
        // CheckBox8 starts disabled, and switching the settings page off and then on again enables
        // it. The start state is therefore not the same as the one SettOppsettAktiv(true) sets.
        QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->isEnabled());
        w->SettOppsettAktiv(false);
        w->SettOppsettAktiv(true);
        QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("CheckBox8"))->isEnabled());
    }

    // The window cannot be made smaller than 780×408. FormCanResize clamps each side on its own:
    // 700×500 becomes 780×500, and 900×100 becomes 900×408.
    void minsteStorrelse() {
        auto w = lag();
        w->show();
        w->resize(300, 200);
        QVERIFY(w->width() >= 780 && w->height() >= 408);
        QCOMPARE(TForm1::FormCanResize(QSize(700, 500)), QSize(780, 500));
        QCOMPARE(TForm1::FormCanResize(QSize(900, 100)), QSize(900, 408));
    }

    // A log line reaches the status bar unless it contains "Debug" with a capital D, wherever that
    // word stands. The lower-case "debug" line is shown.
    void loggformatOgStatuslinje() {
        auto w = lag();
        w->LoggLinje(QStringLiteral("Feil: HTTP/1.1 404 Not Found"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Feil: HTTP/1.1 404 Not Found"));
        w->LoggLinje(QStringLiteral("Debug: Lagrer HTML fra nettsiden til /tmp/x"));
        w->LoggLinje(QStringLiteral("noe med Debug senere"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Feil: HTTP/1.1 404 Not Found"));
        w->LoggLinje(QStringLiteral("noe med debug i små"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("noe med debug i små"));

        auto* liste = w->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        // Every list item begins with a time of the form HH:MM:SS.mmm, which is 12 characters,
        // followed by two spaces: 14 characters in all.
        const QRegularExpression form(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
        for (int i = 0; i < liste->count(); ++i)
            QVERIFY(form.match(liste->item(i)->text()).hasMatch());
        // Dropping those 14 characters leaves the first logged line, which is the window title.
        QCOMPARE(liste->item(0)->text().mid(14), QStringLiteral("VMT strimhent 2.1.34 - 05.01.2024"));
        // The current row follows the newest line.
        QCOMPARE(liste->currentRow(), liste->count() - 1);

        auto* faner = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QCOMPARE(faner->currentIndex(), 0);
        // The second argument true brings the log tab, index 2, to the front.
        w->LoggLinje(QStringLiteral("Feil! noe"), true);
        QCOMPARE(faner->currentIndex(), 2);
    }

    // In the program's own folder, and in the system's temporary folder
    // itself, where older versions wrote.
    void gamleFilerRyddesVedStart_data() {
        // The text is appended to temp, so an empty string means the temporary folder itself.
        QTest::addColumn<QString>("under");
        QTest::newRow("egen mappe") << QStringLiteral("/vmt-strimhent");
        QTest::newRow("systemets temp-mappe") << QString();
    }

    // Only building the window is needed for the clean-up. Files named Temp-VmtStr-* and Logg-*
    // are removed at 15 days of age and kept at 13, so the limit lies between the two. A file with
    // any other name is kept even at 30 days.
    void gamleFilerRyddesVedStart() {
        QFETCH(QString, under);
        const QString mappe = temp + under;
        QDir().mkpath(mappe);
        settAlder(mappe + QStringLiteral("/Temp-VmtStr-gammel.txt"), 15);
        settAlder(mappe + QStringLiteral("/Temp-VmtStr-ny.txt"), 13);
        settAlder(mappe + QStringLiteral("/Logg-2020-01-01 10-00-00.txt"), 15);
        settAlder(mappe + QStringLiteral("/annen-fil.txt"), 30);
        auto w = lag();
        QVERIFY(!QFile::exists(mappe + QStringLiteral("/Temp-VmtStr-gammel.txt")));
        QVERIFY(QFile::exists(mappe + QStringLiteral("/Temp-VmtStr-ny.txt")));
        QVERIFY(!QFile::exists(mappe + QStringLiteral("/Logg-2020-01-01 10-00-00.txt")));
        QVERIFY(QFile::exists(mappe + QStringLiteral("/annen-fil.txt")));
    }

    // The default is a folder of the program's own in $TMPDIR, made at
    // start; a settings file that names $TMPDIR itself (the old default)
    // gets it too, any other folder stays as chosen.
    void tempmappenErProgrammetsEgen_data() {
        // The expected path is relative to rot. Because temp is rot + "/tmp", "/tmp/vmt-strimhent"
        // means temp + "/vmt-strimhent".
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("forventet");
        QTest::newRow("ingen fil") << QByteArray() << QStringLiteral("/tmp/vmt-strimhent");
        QTest::newRow("gammel standard")
            << QByteArray("[Sti]\nTemp=TMPDIR\n") << QStringLiteral("/tmp/vmt-strimhent");
        QTest::newRow("gammel standard med /")
            << QByteArray("[Sti]\nTemp=TMPDIR/\n") << QStringLiteral("/tmp/vmt-strimhent");
        QTest::newRow("valgt av brukeren")
            << QByteArray("[Sti]\nTemp=TMPDIR/valgt\n") << QStringLiteral("/tmp/valgt");
    }

    // The TMPDIR placeholder in the settings text is replaced with this test's real temp path
    // before the file is written. For example, "Temp=TMPDIR/valgt" becomes temp + "/valgt", which
    // is rot + "/tmp/valgt". The folder must exist once the window has been built.
    void tempmappenErProgrammetsEgen() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, forventet);
        if (!ini.isEmpty()) skrivInnstillinger(ini.replace("TMPDIR", temp.toUtf8()));
        const QString mappe = rot->path() + forventet;
        auto w = lag();
        QCOMPARE(w->oppsett().temp, mappe);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("LabeledEditTemp"))->text(), mappe);
        QVERIFY(QDir(mappe).exists());
    }

    // The "bare ffmpeg" row puts the ffmpeg found on PATH into the settings, so that only the
    // mkvpropedit path is wrong.
    void verktoymeldinger_data() {
        QTest::addColumn<QByteArray>("sti");
        QTest::addColumn<QStringList>("meldinger");
        const QByteArray ffmpeg = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
        QTest::newRow("begge tomme")
            << QByteArray("ffmpeg.exe=\nmkvpropedit.exe=\n")
            << QStringList{
                   QStringLiteral("Alle hjelpeprogrammer mangler i oppsettet - sjekk Oppsett fanen!")};
        QTest::newRow("bare ffmpeg") << (QByteArray("ffmpeg.exe=") + ffmpeg + "\nmkvpropedit.exe=\n")
                                     << QStringList{
                                            QStringLiteral("Feil! Sti til mkvpropedit.exe ikke korrekt!")};
        QTest::newRow("begge feil") << QByteArray("ffmpeg.exe=/finnes/ikke\nmkvpropedit.exe=/finnes/ikke\n")
                                    << QStringList{
                                           QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"),
                                           QStringLiteral("Feil! Sti til mkvpropedit.exe ikke korrekt!")};
    }

    // Keeps only the start-up log lines about tool paths and compares them in order. When both
    // paths are empty there is one summary line instead of two path errors.
    void verktoymeldinger() {
        QFETCH(QByteArray, sti);
        QFETCH(QStringList, meldinger);
        skrivInnstillinger("[Sti]\n" + sti);
        auto w = lag();
        QStringList funnet;
        for (const QString& l : loggtekster(*w))
            if (l.contains(QLatin1String("hjelpeprogrammer")) || l.contains(QLatin1String("ikke korrekt")))
                funnet << l;
        QCOMPARE(funnet, meldinger);
    }

    // The first window lives in its own scope. close() saves the settings, and the window is
    // destroyed before the second one reads them. The checks also tie CheckBox2 to
    // Valg::FjernKanal and CheckBox9 to Valg::UndertekstAutoPaa.
    void innstillingerOverleverOmstart() {
        {
            auto w = lag();
            w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
            w->findChild<QCheckBox*>(QStringLiteral("CheckBox9"))->setChecked(false);
            w->findChild<QLineEdit*>(QStringLiteral("LabeledEditUt"))
                ->setText(rot->path() + QStringLiteral("/ut"));
            w->close();
        }
        QVERIFY(QFile::exists(config + QStringLiteral("/VMT-strimhent.ini")));
        auto w = lag();
        QVERIFY(w->valg(Valg::FjernKanal));
        QVERIFY(!w->valg(Valg::UndertekstAutoPaa));
        QCOMPARE(w->utFelt(), rot->path() + QStringLiteral("/ut"));
        QCOMPARE(w->oppsett().ut, rot->path() + QStringLiteral("/ut"));
        // The output folder that was read back exists once the second window has been built.
        QVERIFY(QDir(rot->path() + QStringLiteral("/ut")).exists());
    }

    // apneAdresse is replaced so that a saved log is recorded rather than handed to the desktop.
    // Debug (CheckBox1) is on, which makes shutdown save a log as well.
    void loggLagresVedDobbeltklikkOgVedAvslutningMedDebug() {
        QList<QUrl> apnet;
        {
            auto w = lag();
            w->apneAdresse = [&](const QUrl& u) { apnet << u; };
            w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
            w->ListBox1DblClick(w.get());
            QCOMPARE(apnet.size(), 1);
            QVERIFY(w->findChild<QListWidget*>(QStringLiteral("ListBox1"))->toolTip().isEmpty());
            // The log saved by the double click is deleted here, so the single Logg file found
            // afterwards must be the one shutdown wrote.
            QFile::remove(apnet.first().toLocalFile());
            w->close();
        }
        QCOMPARE(apnet.size(), 1); // shut-down saves without opening
        const QString egen = temp + QStringLiteral("/vmt-strimhent");
        const QStringList logger = QDir(egen).entryList({QStringLiteral("Logg-20*-*-*-*-*.txt")});
        QCOMPARE(logger.size(), 1);
        QFile f(egen + QLatin1Char('/') + logger.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray innhold = f.readAll();
        QVERIFY(innhold.contains("  VMT strimhent 2.1.34 - 05.01.2024\r\n"));
        // Lines are written with CR LF endings, including the last one.
        QVERIFY(innhold.endsWith("\r\n"));
    }

    // velgMappe returning an empty string acts as a cancelled dialog: the field stays as it was
    // and nothing is logged. A returned folder is taken into the settings and logged as a Debug
    // line, because CheckBox1 is on.
    void mappevalgOgAvbrudd() {
        auto w = lag();
        w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        QString sistTittel;
        w->velgMappe = [&](const QString& tittel, const QString&) {
            sistTittel = tittel;
            return QString();
        };
        const QString forUt = w->utFelt();
        const int linjer = int(loggtekster(*w).size());
        w->Button5Click();
        QCOMPARE(sistTittel, QStringLiteral("Velg ut-katalog"));
        QCOMPARE(w->utFelt(), forUt);
        QCOMPARE(int(loggtekster(*w).size()), linjer);

        const QString ny = rot->path() + QStringLiteral("/nyut");
        w->velgMappe = [&](const QString& tittel, const QString&) {
            sistTittel = tittel;
            return ny;
        };
        w->Button5Click();
        QCOMPARE(w->oppsett().ut, ny);
        QCOMPARE(loggtekster(*w).last(), QStringLiteral("Debug: VideoDir=") + ny);
        // Button7 chooses the temporary folder through the same replaced dialog, so it receives
        // the same folder with its own title.
        w->Button7Click();
        QCOMPARE(sistTittel, QStringLiteral("Velg temp-katalog"));
        QCOMPARE(w->oppsett().temp, ny);
    }

    // An address copied to the clipboard reaches the URL field and starts the
    // analysis, which fetches the page.
    void utklippstavlenStarterAnalysen() {
        // The URL timer polls the clipboard, so the address reaches the window without any call on
        // it.
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/utklipp");
        QGuiApplication::clipboard()->setText(adresse);
        QTRY_COMPARE(w->styring().tilstand().sisteUrl, adresse);
        // The run has ended: the URL timer runs again and the cursor is back.
        QTRY_VERIFY(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive() &&
                    QApplication::overrideCursor() == nullptr);
        bool hentet = false;
        // Any one request for the path is enough; the server may log other requests as well.
        for (const QJsonObject& f : tjener.foresporsler())
            hentet |= f.value(QStringLiteral("path")).toString() == QStringLiteral("/serie/utklipp");
        QVERIFY(hentet);
        // Clearing the clipboard keeps the address from reaching the windows of later tests.
        QGuiApplication::clipboard()->clear();
    }

    // With the URL timer off, only the drop feeds the window. adresseFraSlipp takes a URL from the
    // mime data, or else the first line of its text.
    void slippAvLenke() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/slipp");
        QMimeData lenke;
        lenke.setUrls({QUrl(adresse)});
        QMimeData tekst;
        tekst.setText(adresse + QStringLiteral("\nmer tekst"));
        QCOMPARE(TForm1::adresseFraSlipp(&lenke), adresse);
        QCOMPARE(TForm1::adresseFraSlipp(&tekst), adresse);

        // A drop that holds no address leaves sisteUrl empty and writes nothing that is checked
        // here.
        w->DropURLTarget1Drop(QStringLiteral("ikke en adresse")); // refused silently
        ventTilRo(*w);
        QVERIFY(w->styring().tilstand().sisteUrl.isEmpty());
        w->DropURLTarget1Drop(TForm1::adresseFraSlipp(&lenke));
        ventTilRo(*w);
        QCOMPARE(w->styring().tilstand().sisteUrl, adresse);
    }

    // Closing the window while the page fetch waits on a silent server ends the
    // fetch, saves the settings and starts nothing more.
    void lukkingUnderAnalyse() {
        // The close is timed to land while settUrl is waiting on the server, which does not
        // answer. The window must log the interruption and the failed page fetch, have saved its
        // settings and report that it is closing.
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        // The window is the timer's context, so the close is dropped if the window is gone first.
        QTimer::singleShot(300, w.get(), [&] { w->close(); });
        w->settUrl(tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/_/stall"));
        ventTilRo(*w);
        QVERIFY(loggtekster(*w).contains(QStringLiteral("Feil: Avbrutt")));
        QVERIFY(loggtekster(*w).contains(QStringLiteral("Feil! Greide ikke å laste ned siden.")));
        QVERIFY(QFile::exists(config + QStringLiteral("/VMT-strimhent.ini")));
        QVERIFY(w->lukkes());
    }

    // A termination signal during a job, or a close in a scripted run, asks
    // nothing, also with a display and a user who would answer no: the job
    // stops, what was downloaded stays and is named, the log is written, and
    // a signal ends the program with status 1 (one pass included, which is
    // never reported finished).
    void avslutningUnderJobbSporIkke_data() {
        // signal chooses a termination signal rather than a close, rask turns on the settings
        // option RaskNedlasting, and kommandolinje passes the address as an argument instead of
        // typing it in.
        QTest::addColumn<bool>("signal");
        QTest::addColumn<bool>("rask");
        QTest::addColumn<bool>("kommandolinje");
        QTest::newRow("signal") << true << false << false;
        QTest::newRow("signal, rask nedlasting") << true << true << false;
        QTest::newRow("signal, kommandolinjen") << true << false << true;
        QTest::newRow("lukket, kommandolinjen") << false << false << true;
    }

    // skjerm is made to return true, so the window behaves as if a display were present.
    // bekreftLukkingUnderJobb counts every call and answers no, so any question asked would both
    // refuse the close and fail the check that spurt is 0.
    void avslutningUnderJobbSporIkke() {
        QFETCH(bool, signal);
        QFETCH(bool, rask);
        QFETCH(bool, kommandolinje);
        // The signal world's programme stalls after its first segments.
        FalskTjener tjener({QStringLiteral(KILDEMAPPE "/tests/fake/demo"), Testmedier::hent().verden,
                            QStringLiteral(KILDEMAPPE "/tests/fake/signal")});
        QVERIFY(tjener.kjorer());
        tjener.brukSomEndepunkter();
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/DEMO10002024");
        const QString ut = rot->path() + QStringLiteral("/ut");
        skrivInnstillinger(
            QStringLiteral("[Sti]\nUt=%1\n[Valg]\nRaskNedlasting=%2\n").arg(ut).arg(rask ? 1 : 0).toUtf8());
        QGuiApplication::clipboard()->clear();
        auto w = lag(kommandolinje ? QStringList{adresse} : QStringList{});
        w->skjerm = [] { return true; };
        w->show();
        int spurt = 0;
        w->bekreftLukkingUnderJobb = [&] {
            ++spurt;
            return false;
        };
        // The size text shows once the job's file exists; then the signal
        // comes as main()'s notifier hands it over, or the user closes.
        VedVisning fil(finn<QLabel>(*w, "Label1"), [&] {
            // A failure here is recorded against the test, but it only returns from the lambda, so
            // the signal or close is skipped.
            QVERIFY(w->styring().tilstand().jobbKjorer);
            if (signal)
                w->avsluttVedSignal(QStringLiteral("SIGTERM"));
            else
                w->close();
        });
        // In the command-line rows no call starts the analysis: the window must run it on its own
        // and end up closing. The limit of 60 seconds allows for the whole analysis and the start
        // of the job.
        if (kommandolinje) {
            // The URL timer takes the argument, and the analysis starts the job.
            QTRY_VERIFY2_WITH_TIMEOUT(w->lukkes() && !w->styring().tilstand().jobbKjorer,
                                      qPrintable(loggtekster(*w).join(QLatin1Char('\n'))), 60000);
        } else {
            // Here the analysis is started by hand, and Start is clicked once a stream is offered.
            w->settUrlTimer(false);
            w->settUrl(adresse);
            ventTilRo(*w);
            QVERIFY(w->startAktiv());
            finn<QPushButton>(*w, "Button6")->click();
            ventTilRo(*w);
        }
        const QStringList logg = loggtekster(*w);
        const QString hele = logg.join(QLatin1Char('\n'));
        QVERIFY2(fil.vist, qPrintable(hele));
        QCOMPARE(spurt, 0);
        QVERIFY(w->lukkes());
        QVERIFY(!w->styring().tilstand().jobbKjorer);
        // A signal always gives status 1, and in every row the status is something other than 0.
        if (signal) QCOMPARE(w->avsluttKode(), 1);
        QVERIFY(w->avsluttKode() != 0);

        // The signal line is in the log exactly in the rows where a signal was sent.
        QCOMPARE(logg.contains(QStringLiteral("Feil! Avbrutt av signalet SIGTERM, avslutter.")), signal);
        QVERIFY2(!hele.contains(QLatin1String("fullført")), qPrintable(hele));
        // No finished file reached the output folder.
        QVERIFY(QDir(ut).entryList(QDir::Files).isEmpty());
        const QString egen = temp + QStringLiteral("/vmt-strimhent"); // the program's own folder
        const QStringList video = QDir(egen).entryList({QStringLiteral("*temp-video.mkv")}, QDir::Files);
        // Without the fast option exactly one temporary video file is kept, and the log names it
        // with its full path. With the fast option this file is not checked.
        if (!rask) {
            QCOMPARE(video.size(), 1);
            QVERIFY2(hele.contains(QStringLiteral("Info: Beholder de midlertidige filene: ") + egen +
                                   QLatin1Char('/') + video[0]),
                     qPrintable(hele));
        }
        // After a signal a log file is written into the program's own folder, and it contains the
        // signal line.
        if (signal) {
            const QStringList filer = QDir(egen).entryList({QStringLiteral("Logg-*.txt")}, QDir::Files);
            QCOMPARE(filer.size(), 1);
            QFile f(egen + QLatin1Char('/') + filer[0]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromLocal8Bit(f.readAll())
                        .contains(QStringLiteral("Feil! Avbrutt av signalet SIGTERM, avslutter.")));
        }
    }

    // The controls after an analysis, on the real window: streams listed, or
    // each kind of failure.
    void tilstandEtterAnalyse_data() {
        // Each row gives the path on the fake server, whether streams are expected, and the end of
        // the log line that must appear.
        QTest::addColumn<QString>("sti");
        QTest::addColumn<bool>("strommer");
        QTest::addColumn<QString>("melding");
        QTest::newRow("strømliste") << QStringLiteral("/analyse/programid") << true
                                    << QStringLiteral("ulike streams funnet, velg en for nedlasting.");
        QTest::newRow("404") << QStringLiteral("/analyse/finnes-ikke") << false
                             << QStringLiteral("Feil! Greide ikke å laste ned siden.");
        QTest::newRow("ugyldig medieadresse")
            << QStringLiteral("/analyse/ingen") << false
            << QStringLiteral("Feil! Ikke en gyldig url, fant ikke manifest.f4m");
        QTest::newRow("manifest") << QStringLiteral("/analyse/mangler-manifest") << false
                                  << QStringLiteral(
                                         "Feil! Greide ikke å laste ned manifest.m3u8, ikke rettigheter. "
                                         "Er du i feil land?");
        QTest::newRow("master") << QStringLiteral("/analyse/mangler-master") << false
                                << QStringLiteral(
                                       "Feil! Greide ikke å laste ned master.m3u8, ikke rettigheter. "
                                       "Er du i feil land?");
    }

    void tilstandEtterAnalyse() {
        QFETCH(QString, sti);
        QFETCH(bool, strommer);
        QFETCH(QString, melding);
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        const QString adresse = tjener.adresse(QStringLiteral("tv.vmt.localhost")) + sti;
        w->settUrl(adresse);
        ventTilRo(*w);

        bool funnet = false;
        // endsWith is used because the stream message is preceded by a count, for example "10000
        // ulike streams funnet, …".
        for (const QString& l : loggtekster(*w))
            funnet |= l.endsWith(melding);
        QVERIFY2(funnet, qPrintable(loggtekster(*w).join(QLatin1Char('\n'))));
        // Start is offered only with a stream to take.
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Button6"))->isEnabled(), strommer);
        // Whatever the outcome, the URL timer runs again and no busy cursor is left behind.
        QVERIFY(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        auto* radio = w->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"));
        if (strommer) {
            QCOMPARE(w->url(), adresse);
            QVERIFY(radio->isEnabled());
            QVERIFY(int(radio->findChildren<QRadioButton*>().size()) > 0);
            QVERIFY(w->valgtStrom() >= 0);
            QVERIFY(!w->tittel().isEmpty());
        } else {
            // After a failure the address field is emptied, the stream box is disabled and no
            // radio buttons remain.
            QVERIFY(w->url().isEmpty());
            QVERIFY(!radio->isEnabled());
            QCOMPARE(int(radio->findChildren<QRadioButton*>().size()), 0);
        }
    }

    // A master playlist with 10 000 variants: every stream is offered, in
    // order, with the same texts and the same pre-selection (the last
    // 1920x1080), in a list made for that many; the next programme with a
    // few streams gets its radio items again.
    void mangeStrommer() {
        // Builds a world of two files for the fake server: a page that points at a playlist, and a
        // master playlist with 10 000 variants.
        QTemporaryDir verden;
        QDir(verden.path()).mkpath(QStringLiteral("tv.vmt.localhost/mange"));
        QDir(verden.path()).mkpath(QStringLiteral("media.vmt.localhost/mange"));
        // Variants 1234 and 7000 are 1920x1080, and 5000 is 1280x720; every other variant is
        // 640x360. The last 1920x1080 is variant 7000, which is the one that must be pre-selected.
        const QHash<int, QByteArray> store = {{1234, "1920x1080"}, {5000, "1280x720"}, {7000, "1920x1080"}};
        QByteArray master = "#EXTM3U\n";
        // For example, i = 0 gives "BANDWIDTH=100000,RESOLUTION=640x360" with the path
        // v0/index.m3u8. In the list this shows as "BANDWIDTH=100000, RESOLUTION=640x360", without
        // PROGRAM-ID and with a comma and a space between the parts.
        for (int i = 0; i < 10000; ++i)
            master += "#EXT-X-STREAM-INF:PROGRAM-ID=1,BANDWIDTH=" + QByteArray::number(100000 + i) +
                      ",RESOLUTION=" + store.value(i, "640x360") + "\nv" + QByteArray::number(i) +
                      "/index.m3u8\n";
        for (const auto& [fil, innhold] :
             {std::pair{QStringLiteral("media.vmt.localhost/mange/playlist.m3u8"), master},
              std::pair{QStringLiteral("tv.vmt.localhost/mange/varianter"),
                        QByteArray("<!DOCTYPE html><html><head><title>Mange | VMT TV</title></head><body>"
                                   "<div data-hls-media=\"http://media.vmt.localhost:{{PORT}}/mange/"
                                   "playlist.m3u8\"></div></body></html>\n")}}) {
            QFile f(verden.filePath(fil));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(innhold);
        }
        FalskTjener tjener({verden.path()});
        QVERIFY(tjener.kjorer());
        tjener.brukSomEndepunkter();
        // Debug is turned on in the settings file before the window reads it.
        skrivInnstillinger("[Valg]\nDebug=1\n");
        auto w = lag();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->settUrlTimer(false);
        w->settUrl(tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/mange/varianter"));
        ventTilRo(*w);

        QVERIFY(loggHar(*w, QStringLiteral("10000 ulike streams funnet, velg en for nedlasting.")));
        QCOMPARE(w->antallStrommer(), 10000);
        QCOMPARE(w->valgtStrom(), 7000);
        QVERIFY(w->startAktiv());
        auto* radio = finn<QGroupBox>(*w, "RadioGroup1");
        QVERIFY(radio->isEnabled());
        // With this many streams no radio buttons are made; a list named StromListe takes their
        // place and gets the focus.
        QCOMPARE(int(radio->findChildren<QRadioButton*>().size()), 0);
        auto* liste = radio->findChild<QListWidget*>(QStringLiteral("StromListe"));
        QVERIFY(liste && liste->isVisible());
        QCOMPARE(liste->count(), 10000);
        QCOMPARE(liste->item(0)->text(), QStringLiteral("BANDWIDTH=100000, RESOLUTION=640x360"));
        QCOMPARE(liste->item(7000)->text(), QStringLiteral("BANDWIDTH=107000, RESOLUTION=1920x1080"));
        QCOMPARE(liste->item(9999)->toolTip(), liste->item(9999)->text());
        QVERIFY(liste->currentItem()->isSelected());
        QCOMPARE(QApplication::focusWidget(), liste);
        // The keyboard moves the choice, as between radio items.
        QTest::keyClick(liste, Qt::Key_Down);
        // The Down key moves the choice from variant 7000 to variant 7001.
        QCOMPARE(w->valgtStrom(), 7001);
        QVERIFY(w->startAktiv());
        // Enter on the list presses Start (refused here for want of ffmpeg).
        finn<QLineEdit>(*w, "LabeledEditFfmpeg")->setText(rot->path() + QStringLiteral("/ingen-ffmpeg"));
        QTest::keyClick(liste, Qt::Key_Return);
        ventTilRo(*w);
        QCOMPARE(loggtekster(*w).last(), QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"));

        // The next analysis offers only a few streams. It gets one radio button per stream again,
        // and the list is hidden and emptied.
        w->settUrl(tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/programid"));
        ventTilRo(*w);
        QVERIFY(w->antallStrommer() > 0);
        QCOMPARE(int(radio->findChildren<QRadioButton*>().size()), w->antallStrommer());
        QVERIFY(!liste->isVisible());
        QCOMPARE(liste->count(), 0);
        QVERIFY(w->valgtStrom() >= 0);
    }

    // Without a display the error of a stage is logged, and no modal box holds
    // the run.
    void konverteringsfeilUtenSkjerm() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/varighet-feil");
        // A failure at this stage is logged as a line beginning "Feil! ". The address stays in the
        // field, and the URL timer runs again.
        w->settUrl(adresse);
        ventTilRo(*w);
        QVERIFY(loggtekster(*w).last().startsWith(QLatin1String("Feil! ")));
        QCOMPARE(w->url(), adresse);
        QVERIFY(!w->startAktiv()); // no stream to take
        QVERIFY(w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    }

    // The output folder does not exist, so the analysis is refused before any request is made. The
    // refusal is logged, the log tab is brought forward and the address stays in the field.
    void skrivetestFeiler() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        const QString mangler = rot->path() + QStringLiteral("/finnes-ikke");
        w->findChild<QLineEdit*>(QStringLiteral("LabeledEditUt"))->setText(mangler);
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/programid");
        w->settUrl(adresse);
        ventTilRo(*w);
        QCOMPARE(loggtekster(*w).last(),
                 QStringLiteral("Feil! Manger skrivetilgang til katalogen ") + mangler);
        QCOMPARE(w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 2);
        QCOMPARE(w->url(), adresse);
        QVERIFY(tjener.foresporsler().isEmpty()); // no page was fetched
        QVERIFY(!w->startAktiv());                // no stream to take
    }

    // velgFil returning an empty string acts as a cancelled dialog, and VelgProgram then gives
    // back the path it was passed. The dialog is opened in the folder of that path, with its file
    // name filled in and a filter of the form "name (name)".
    void programvalgStartmappe() {
        auto w = lag();
        QString mappe, filnavn, tittel, filter;
        w->velgFil = [&](const QString& t, const QString& f, const QString& m, const QString& n) {
            tittel = t;
            filter = f;
            mappe = m;
            filnavn = n;
            return QString();
        };
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QCOMPARE(w->VelgProgram(QStringLiteral("ffmpeg.exe"), ffmpeg), ffmpeg);
        QCOMPARE(tittel, QStringLiteral("Finn stien til ffmpeg.exe"));
        QCOMPARE(filter, QStringLiteral("ffmpeg (ffmpeg)"));
        QCOMPARE(mappe, QFileInfo(ffmpeg).absolutePath());
        QCOMPARE(filnavn, QStringLiteral("ffmpeg"));
    }
};

// QTEST_MAIN makes the application object and runs the private slots in the order they are
// declared. The moc include supplies the meta-object for the Q_OBJECT classes declared in this
// file.
QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
