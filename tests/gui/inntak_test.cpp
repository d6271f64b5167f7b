// The intake in the real main window while the work runs on the
// orchestrator's thread: every copy is taken once and in order, also while a
// podcast downloads; a text left on the clipboard is never taken again by
// itself; two copies of the program never take the same address at once; and
// the window's thread never waits.

#include "gui/Vinduhjelp.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"
#include "support/Testmedier.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vmt;

namespace {

int foresporslerSomBegynner(const FalskTjener& tjener, const QString& sti) {
    int n = 0;
    for (const QJsonObject& f : tjener.foresporsler())
        n += f.value(QStringLiteral("path")).toString().startsWith(sti);
    return n;
}

QStringList adresser(TForm1& w) {
    QStringList ut;
    for (const Nedlastingsrad& r : w.styring().liste().rader())
        ut << r.adresse;
    return ut;
}

// The longest time the window's thread went without answering its event
// loop, sampled by a 10 ms timer while it lives.
class Pausemaler : public QObject {
  public:
    Pausemaler() {
        m_klokke.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 na = m_klokke.elapsed();
            if (m_forrige >= 0) lengst = std::max(lengst, na - m_forrige);
            m_forrige = na;
        });
        m_timer.start(10);
    }
    qint64 lengst = 0;

  private:
    QTimer m_timer;
    QElapsedTimer m_klokke;
    qint64 m_forrige = -1;
};

} // namespace

class InntakTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    std::unique_ptr<FalskTjener> tjener;
    QString ut, grunnmappe;

    std::unique_ptr<TForm1> lag() {
        auto w = std::make_unique<TForm1>(QStringList{});
        finn<QLineEdit>(*w, "LabeledEditUt")->setText(ut);
        w->oppsett().ut = ut;
        w->show();
        return w;
    }
    QString tv(const QString& sti) const { return tjener->adresse(QStringLiteral("tv.vmt.localhost")) + sti; }
    QString podkast() const {
        return tjener->adresse(QStringLiteral("radio.vmt.localhost")) +
               QStringLiteral("/podkast/dagspodden/l_0f1e2d3c-4b5a-4978-8a9b-0c1d2e3f4a5b");
    }

  private slots:
    void initTestCase() {
        grunnmappe = QDir::tempPath();
        QVERIFY(Testmedier::hent().klar);
    }

    void init() {
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/inntak-XXXXXX"));
        ut = rot->path() + QStringLiteral("/ut");
        QDir().mkpath(ut);
        egneMapper(rot->path());
        tjener = std::make_unique<FalskTjener>(
            QStringList{Testmedier::hent().verden, QStringLiteral(KILDEMAPPE "/tests/fake/idag")});
        QVERIFY(tjener->kjorer());
        tjener->brukSomEndepunkter();
    }

    void cleanup() {
        QGuiApplication::clipboard()->clear();
        tjener.reset();
    }

    // An address copied as the window appears is analysed once: one row, one
    // fetch of its page, also when the first reading and the copy's own
    // notice come close together.
    void kopiVedOppstartTasEnGang() {
        for (int i = 0; i < 20; ++i) {
            const QString sti = QStringLiteral("/analyse/programid?oppstart=%1").arg(i);
            auto w = lag();
            QGuiApplication::clipboard()->setText(tv(sti));
            QTRY_COMPARE(foresporslerSomBegynner(*tjener, sti), 1);
            ventTilRo(*w);
            QTest::qWait(200); // more readings of the same clipboard
            ventTilRo(*w);
            QCOMPARE(foresporslerSomBegynner(*tjener, sti), 1);
            QCOMPARE(adresser(*w), QStringList{tv(sti)});
        }
    }

    // The address still on the clipboard after its job, or after its podcast
    // was saved, is not fetched again by itself.
    void utklippEtterJobbTasIkkeIgjen() {
        auto w = lag();
        const QString program = tv(QStringLiteral("/analyse/programid"));
        QGuiApplication::clipboard()->setText(program);
        QTRY_VERIFY(w->startAktiv());
        ventTilRo(*w);
        w->startNedlasting(); // the fixture's programme has no playlist: the job fails at once
        ventTilRo(*w);
        QTest::qWait(300);
        ventTilRo(*w);
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/analyse/programid")), 1);

        QGuiApplication::clipboard()->setText(podkast());
        QTRY_COMPARE(foresporslerSomBegynner(*tjener, QStringLiteral("/podkast/dagspodden/")), 1);
        ventTilRo(*w);
        QCOMPARE(w->styring().liste().rader().last().tilstand, Radtilstand::Ferdig);
        QTest::qWait(300);
        ventTilRo(*w);
        QCOMPARE(foresporslerSomBegynner(*tjener, QStringLiteral("/podkast/dagspodden/")), 1);
        QCOMPARE(int(w->styring().liste().rader().size()), 2);
    }

    // 50 addresses copied one after another (each held 0.1 s) while a podcast
    // downloads all become rows, in the order they were copied, and run after
    // it; the window's thread answers all the while.
    void kopierUnderPodkastBlirRader() {
        // The episode's sound waits 6 s at the server: the podcast job runs meanwhile.
        tjener->settRegler(
            QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/medier/episode.mp3")},
                                   {QStringLiteral("answer"), QStringLiteral("pause")},
                                   {QStringLiteral("ms"), 6000},
                                   {QStringLiteral("times"), 1}}});
        auto w = lag();
        Pausemaler pauser;
        QGuiApplication::clipboard()->setText(podkast());
        QTRY_VERIFY_WITH_TIMEOUT(loggHar(*w, QStringLiteral("Fant podcast .mp3, laster ned...")), 30000);
        QVERIFY(w->styring().tilstand().jobbKjorer);
        QStringList kopiert;
        for (int i = 0; i < 50; ++i) {
            // Each page is missing: its row ends at once when its turn comes.
            kopiert << tv(QStringLiteral("/_/status/404?kopi=%1").arg(i));
            QGuiApplication::clipboard()->setText(kopiert.last());
            QTest::qWait(100);
        }
        QVERIFY2(w->styring().tilstand().jobbKjorer, "the podcast ended before the copies did");
        ventTilRo(*w, 180000);
        QCOMPARE(adresser(*w), QStringList{podkast()} + kopiert);
        QCOMPARE(w->styring().liste().rader().first().tilstand, Radtilstand::Ferdig);
        for (const Nedlastingsrad& r : w->styring().liste().rader())
            QVERIFY(ErAvsluttet(r.tilstand));
        QVERIFY2(pauser.lengst < 1000, qPrintable(QString::number(pauser.lengst)));
    }

    // Two copies of the program and one address copied: the first takes it;
    // the second fetches nothing while the first holds it, and takes it once
    // the first has closed.
    void toKopierEnAdresse() {
        const QString sti = QStringLiteral("/analyse/programid");
        auto forste = lag();
        QGuiApplication::clipboard()->setText(tv(sti));
        QTRY_VERIFY(forste->startAktiv());
        auto andre = lag();
        QTest::qWait(500); // the second reads the clipboard ten times meanwhile
        ventTilRo(*andre);
        QCOMPARE(foresporslerEtter(*tjener, sti), 1);
        QVERIFY(andre->styring().liste().rader().isEmpty());

        forste->close();
        forste.reset();
        QTRY_COMPARE(foresporslerEtter(*tjener, sti), 2);
        ventTilRo(*andre);
        QCOMPARE(adresser(*andre), QStringList{tv(sti)});
        QVERIFY(andre->startAktiv());
    }
};

QTEST_MAIN(InntakTest)
#include "inntak_test.moc"
