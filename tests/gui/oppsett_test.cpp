// The "  Oppsett  " tab: every option's text whole at the default size and at
// 1366 x 768, the tool paths tried as they are entered, and the overwrite
// option kept in the settings file.

#include "gui/Vinduhjelp.h"
#include "shell/vindu/Programsjekk.h"
#include "shell/vindu/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

using namespace vmt;

// Each test function gets a fresh temporary home and settings folder from init, so windows made in
// one test never read settings that another test wrote.
class OppsettTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    // config is the folder XDG_CONFIG_HOME points at, where the settings file VMT-strimhent.ini
    // appears. grunnmappe is the system's temp folder, captured once before any TMPDIR change.
    QString config, grunnmappe;

    // An executable script in the test's folder.
    QString skript(const QString& navn, const QByteArray& innhold, bool kjorbar = true) {
        // The file lies in the current test's folder and is removed with it when init replaces
        // rot.
        const QString fil = rot->filePath(navn);
        QFile f(fil);
        // An empty path signals failure; stienProvesSomDenSkrives turns it into a failed row
        // through its QVERIFY(!sti.isEmpty()).
        if (!f.open(QIODevice::WriteOnly)) return {};
        // The shebang line makes /bin/sh run the given body, so a few shell lines can stand in for
        // a tool that fails, hangs or prints the wrong version.
        f.write("#!/bin/sh\n" + innhold + "\n");
        f.close();
        // With kjorbar false the owner execute bit is not added, which gives the "Filen kan ikke
        // kjøres" case.
        if (kjorbar) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return fil;
    }

  private slots:
    void initTestCase() {
        // Read before init changes TMPDIR, since QDir::tempPath follows TMPDIR on Unix. Otherwise
        // each test's folder would be made inside the previous test's tmp, which is deleted when
        // rot is replaced.
        grunnmappe = QDir::tempPath();
        // main sets up an offscreen screen of exactly 1366 x 768. This stops the run early if that
        // configuration did not take effect, because the size tests rely on it.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    }

    void init() {
        // Assigning a new unique_ptr destroys the previous QTemporaryDir, deleting that test's
        // files before the new folder is made.
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/oppsett-XXXXXX"));
        const QString temp = rot->path() + QStringLiteral("/tmp");
        config = rot->path() + QStringLiteral("/config");
        QDir().mkpath(temp);
        // HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR all point into the fresh folder, so the window
        // reads and writes its settings only there.
        qputenv("TMPDIR", temp.toUtf8());
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
        // Frist is static and programSomHengerGirHintUtenAtVinduetStopper lowers it to 300, so it
        // is restored here before every test.
        Programsjekk::Frist = 5000;
    }

    // Each check box as wide as its indicator and its whole text, as high as
    // a line, inside its group and clear of the others; what does not fit
    // the window's height scrolls.
    void hverTekstErHel_data() {
        QTest::addColumn<QSize>("storrelse");
        // The window's default size; at this height the tab's content is expected to need vertical
        // scrolling.
        QTest::newRow("standard 788x433") << QSize(788, 433);
        // The whole screen, less the window's frame.
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

    void hverTekstErHel() {
        QFETCH(QSize, storrelse);
        TForm1 w({});
        w.resize(storrelse);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window keeps within the screen: 1366 x 768 less its frame.
        QVERIFY2(qAbs(w.width() - storrelse.width()) <= 8 && qAbs(w.height() - storrelse.height()) <= 8,
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        // Index 1 is the tab under test; its contents are laid out only once it is shown.
        finn<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* rulle = finn<QScrollArea>(w, "OppsettRulle");
        auto* innhold = finn<QWidget>(w, "OppsettInnhold");
        QVERIFY(rulle && innhold);
        // The layouts are laid out once the tab is shown.
        QTRY_VERIFY(innhold->isVisible() && innhold->height() >= innhold->minimumSizeHint().height());

        const QList<QCheckBox*> bokser = innhold->findChildren<QCheckBox*>();
        // The lower bound keeps the loop from passing with nothing checked if findChildren came
        // back empty.
        QVERIFY(bokser.size() >= 13);
        for (QCheckBox* b : bokser) {
            const QString navn = b->objectName() + QStringLiteral(" «") + b->text() + QStringLiteral("»");
            QStyle* s = b->style();
            // The width a box needs is its indicator, the gap after it and its text's advance.
            // With, say, 13 + 4 + 150 px, a box 160 px wide fails and names itself with "160 av
            // 167 px".
            const int trengs = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                               s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b) +
                               b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(b->isVisible(), qPrintable(navn));
            QVERIFY2(b->width() >= trengs,
                     qPrintable(navn + QStringLiteral(": %1 av %2 px").arg(b->width()).arg(trengs)));
            QVERIFY2(b->height() >= b->fontMetrics().height(),
                     qPrintable(navn + QStringLiteral(": %1 px høy").arg(b->height())));
            // geometry() is in the parent's coordinates, so the parent's own rect() is the right
            // frame to check containment against.
            QVERIFY2(b->parentWidget()->rect().contains(b->geometry()), qPrintable(navn));
            // Overlap is tested only between siblings, because boxes in different groups have
            // geometries relative to different origins.
            for (QCheckBox* annen : bokser)
                QVERIFY2(annen == b || annen->parentWidget() != b->parentWidget() ||
                             !annen->geometry().intersects(b->geometry()),
                         qPrintable(navn + QStringLiteral(" over ") + annen->text()));
        }
        // Sideways everything fits; at 1366 x 768 nothing needs to scroll.
        QVERIFY(!rulle->horizontalScrollBar()->isVisible());
        // The scroll bar may be hidden while content still exceeds the view, so the content's
        // minimum width is compared to the viewport directly.
        QVERIFY2(innhold->minimumSizeHint().width() <= rulle->viewport()->width(),
                 qPrintable(QStringLiteral("%1 px wide in %2")
                                .arg(innhold->minimumSizeHint().width())
                                .arg(rulle->viewport()->width())));
        // Only at the full screen height must everything fit without vertical scrolling.
        if (storrelse.height() >= 768) QVERIFY(!rulle->verticalScrollBar()->isVisible());
    }

    // A path is tried as it is entered, the answer beside the field, while
    // the window keeps running.
    void stienProvesSomDenSkrives_data() {
        QTest::addColumn<QString>("felt");
        QTest::addColumn<QString>("sti");
        // An empty hint means the check should approve the program.
        QTest::addColumn<QString>("hint"); // the start of the hint; empty: the program was found
        const QString ffmpeg = QStringLiteral("LabeledEditFfmpeg");
        QTest::newRow("finnes ikke") << ffmpeg << QStringLiteral("/finnes/ikke/ffmpeg")
                                     << QStringLiteral("Fant ikke ffmpeg her");
        QTest::newRow("mappe") << ffmpeg << QStringLiteral("/usr/bin")
                               << QStringLiteral("Fant ikke ffmpeg her");
        // Rows starting with "@" are placeholders. The test function replaces them with scripts
        // written into the per-test folder.
        QTest::newRow("ikke kjørbar")
            << ffmpeg << QStringLiteral("@ikke-kjorbar") << QStringLiteral("Filen kan ikke kjøres");
        QTest::newRow("svarer med feil")
            << ffmpeg << QStringLiteral("@feil") << QStringLiteral("Programmet svarte ikke på -version");
        QTest::newRow("et annet program")
            << ffmpeg << QStringLiteral("@ffprobe") << QStringLiteral("Dette ser ikke ut til å være ffmpeg");
        QTest::newRow("mkvpropedit finnes ikke")
            << QStringLiteral("LabeledMkvpropedit") << QStringLiteral("/finnes/ikke/mkvpropedit")
            << QStringLiteral("Fant ikke mkvpropedit her");
        // findExecutable gives an empty string when the tool is not installed, and the row then
        // fails at the empty-path check.
        QTest::newRow("ekte ffmpeg") << ffmpeg << QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))
                                     << QString();
        QTest::newRow("ekte mkvpropedit")
            << QStringLiteral("LabeledMkvpropedit")
            << QStandardPaths::findExecutable(QStringLiteral("mkvpropedit")) << QString();
    }

    void stienProvesSomDenSkrives() {
        QFETCH(QString, felt);
        QFETCH(QString, sti);
        QFETCH(QString, hint);
        // A file named ffmpeg that cannot be executed.
        if (sti == QLatin1String("@ikke-kjorbar")) sti = skript(QStringLiteral("ffmpeg"), "exit 0", false);
        // An executable that writes an error to stderr and exits with status 1.
        if (sti == QLatin1String("@feil"))
            sti = skript(QStringLiteral("ffmpeg"), "echo 'ukjent valg' >&2\nexit 1");
        // An executable that runs fine but prints a version line belonging to another program.
        if (sti == QLatin1String("@ffprobe"))
            sti = skript(QStringLiteral("ffprobe"), "echo 'ffprobe version 5.1'");
        QVERIFY(!sti.isEmpty());
        TForm1 w({});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* f = w.findChild<QLineEdit*>(felt);
        // The check object is looked up as a child of the field it watches.
        auto* sjekk = f->findChild<Programsjekk*>();
        auto* merke = w.findChild<QLabel*>(felt + QStringLiteral("Hint"));
        QVERIFY(sjekk && merke);
        // The spy must exist before setText, or a signal emitted during setText would not be
        // counted.
        QSignalSpy ferdig(sjekk, &Programsjekk::ferdig);
        f->setText(sti);
        // count() > 0 covers a check that finished before control returned. wait() would otherwise
        // wait for a second signal and time out.
        QVERIFY(ferdig.count() > 0 || ferdig.wait(10000));
        // Approval must match the row's expectation exactly: approved when no hint is expected,
        // rejected otherwise.
        QCOMPARE(sjekk->godkjent(), hint.isEmpty());
        if (hint.isEmpty()) {
            // For a found program the label starts with the tool's name and a space, for example
            // "ffmpeg ".
            QVERIFY2(merke->text().startsWith(felt.contains(QLatin1String("Ffmpeg"))
                                                  ? QStringLiteral("ffmpeg ")
                                                  : QStringLiteral("mkvpropedit ")),
                     qPrintable(merke->text()));
        } else {
            QVERIFY2(sjekk->hint().startsWith(hint), qPrintable(sjekk->hint()));
            QVERIFY(!merke->isHidden()); // shown on the tab
        }
    }

    // A program that never answers: the window runs on meanwhile, and the
    // hint comes once the limit has passed.
    void programSomHengerGirHintUtenAtVinduetStopper() {
        // With a 300 ms limit the test waits briefly for the timeout; init puts back 5000 for the
        // next test.
        Programsjekk::Frist = 300;
        // exec replaces the shell with sleep, so the started process itself hangs for 30 s.
        const QString sti = skript(QStringLiteral("ffmpeg"), "exec sleep 30");
        TForm1 w({});
        auto* f = w.findChild<QLineEdit*>(QStringLiteral("LabeledEditFfmpeg"));
        auto* sjekk = f->findChild<Programsjekk*>();
        QSignalSpy ferdig(sjekk, &Programsjekk::ferdig);
        QElapsedTimer ur;
        ur.start();
        f->setText(sti);
        // setText returns within a second although the program sleeps for 30, so the check does
        // not block the caller.
        QVERIFY(ur.elapsed() < 1000);
        QVERIFY(sjekk->kjorer());
        // No result yet: the program is still running and the limit has not passed.
        QCOMPARE(ferdig.count(), 0);
        QVERIFY(ferdig.wait(10000));
        QCOMPARE(sjekk->hint(), QStringLiteral("Programmet svarte ikke på -version"));
        QVERIFY(!sjekk->kjorer());
    }

    // "Overskriv filer som finnes": off at first, locked during a job, and
    // written to the settings file when turned on.
    void overskrivValgetLagres() {
        {
            // The window lives only in this block, so it is gone before the file is read and a
            // second window loads it.
            TForm1 w({});
            auto* boks = w.findChild<QCheckBox*>(QStringLiteral("OverskrivFiler"));
            QVERIFY(boks);
            QCOMPARE(boks->text(), QStringLiteral("Overskriv filer som finnes"));
            QVERIFY(!boks->isChecked());
            QVERIFY(!w.valg(Valg::OverskrivFiler));
            // Passing false locks the tab as during a job; true must unlock it before the box can
            // be changed.
            w.SettOppsettAktiv(false);
            QVERIFY(!boks->isEnabled());
            w.SettOppsettAktiv(true);
            boks->setChecked(true);
            QVERIFY(w.valg(Valg::OverskrivFiler));
        }
        // The settings file sits directly in the XDG config folder that init set.
        QFile ini(config + QStringLiteral("/VMT-strimhent.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("OverskrivFiler=1"));
        // A fresh window must pick up the saved option from the file.
        TForm1 igjen({});
        QVERIFY(igjen.valg(Valg::OverskrivFiler));
    }

    // The media library's settings: "Filnavn" typed or set by its ready
    // choice, the two boxes off at first; all locked during a job, written to
    // the settings file and shown again by the next window.
    void bibliotekvalgLagres() {
        {
            TForm1 w({});
            auto* filnavn = w.findChild<QLineEdit*>(QStringLiteral("Filnavn"));
            auto* ferdig = w.findChild<QPushButton*>(QStringLiteral("FilnavnMediebibliotek"));
            auto* omslag = w.findChild<QCheckBox*>(QStringLiteral("OmslagIVideofiler"));
            auto* oppstart = w.findChild<QCheckBox*>(QStringLiteral("NyeEpisoderVedOppstart"));
            QVERIFY(filnavn && ferdig && omslag && oppstart);
            QCOMPARE(omslag->text(), QStringLiteral("Omslag i videofiler"));
            QCOMPARE(oppstart->text(), QStringLiteral("Se etter nye episoder ved oppstart"));
            QVERIFY(filnavn->text().isEmpty() && !omslag->isChecked() && !oppstart->isChecked());
            QVERIFY(!w.oppsett().omslagIVideo && !w.oppsett().nyeEpisoderVedOppstart);
            w.SettOppsettAktiv(false);
            for (QWidget* felt : std::initializer_list<QWidget*>{filnavn, ferdig, omslag, oppstart})
                QVERIFY2(!felt->isEnabled(), qPrintable(felt->objectName()));
            w.SettOppsettAktiv(true);
            filnavn->setText(QStringLiteral("{serie}/{tittel}"));
            QCOMPARE(w.oppsett().filnavn, QStringLiteral("{serie}/{tittel}"));
            // The ready-choice button replaces whatever was typed with "Mediebibliotek", both in
            // the field and in the settings model.
            QTest::mouseClick(ferdig, Qt::LeftButton);
            QCOMPARE(filnavn->text(), QStringLiteral("Mediebibliotek"));
            QCOMPARE(w.oppsett().filnavn, QStringLiteral("Mediebibliotek"));
            omslag->setChecked(true);
            oppstart->setChecked(true);
            QVERIFY(w.oppsett().omslagIVideo && w.oppsett().nyeEpisoderVedOppstart);
            // Nothing to check at start in this test's data folder.
            oppstart->setChecked(false);
        }
        QFile ini(config + QStringLiteral("/VMT-strimhent.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray tekst = ini.readAll();
        // Once turned off again, the start-up option must not appear in the file at all. Filnavn
        // and the cover option must appear as whole lines.
        QVERIFY2(tekst.contains("Filnavn=Mediebibliotek\n") && tekst.contains("OmslagIVideofiler=1\n") &&
                     !tekst.contains("NyeEpisoderVedOppstart"),
                 tekst.constData());
        TForm1 igjen({});
        QCOMPARE(igjen.findChild<QLineEdit*>(QStringLiteral("Filnavn"))->text(),
                 QStringLiteral("Mediebibliotek"));
        QVERIFY(igjen.findChild<QCheckBox*>(QStringLiteral("OmslagIVideofiler"))->isChecked());
        QVERIFY(igjen.oppsett().omslagIVideo);
        QCOMPARE(igjen.oppsett().filnavn, QStringLiteral("Mediebibliotek"));
    }

    // Each kind of control on the tab reaches the settings file while the
    // window is still open: a window-less run started meanwhile reads it.
    void endringLagresMensVinduetErApent() {
        TForm1 w({});
        const QString fil = config + QStringLiteral("/VMT-strimhent.ini");
        // The file is reopened on every call, so QTRY_VERIFY sees each new write as the window
        // saves it.
        const auto lagret = [&](const QByteArray& linje) {
            QFile ini(fil);
            return ini.open(QIODevice::ReadOnly) && ini.readAll().contains(linje);
        };
        w.findChild<QCheckBox*>(QStringLiteral("OverskrivFiler"))->setChecked(true);
        QTRY_VERIFY(lagret("OverskrivFiler=1"));
        w.findChild<QLineEdit*>(QStringLiteral("Filnavn"))->setText(QStringLiteral("Mediebibliotek"));
        QTRY_VERIFY(lagret("Filnavn=Mediebibliotek"));
        w.findChild<QSpinBox*>(QStringLiteral("SamtidigeNedlastinger"))->setValue(4);
        QTRY_VERIFY(lagret("SamtidigeNedlastinger=4"));
        auto* teksting = w.findChild<QComboBox*>(QStringLiteral("ForetrukketTeksting"));
        QVERIFY(teksting && teksting->count() > 1);
        // Steps to the next entry with wrap-around. With three entries and index 2 selected, it
        // picks index 0, so the value always changes.
        teksting->setCurrentIndex((teksting->currentIndex() + 1) % teksting->count());
        const Oppsett ventet = w.oppsett();
        // Reads the file as a separate run would and compares it with the open window's model,
        // retrying until the write has landed.
        QTRY_VERIFY(LesOppsett(QString(), fil, Oppsett{}).spor == ventet.spor);
    }

    // The wheel over a combo or spin box the user has not clicked scrolls the
    // tab; their values stay.
    void hjuletRullerFanenOgLarVerdieneVaere() {
        TForm1 w({});
        w.resize(788, 433);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        finn<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* rulle = finn<QScrollArea>(w, "OppsettRulle");
        auto* teksting = w.findChild<QComboBox*>(QStringLiteral("ForetrukketTeksting"));
        auto* samtidige = w.findChild<QSpinBox*>(QStringLiteral("SamtidigeNedlastinger"));
        QVERIFY(rulle && teksting && samtidige);
        // The scroll range becomes nonzero only after the tab is laid out and its content is
        // taller than the 433 px window.
        QTRY_VERIFY(rulle->verticalScrollBar()->maximum() > 0);
        for (QWidget* felt : std::initializer_list<QWidget*>{teksting, samtidige}) {
            // Both values are recorded on every pass, so the check catches a change in either
            // control whichever one receives the wheel.
            const int indeks = teksting->currentIndex(), verdi = samtidige->value();
            // Scrolling to the bottom first leaves room for an upward wheel to move the view.
            rulle->verticalScrollBar()->setValue(rulle->verticalScrollBar()->maximum());
            const int for_ = rulle->verticalScrollBar()->value();
            const QPointF midt = QRectF(felt->rect()).center();
            for (int i = 0; i < 2; ++i) {
                // An angle delta of (0, 120) is one notch upward. Two are sent, so a control that
                // swallowed the wheel would visibly change its value.
                QWheelEvent hjul(midt, felt->mapToGlobal(midt), QPoint(), QPoint(0, 120), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(felt, &hjul);
            }
            QCOMPARE(teksting->currentIndex(), indeks);
            QCOMPARE(samtidige->value(), verdi);
            // A lower scroll value means the wheel reached the tab and moved the view up.
            QVERIFY2(rulle->verticalScrollBar()->value() < for_, qPrintable(felt->objectName()));
        }
    }

    // "Samtidige nedlastinger": 6 at first, 1 to 16, locked during a job,
    // the settings model and the settings file following the field.
    void samtidigeNedlastingerLagres() {
        {
            TForm1 w({});
            auto* felt = w.findChild<QSpinBox*>(QStringLiteral("SamtidigeNedlastinger"));
            QVERIFY(felt);
            QCOMPARE(felt->value(), 6);
            QCOMPARE(felt->minimum(), 1);
            QCOMPARE(felt->maximum(), 16);
            w.SettOppsettAktiv(false);
            QVERIFY(!felt->isEnabled());
            w.SettOppsettAktiv(true);
            QVERIFY(felt->isEnabled());
            // QSpinBox clamps 20 to the maximum, so the model receives 16.
            felt->setValue(20);
            QCOMPARE(w.oppsett().samtidigeNedlastinger, 16);
            felt->setValue(3);
            QCOMPARE(w.oppsett().samtidigeNedlastinger, 3);
            // "Maks båndbredde": none at first, then 8 Mbit/s.
            auto* bandbredde = w.findChild<QSpinBox*>(QStringLiteral("MaksBandbredde"));
            QVERIFY(bandbredde);
            // Before any value is set the box shows "Ingen grense" rather than a number.
            QCOMPARE(bandbredde->text(), QStringLiteral("Ingen grense"));
            w.SettOppsettAktiv(false);
            QVERIFY(!bandbredde->isEnabled());
            w.SettOppsettAktiv(true);
            bandbredde->setValue(8);
            QCOMPARE(w.oppsett().maksBandbredde, 8);
        }
        QFile ini(config + QStringLiteral("/VMT-strimhent.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray tekst = ini.readAll();
        QVERIFY(tekst.contains("SamtidigeNedlastinger=3"));
        QVERIFY(tekst.contains("MaksBandbredde=8"));
        TForm1 igjen({});
        QCOMPARE(igjen.findChild<QSpinBox*>(QStringLiteral("SamtidigeNedlastinger"))->value(), 3);
        QCOMPARE(igjen.oppsett().samtidigeNedlastinger, 3);
        QCOMPARE(igjen.findChild<QSpinBox*>(QStringLiteral("MaksBandbredde"))->value(), 8);
    }
};

int main(int argc, char** argv) {
    // The folder and its screen file must outlive QApplication's construction, so they live for
    // all of main.
    QTemporaryDir mappe;
    const QString fil = mappe.path() + QStringLiteral("/skjerm.json");
    QFile f(fil);
    // Exit code 2 means the screen file could not be written and no test ran.
    if (!f.open(QIODevice::WriteOnly)) return 2;
    // One 1366 x 768 screen at 96 dpi and device pixel ratio 1, so widget sizes in pixels match
    // the sizes the tests ask for.
    f.write(R"({"screens": [{"name": "bred", "x": 0, "y": 0, "width": 1366, "height": 768,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // The platform is chosen when QApplication is constructed, so the offscreen setting must be in
    // place before it.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(fil));
    QApplication app(argc, argv);
    OppsettTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "oppsett_test.moc"
