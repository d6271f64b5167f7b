// The search in the real main window on the offscreen platform: text in the
// address field that is no address is searched for, the hits show in a list
// with their pictures, and a double click takes a hit as if copied: a row in
// the download list. A search under way can be stopped, and a new one
// replaces it.

#include "app/Soking.h"
#include "gui/Vinduhjelp.h"
#include "shell/vindu/Nedlastinger.h"
#include "shell/vindu/Sokeliste.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"
#include "support/Testmedier.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace vmt;

class SokvinduTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    std::unique_ptr<FalskTjener> tjener;
    QString ut;

    std::unique_ptr<TForm1> lag() {
        auto w = std::make_unique<TForm1>(QStringList{});
        finn<QLineEdit>(*w, "LabeledEditUt")->setText(ut);
        w->oppsett().ut = ut;
        w->settUrlTimer(false);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("vinduet ble ikke aktivt");
        return w;
    }

    static void skrivOgTrykkEnter(TForm1& w, const QString& tekst) {
        auto* url = finn<QLineEdit>(w, "LabeledEditUrl");
        url->clear();
        url->setFocus();
        QTest::keyClicks(url, tekst);
        QTest::keyClick(url, Qt::Key_Return);
    }

    // Until the search has answered and its pictures are in.
    static void ventPaSoket(TForm1& w) { QTRY_VERIFY_WITH_TIMEOUT(!w.soking().kjorer(), 30000); }

    static QStringList rader(TForm1& w) {
        QStringList ut;
        QTreeWidget* liste = w.sokeliste()->liste();
        for (int i = 0; i < liste->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = liste->topLevelItem(i);
            ut << r->text(0) + QLatin1Char('|') + r->text(1) + QLatin1Char('|') + r->text(2);
        }
        return ut;
    }

  private slots:
    void initTestCase() { QVERIFY(Testmedier::hent().klar); }

    void init() {
        rot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sokvindu-XXXXXX"));
        ut = rot->path() + QStringLiteral("/ut");
        QDir().mkpath(ut);
        egneMapper(rot->path());
        tjener = std::make_unique<FalskTjener>(QStringList{
            Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag"),
            QStringLiteral(KILDEMAPPE "/tests/fake/katalog"), QStringLiteral(KILDEMAPPE "/tests/fake/sok")});
        QVERIFY(tjener->kjorer());
        tjener->brukSomEndepunkter();
    }

    void cleanup() { tjener.reset(); }

    // Typed text, Enter, the hits with type, title, service and the pictures
    // the documents give; a double click on the programme: a row for its
    // address in the download list.
    void sokOgDobbeltklikk() {
        auto w = lag();
        QVERIFY(!w->sokeliste()->isVisible());
        skrivOgTrykkEnter(*w, QStringLiteral("kveld"));
        ventPaSoket(*w);
        QVERIFY(w->sokeliste()->isVisible());
        const QStringList r = rader(*w);
        QCOMPARE(r.size(), 10);
        QCOMPARE(r[0], QStringLiteral("serie|Kveldsserien|VMT"));
        QCOMPARE(r[1], QStringLiteral("program|Kveldsfilmen|VMT"));
        QCOMPARE(r[5], QStringLiteral("podkast|Lyttepodden|VMT"));
        QCOMPARE(r[7], QStringLiteral("serie|Fjällbacka|SVT Play"));
        QTreeWidget* liste = w->sokeliste()->liste();
        QVERIFY(!liste->topLevelItem(0)->icon(1).isNull()); // the series' picture
        QVERIFY(!liste->topLevelItem(5)->icon(1).isNull()); // the podcast's
        QVERIFY(liste->topLevelItem(1)->icon(1).isNull());  // its picture is on a foreign host
        QCOMPARE(w->sokeliste()->status(), QStringLiteral("10 treff for «kveld»"));
        QVERIFY(!loggHar(*w, QStringLiteral("ingen programadresse")));
        QCOMPARE(w->nedlastinger()->tabell()->rowCount(), 0);

        QTreeWidgetItem* program = liste->topLevelItem(1);
        liste->scrollToItem(program);
        const QPoint punkt = liste->visualItemRect(program).center();
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, punkt);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, punkt);
        ventTilRo(*w);
        const QString adresse =
            tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QStringLiteral("/program/KOSP10000112");
        const auto radene = w->styring().liste().rader();
        QCOMPARE(radene.size(), 1);
        QCOMPARE(radene[0].adresse, adresse);
        QCOMPARE(w->nedlastinger()->tabell()->rowCount(), 1);
        QCOMPARE(w->url(), adresse);
        QVERIFY2(w->startAktiv(), qPrintable(loggtekster(*w).join('\n'))); // analysed, its streams listed
    }

    // The same text again is answered from the session's memory: nothing is fetched.
    void sammeSokIgjenHentesIkke() {
        auto w = lag();
        skrivOgTrykkEnter(*w, QStringLiteral("kveld"));
        ventPaSoket(*w);
        tjener->tomLogg();
        skrivOgTrykkEnter(*w, QStringLiteral("  Kveld "));
        ventPaSoket(*w);
        QCOMPARE(rader(*w).size(), 10);
        QVERIFY(!w->sokeliste()->liste()->topLevelItem(0)->icon(1).isNull());
        QCOMPARE(tjener->foresporsler().size(), 0);
    }

    // A search held up at the server is stopped by "Stopp søket"; a new one
    // replaces the one under way, whose answer never shows.
    void stoppOgErstatt() {
        tjener->settRegler(QJsonArray{QJsonObject{{"path", "/v2/search"}, {"answer", "stall"}}});
        auto w = lag();
        skrivOgTrykkEnter(*w, QStringLiteral("kveld"));
        QVERIFY(w->soking().kjorer());
        auto* stopp = finn<QPushButton>(*w, "ButtonStoppSok");
        QVERIFY(stopp->isVisible());
        stopp->click();
        QVERIFY(!w->soking().kjorer());
        QCOMPARE(w->sokeliste()->status(), QStringLiteral("Søket ble stoppet"));
        QVERIFY(!stopp->isVisible());

        skrivOgTrykkEnter(*w, QStringLiteral("kveld"));
        QVERIFY(w->soking().kjorer());
        tjener->settRegler(QJsonArray{});
        skrivOgTrykkEnter(*w, QStringLiteral("ingenting"));
        ventPaSoket(*w);
        QCOMPARE(w->sokeliste()->status(), QStringLiteral("Ingen treff for «ingenting»"));
        QCOMPARE(rader(*w), QStringList());
    }

    // An address the program cannot take is still named in the log, not searched.
    void adresseSokesIkke() {
        auto w = lag();
        skrivOgTrykkEnter(*w, QStringLiteral("https://eksempel.localhost/video/1"));
        ventTilRo(*w);
        QVERIFY(loggHar(*w, QStringLiteral("er ingen programadresse")));
        QVERIFY(!w->sokeliste()->isVisible());
        QVERIFY(!w->soking().kjorer());
    }
};

QTEST_MAIN(SokvinduTest)
#include "sokvindu_test.moc"
