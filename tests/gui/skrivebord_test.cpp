// The real main window on the offscreen platform: how it meets the desktop
// and the keyboard.

#include "download/Vakt.h"
#include "gui/Vinduhjelp.h"
#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vmt;

class SkrivebordTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    QString temp, config, grunnmappe;

    std::unique_ptr<TForm1> lag(const QStringList& args = {}) { return std::make_unique<TForm1>(args); }

  private slots:
    void initTestCase() { grunnmappe = QDir::tempPath(); }

    void init() {
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/skrivebord-XXXXXX"));
        temp = rot->path() + QStringLiteral("/tmp");
        config = rot->path() + QStringLiteral("/config");
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        // The program's own folder in it.
        temp += QStringLiteral("/vmt-strimhent");
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
    }

    // Without an installed theme icon the window shows the copy built into the program.
    void vindusikon() {
        auto w = lag();
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(!w->windowIcon().pixmap(32, 32).isNull());
        QVERIFY(QFile::exists(QStringLiteral(":/ikon/") + ProgramId + QStringLiteral(".svg")));
    }

    void forsteHintIAdressefeltet() {
        auto w = lag();
        QCOMPARE(finn<QLineEdit>(*w, "LabeledEditUrl")->placeholderText(),
                 QStringLiteral("Kopier nettsidens URL i utklippstavlen eller fra den hit fra nettleseren!"));
    }

    // Blanks and line breaks around an address are no part of it, from
    // every source.
    void adresseMedBlankeOgLinjeskift_data() {
        QTest::addColumn<QString>("kilde");
        QTest::addColumn<QString>("foran");
        QTest::addColumn<QString>("bak");
        QTest::newRow("utklipp, linjeskift")
            << QStringLiteral("utklipp") << QString() << QStringLiteral("\n");
        QTest::newRow("utklipp, CR LF og blanke")
            << QStringLiteral("utklipp") << QStringLiteral("  ") << QStringLiteral(" \r\n");
        QTest::newRow("slipp, tab og linjeskift")
            << QStringLiteral("slipp") << QStringLiteral("\t") << QStringLiteral("\n");
        QTest::newRow("argument, linjeskift")
            << QStringLiteral("argument") << QString() << QStringLiteral("\n");
        QTest::newRow("argument, blanke")
            << QStringLiteral("argument") << QStringLiteral(" ") << QStringLiteral("  ");
    }

    void adresseMedBlankeOgLinjeskift() {
        QFETCH(QString, kilde);
        QFETCH(QString, foran);
        QFETCH(QString, bak);
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        QGuiApplication::clipboard()->clear();
        const QString adresse =
            tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/serie/trimmet");
        const QString tekst = foran + adresse + bak;
        auto w = lag(kilde == QLatin1String("argument") ? QStringList{tekst} : QStringList{});
        if (kilde == QLatin1String("utklipp")) QGuiApplication::clipboard()->setText(tekst);
        if (kilde == QLatin1String("slipp")) {
            w->settUrlTimer(false);
            w->DropURLTarget1Drop(tekst);
            ventTilRo(*w);
        }
        QTRY_COMPARE(w->styring().tilstand().sisteUrl, adresse);
        ventTilAnalysenErFerdig(*w);
        QCOMPARE(foresporslerEtter(tjener, QStringLiteral("/serie/trimmet")), 1);
        QGuiApplication::clipboard()->clear();
    }

    // After a failed analysis the same address is taken again when it is
    // copied again or dropped; while it only stays on the clipboard it is not.
    void sammeAdresseIgjenEtterFeil() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        QGuiApplication::clipboard()->clear();
        auto w = lag();
        const QString sti = QStringLiteral("/analyse/finnes-ikke");
        const QString adresse = tjener.adresse(QStringLiteral("tv.vmt.localhost")) + sti;
        QGuiApplication::clipboard()->setText(adresse);
        QTRY_COMPARE(foresporslerEtter(tjener, sti), 1);
        ventTilAnalysenErFerdig(*w);
        QTest::qWait(300); // several ticks with the address still on the clipboard
        QCOMPARE(foresporslerEtter(tjener, sti), 1);

        QGuiApplication::clipboard()->setText(adresse + QStringLiteral("\n")); // copied again
        QTRY_COMPARE(foresporslerEtter(tjener, sti), 2);
        ventTilAnalysenErFerdig(*w);

        w->settUrlTimer(false);
        w->DropURLTarget1Drop(adresse);
        ventTilRo(*w);
        QCOMPARE(foresporslerEtter(tjener, sti), 3);
        QGuiApplication::clipboard()->clear();
    }

    // A failure that leaves the address in the field: a drop of it analyses again.
    void sammeAdresseIFeltetSlippesIgjen() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->settUrlTimer(false);
        const QString sti = QStringLiteral("/analyse/varighet-feil");
        const QString adresse = tjener.adresse(QStringLiteral("tv.vmt.localhost")) + sti;
        w->DropURLTarget1Drop(adresse);
        ventTilRo(*w);
        QCOMPARE(w->url(), adresse);
        QCOMPARE(foresporslerEtter(tjener, sti), 1);
        w->settUrlTimer(false);
        w->DropURLTarget1Drop(adresse);
        ventTilRo(*w);
        QCOMPARE(foresporslerEtter(tjener, sti), 2);
        QCOMPARE(w->url(), adresse);
    }

    // Enter on the download tab presses Start when it is enabled; Start is
    // enabled only with a stream; with no ffmpeg the press refuses and says so.
    void enterStarterOgManglendeFfmpeg() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->show();
        w->settUrlTimer(false);
        finn<QLineEdit>(*w, "LabeledEditFfmpeg")
            ->setText(rot->path() + QStringLiteral("/finnes-ikke/ffmpeg"));
        auto* start = finn<QPushButton>(*w, "Button6");
        auto* url = finn<QLineEdit>(*w, "LabeledEditUrl");
        auto* tittel = finn<QLineEdit>(*w, "LabeledEditTittel");
        QSignalSpy trykk(start, &QPushButton::clicked);

        QTest::keyClick(url, Qt::Key_Return);
        QCOMPARE(trykk.count(), 0); // nothing to start

        w->settUrl(tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/programid"));
        ventTilRo(*w);
        QVERIFY(w->antallStrommer() > 0);
        QVERIFY(start->isEnabled());
        const int tjenerForesporsler = int(tjener.foresporsler().size());

        QWidget* valgt = nullptr;
        for (auto* k : w->findChildren<QRadioButton*>())
            if (k->isChecked()) valgt = k;
        QVERIFY(valgt);
        const QList<QWidget*> steder = {url, tittel, valgt};
        auto* faner = finn<QTabWidget>(*w, "PageControl1");
        for (QWidget* sted : steder) {
            faner->setCurrentIndex(0); // the refusal brings the log to the front
            const int forLinjer = int(loggtekster(*w).size());
            QTest::keyClick(sted, sted == steder.last() ? Qt::Key_Enter : Qt::Key_Return,
                            sted == steder.last() ? Qt::KeypadModifier : Qt::NoModifier);
            ventTilRo(*w);
            QCOMPARE(trykk.count(), int(steder.indexOf(sted)) + 1);
            QCOMPARE(loggtekster(*w).mid(forLinjer),
                     QStringList{QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!")});
        }
        // Refused before anything ran: the window is as it was.
        QVERIFY(start->isEnabled());
        QVERIFY(w->antallStrommer() > 0);
        QCOMPARE(int(tjener.foresporsler().size()), tjenerForesporsler);
        QVERIFY(QDir(temp)
                    .entryList({QStringLiteral("*temp-video.mkv"), QStringLiteral("*temp-audio.m4a")})
                    .isEmpty());

        // Ctrl+Enter is not a press.
        QTest::keyClick(url, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(trykk.count(), 3);
    }

    // Tab goes address, title, the checked stream, Start; the pre-selected
    // stream has the focus after an analysis.
    void tabRekkefolge() {
        FalskTjener tjener;
        tjener.brukSomEndepunkter();
        auto w = lag();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->settUrlTimer(false);
        w->settUrl(tjener.adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/analyse/programid"));
        ventTilRo(*w);
        QVERIFY(w->antallStrommer() > 1);
        // Where the focus went instead, and what the window said meanwhile.
        const auto hvorFokus = [&w] {
            const QWidget* f = QApplication::focusWidget();
            return QStringLiteral("fokus: %1, fane %2, logg: %3")
                .arg(f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(' ') +
                             f->objectName()
                       : QStringLiteral("ingen"))
                .arg(finn<QTabWidget>(*w, "PageControl1")->currentIndex())
                .arg(loggtekster(*w).join(QStringLiteral(" | ")))
                .toUtf8();
        };
        QTRY_VERIFY2(qobject_cast<QRadioButton*>(QApplication::focusWidget()), hvorFokus().constData());
        auto* valgt = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        QVERIFY(valgt->isChecked());

        auto* url = finn<QLineEdit>(*w, "LabeledEditUrl");
        url->setFocus();
        QStringList rekke;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            rekke << (f == valgt ? QStringLiteral("valgt strøm") : f->objectName());
        }
        QCOMPARE(rekke, (QStringList{QStringLiteral("LabeledEditTittel"), QStringLiteral("valgt strøm"),
                                     QStringLiteral("Button6")}));

        // An arrow key picks the neighbouring stream, which becomes the tab stop.
        valgt->setFocus();
        QTest::keyClick(valgt, valgt == w->findChildren<QRadioButton*>().last() ? Qt::Key_Up : Qt::Key_Down);
        auto* neste = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        QVERIFY(neste && neste != valgt && neste->isChecked());
        finn<QLineEdit>(*w, "LabeledEditTittel")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), neste);
    }

    // Each stream shows its whole line as a tooltip; the list follows the
    // window's width and never scrolls sideways.
    void strommerFolgerBredden() {
        auto w = lag();
        w->resize(788, 433);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QString lang = QStringLiteral(
            "BANDWIDTH=5600000,AVERAGE-BANDWIDTH=5200000,CODECS=\"avc1.640028,mp4a.40.2\",FRAME-RATE=25.000,"
            "AUDIO=\"aac\",SUBTITLES=\"sub\",CLOSED-CAPTIONS=NONE,RESOLUTION=1920x1080");
        const QStringList linjer = {QStringLiteral("BANDWIDTH=160000,CODECS=\"mp4a.40.2\""), lang};
        w->visStrommer(linjer);
        w->settValgtStrom(1);
        const auto knapper = w->findChildren<QRadioButton*>();
        QCOMPARE(knapper.size(), 2);
        for (int i = 0; i < knapper.size(); ++i) {
            QCOMPARE(knapper[i]->toolTip(), linjer[i]);
            QCOMPARE(knapper[i]->text(), linjer[i]); // the text itself stays whole
        }
        auto* rulle = finn<QGroupBox>(*w, "RadioGroup1")->findChild<QScrollArea*>();
        QVERIFY(rulle);
        auto bredde = [&] {
            QApplication::processEvents();
            return rulle->widget()->width();
        };
        const int smal = bredde();
        // The long line is wider than the list at this width: shortened, not scrolled.
        QVERIFY(knapper[1]->fontMetrics().horizontalAdvance(lang) > rulle->viewport()->width());
        QVERIFY(smal <= rulle->viewport()->width());
        QVERIFY(!rulle->horizontalScrollBar()->isVisible());
        w->resize(1400, 600);
        QTRY_VERIFY(bredde() > smal + 400);
        QVERIFY(bredde() <= rulle->viewport()->width());
        QVERIFY(knapper[1]->width() > smal);
    }

    // The size text keeps its width: neither the bar nor Start moves as it grows.
    void fremdriftstekstenHolderBredden() {
        auto w = lag();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->visStorrelseTekst(true);
        w->visFremdrift(true);
        auto* start = finn<QPushButton>(*w, "Button6");
        auto* bar = finn<QProgressBar>(*w, "ProgressBar1");
        w->settStorrelseTekst(StorrelseTekst(0));
        QApplication::processEvents();
        const QRect forStart = start->geometry(), forBar = bar->geometry();
        for (qint64 mb : {9, 123, 4567, 98765}) {
            w->settStorrelseTekst(StorrelseTekst(mb * MB + MB / 3));
            QApplication::processEvents();
            QCOMPARE(start->geometry(), forStart);
            QCOMPARE(bar->geometry(), forBar);
        }
    }

    // Without a notification service on the session bus a finished file is
    // told in the log only, and nothing fails.
    void varselUtenTjenesteErStille() {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto w = lag();
        const QStringList for_ = loggtekster(*w);
        w->varsleFerdig(temp + QStringLiteral("/ferdig.mkv"));
        QTest::qWait(50);
        QCOMPARE(loggtekster(*w), for_);
    }

    // The status bar's whole line is its tooltip.
    void statuslinjensHint() {
        auto w = lag();
        const QString lang = QStringLiteral("Nedlasting og remuxing fullført - ") +
                             QString(300, QLatin1Char('x')) + QStringLiteral(".mp3 opprettet");
        w->LoggLinje(lang);
        QCOMPARE(w->statusBar()->toolTip(), lang);
        w->LoggLinje(QStringLiteral("Debug: ikke her"));
        QCOMPARE(w->statusBar()->toolTip(), lang);
    }

    // The desktop's helper that finds nothing to open a folder with ends with
    // a failure status: said in the log. It gets the folder as one argument.
    void skrivebordUtenFilbehandler() {
        QTemporaryDir bin;
        const QString argumenter = bin.filePath(QStringLiteral("argumenter"));
        QFile skript(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(skript.open(QIODevice::WriteOnly));
        skript.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + argumenter.toUtf8() + "\"\nexit 3\n");
        skript.close();
        skript.setPermissions(skript.permissions() | QFileDevice::ExeOwner);
        const QByteArray sti = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + sti);
        auto w = lag();
        const QString ut = w->utFelt();
        w->LinkLabel5Click();
        qputenv("PATH", sti);
        QTRY_COMPARE(loggtekster(*w).last(),
                     QStringLiteral("Feil! Fant ikke noe program som kan åpne ") + ut);
        QFile f(argumenter);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + ut + QLatin1Char('|'));
    }

    // A hand-off the desktop cannot take says so in the log; saving the log
    // says where it went, or that it could not.
    void overleveringerSomFeiler() {
        auto w = lag();
        QList<QUrl> spurt;
        w->skrivebordApne = [&](const QUrl& u) {
            spurt << u;
            return false;
        };
        w->LinkLabel2LinkClick();
        QCOMPARE(loggtekster(*w).last(),
                 QStringLiteral("Feil! Fant ikke noe program som kan åpne https://ffmpeg.org/download.html"));
        w->LinkLabel5Click();
        QCOMPARE(loggtekster(*w).last(),
                 QStringLiteral("Feil! Fant ikke noe program som kan åpne ") + w->utFelt());

        w->ListBox1DblClick(w.get());
        const QStringList logg = loggtekster(*w);
        const QString lagret = logg[logg.size() - 2];
        QVERIFY2(lagret.startsWith(QStringLiteral("Loggen er lagret i ") + w->oppsett().temp),
                 qPrintable(lagret));
        const QString fil = lagret.mid(QStringLiteral("Loggen er lagret i ").size());
        QVERIFY(QFile::exists(fil));
        QCOMPARE(spurt.last(), QUrl::fromLocalFile(fil));
        QCOMPARE(logg.last(), QStringLiteral("Feil! Fant ikke noe program som kan åpne ") + fil);

        w->oppsett().temp = rot->path() + QStringLiteral("/finnes-ikke");
        const int forSpurt = int(spurt.size());
        w->ListBox1DblClick(w.get());
        QVERIFY(loggtekster(*w).last().startsWith(QStringLiteral("Feil! Greide ikke å lagre loggen til ") +
                                                  rot->path() + QStringLiteral("/finnes-ikke")));
        QCOMPARE(int(spurt.size()), forSpurt); // nothing to open
    }

    // The folder dialog is the platform's own, with the title and "Velg".
    void mappedialog() {
        auto d = TForm1::lagMappedialog(nullptr, QStringLiteral("Velg ut-katalog"), temp);
        QVERIFY(!d->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(d->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(d->fileMode(), QFileDialog::Directory);
        QCOMPARE(d->windowTitle(), QStringLiteral("Velg ut-katalog"));
        QCOMPARE(d->labelText(QFileDialog::Accept), QStringLiteral("Velg"));
    }
};

QTEST_MAIN(SkrivebordTest)
#include "skrivebord_test.moc"
