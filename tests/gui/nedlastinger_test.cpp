// The download list in the real main window on the offscreen platform:
// addresses copied or typed while a job runs wait as rows and run one after
// another by themselves; the same address copied again is a new run; the
// address field takes a typed address with Enter or "Hent".

#include "gui/Vinduhjelp.h"
#include "shell/vindu/Nedlastinger.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"
#include "support/Testmedier.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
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

// Calls hver with each new log text as the list shows it; what it does to the
// window is left for the event loop's next turn.
class Loggvakt : public QObject {
  public:
    Loggvakt(TForm1& w, std::function<void(const QString&)> hver) : m_hver(std::move(hver)) {
        auto* logg = finn<QListWidget>(w, "ListBox1");
        connect(logg->model(), &QAbstractItemModel::rowsInserted, this,
                [this, logg](const QModelIndex&, int forste, int siste) {
                    for (int i = forste; i <= siste; ++i)
                        m_hver(logg->item(i)->text().mid(14));
                });
    }

  private:
    std::function<void(const QString&)> m_hver;
};

QString tilstander(TForm1& w) {
    QStringList t;
    for (const Nedlastingsrad& r : w.styring().liste().rader())
        t << TilstandTekst(r.tilstand);
    return t.join(QLatin1Char(','));
}

} // namespace

class NedlastingerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    std::unique_ptr<FalskTjener> tjener;
    QString ut, grunnmappe;

    std::unique_ptr<TForm1> lag() {
        auto w = std::make_unique<TForm1>(QStringList{});
        finn<QLineEdit>(*w, "LabeledEditUt")->setText(ut);
        w->oppsett().ut = ut;
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("vinduet ble ikke aktivt");
        return w;
    }

    QString adresse(const char* sti) const {
        return tjener->adresse(QStringLiteral("tv.vmt.localhost")) + QString::fromUtf8(sti);
    }
    static QString logg(TForm1& w) { return loggtekster(w).join(QLatin1Char('\n')); }

  private slots:
    void initTestCase() {
        grunnmappe = QDir::tempPath();
        QVERIFY(Testmedier::hent().klar);
    }

    void init() {
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/nedlastinger-XXXXXX"));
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

    // Addresses copied while the first job runs (one taken again with Ctrl+V,
    // then the job's own address) wait as rows and run one after the other by
    // themselves with the pre-selected stream; every file lands. Afterwards
    // the clipboard, polled, gives nothing more; the same address copied once
    // more is a new run that waits for Start.
    void kopierUnderJobb() {
        auto w = lag();
        w->settUrlTimer(false);
        const QString a = adresse("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
        const QString b = adresse("/program/dagens-film");
        w->settUrl(a);
        ventTilAnalysenErFerdig(*w);
        QVERIFY2(w->startAktiv(), qPrintable(logg(*w)));

        auto* tabell = w->nedlastinger()->tabell();
        // The table's states each time the list changes, as the user sees them.
        QStringList sett;
        w->styring().liste().vedEndring = [&, forrige = w->styring().liste().vedEndring](int i) {
            forrige(i);
            QStringList t;
            for (int r = 0; r < tabell->rowCount(); ++r)
                t << (tabell->item(r, 1) ? tabell->item(r, 1)->text() : QString());
            if (sett.isEmpty() || sett.last() != t.join(QLatin1Char(','))) sett << t.join(QLatin1Char(','));
        };
        bool urlAktivUnderJobb = false;
        int bIKo = 0;
        Loggvakt vakt(*w, [&](const QString& linje) {
            if (linje == QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe...") &&
                w->styring().liste().rader().size() == 1) {
                urlAktivUnderJobb = w->urlAktiv();
                QTimer::singleShot(0, w.get(), [b] { QGuiApplication::clipboard()->setText(b); });
            } else if (linje == QStringLiteral("Venter på tur i nedlastingslisten: ") + b) {
                if (++bIKo == 1)
                    // Ctrl+V takes the clipboard's address once more on purpose.
                    QTimer::singleShot(0, w.get(), [&] {
                        QTest::keyClick(finn<QWidget>(*w, "TabSheet1"), Qt::Key_V, Qt::ControlModifier);
                    });
                else
                    // The job's own address, copied again.
                    QTimer::singleShot(
                        0, w.get(), [a] { QGuiApplication::clipboard()->setText(a + QStringLiteral("\n")); });
            }
        });
        finn<QPushButton>(*w, "Button6")->click(); // the waiting rows run after the job
        ventTilRo(*w);

        QCOMPARE(tilstander(*w), QStringLiteral("ferdig,ferdig,ferdig,ferdig"));
        QCOMPARE(tabell->rowCount(), 4);
        QVERIFY(urlAktivUnderJobb);
        const auto& rader = w->styring().liste().rader();
        QCOMPARE(rader[1].adresse, b);
        QCOMPARE(rader[2].adresse, b);
        QCOMPARE(rader[3].adresse, a);
        for (const Nedlastingsrad& r : rader)
            QVERIFY2(QFile::exists(r.fil), qPrintable(r.fil + QLatin1Char('\n') + logg(*w)));
        QCOMPARE(QDir(ut).entryList(QDir::Files).size(), 4);
        // Seen waiting while the first downloaded, then one at a time.
        const QString forlop = sett.join(QLatin1Char('|'));
        for (const char* trinn : {"laster ned,venter", "laster ned,venter,venter",
                                  "laster ned,venter,venter,venter", "ferdig,laster ned,venter,venter",
                                  "ferdig,ferdig,laster ned,venter", "ferdig,ferdig,ferdig,laster ned"})
            QVERIFY2(sett.contains(QLatin1String(trinn)),
                     qPrintable(QLatin1String(trinn) + QStringLiteral(": ") + forlop));
        QVERIFY2(!loggHar(*w, QStringLiteral("Feil!")), qPrintable(logg(*w)));
        QVERIFY(!w->styring().tilstand().opptatt);

        // Still on the clipboard: not taken again by the timer.
        QTest::qWait(300);
        QCOMPARE(tabell->rowCount(), 4);
        // Copied once more: a new row, analysed, waiting for Start.
        QGuiApplication::clipboard()->setText(a);
        QTRY_COMPARE(tabell->rowCount(), 5);
        ventTilAnalysenErFerdig(*w);
        QCOMPARE(tilstander(*w), QStringLiteral("ferdig,ferdig,ferdig,ferdig,venter"));
        QCOMPARE(w->url(), a);
        QVERIFY(w->startAktiv());
    }

    // Followed on the "  Nedlastinger  " tab: Delete removes a waiting row,
    // which then never runs; the next row's start and its "Avbryt" leave the
    // tab as it is; the new columns show when each row came and its file;
    // the right button offers the row's actions.
    void listenSomKo() {
        auto w = lag();
        w->settUrlTimer(false);
        const QString a = adresse("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
        const QString b = adresse("/program/dagens-film");
        const QString c = adresse("/analyse/programid?kopi=1");
        w->settUrl(a);
        ventTilAnalysenErFerdig(*w);
        QVERIFY2(w->startAktiv(), qPrintable(logg(*w)));
        auto* faner = finn<QTabWidget>(*w, "PageControl1");
        faner->setCurrentWidget(w->nedlastinger());
        QList<int> faneskift;
        connect(faner, &QTabWidget::currentChanged, w.get(), [&](int i) { faneskift << i; });
        auto* liste = w->nedlastinger();
        auto* tabell = liste->tabell();

        bool avbrutt = false;
        Loggvakt vakt(*w, [&](const QString& linje) {
            const auto& rader = w->styring().liste().rader();
            if (linje == QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe...") &&
                rader.size() == 1) {
                QTimer::singleShot(0, w.get(), [b] { QGuiApplication::clipboard()->setText(b); });
            } else if (linje == QStringLiteral("Venter på tur i nedlastingslisten: ") + b) {
                QTimer::singleShot(0, w.get(), [c] { QGuiApplication::clipboard()->setText(c); });
            } else if (linje == QStringLiteral("Venter på tur i nedlastingslisten: ") + c) {
                QTimer::singleShot(0, w.get(), [&] {
                    liste->velg(w->styring().liste().rader().last().id);
                    tabell->setFocus();
                    QTest::keyClick(tabell, Qt::Key_Delete);
                });
            } else if (linje.startsWith(QStringLiteral("Starter nedlasting av ")) && rader.size() == 2 &&
                       rader[1].tilstand == Radtilstand::LasterNed && !avbrutt) {
                avbrutt = true;
                QTimer::singleShot(0, w.get(), [&] {
                    liste->velg(w->styring().liste().rader()[1].id);
                    // The context menu's "Avbryt", as the user would choose it.
                    emit tabell->customContextMenuRequested(
                        tabell->visualItemRect(tabell->item(1, 0)).center());
                    auto* meny = tabell->findChild<QMenu*>(QStringLiteral("RadMeny"));
                    QVERIFY(meny);
                    QStringList handlinger;
                    for (QAction* h : meny->actions())
                        handlinger << h->text() +
                                          (h->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
                    QCOMPARE(handlinger,
                             (QStringList{QStringLiteral("Avbryt+"), QStringLiteral("Prøv igjen-"),
                                          QStringLiteral("Vis fil-"), QStringLiteral("Åpne mappe-"),
                                          QStringLiteral("Fjern-")}));
                    meny->actions().first()->trigger();
                    meny->close();
                });
            }
        });
        finn<QPushButton>(*w, "Button6")->click();
        ventTilRo(*w);
        QVERIFY2(avbrutt, qPrintable(logg(*w)));
        QCOMPARE(tilstander(*w), QStringLiteral("ferdig,avbrutt"));
        QCOMPARE(foresporslerEtter(*tjener, QStringLiteral("/analyse/programid")), 0);
        QCOMPARE(faneskift, QList<int>{});
        QCOMPARE(tabell->horizontalHeaderItem(3)->text(), QStringLiteral("Lagt til"));
        QCOMPARE(tabell->horizontalHeaderItem(4)->text(), QStringLiteral("Fil"));
        const Nedlastingsrad& forste = w->styring().liste().rader().first();
        QCOMPARE(tabell->item(0, 3)->text(),
                 forste.tid.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        QCOMPARE(tabell->item(0, 4)->text(), QFileInfo(forste.fil).fileName());
        QCOMPARE(tabell->item(0, 4)->toolTip(), forste.fil);
    }

    // What a stopped job kept for another try (the download, subtitles,
    // chapters, cover) goes with its row; the next save's files stay.
    void avbruttRadsFilerGarMedRaden() {
        auto w = lag();
        w->settUrlTimer(false);
        const QString a = adresse("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
        w->settUrl(a);
        ventTilAnalysenErFerdig(*w);
        QVERIFY2(w->startAktiv(), qPrintable(logg(*w)));
        Loggvakt vakt(*w, [&](const QString& linje) {
            if (linje.startsWith(QStringLiteral("Remux i ffmpeg.exe")))
                QTimer::singleShot(0, w.get(), [&] { finn<QPushButton>(*w, "ButtonAvbryt")->click(); });
        });
        finn<QPushButton>(*w, "Button6")->click();
        ventTilRo(*w);
        QCOMPARE(tilstander(*w), QStringLiteral("avbrutt"));
        QStringList beholdt;
        for (const QString& l : loggtekster(*w))
            if (l.startsWith(QStringLiteral("Info: Beholder de midlertidige filene: ")))
                beholdt = l.section(QStringLiteral(": "), 2).split(QStringLiteral(", "));
        QVERIFY2(beholdt.size() >= 2, qPrintable(logg(*w)));
        for (const QString& f : beholdt)
            QVERIFY2(QFileInfo(f).isFile(), qPrintable(f));

        auto* liste = w->nedlastinger();
        liste->velg(w->styring().liste().rader().first().id);
        auto* fjern = liste->findChild<QPushButton*>(QStringLiteral("RadFjern"));
        QTRY_VERIFY(fjern->isEnabled());
        fjern->click();
        QTRY_COMPARE(tilstander(*w), QString());
        for (const QString& f : beholdt)
            QTRY_VERIFY2(!QFile::exists(f), qPrintable(f + QLatin1Char('\n') + logg(*w)));
        QTRY_VERIFY(loggHar(*w, QStringLiteral("Info: Fjernet de midlertidige filene: ")));
    }

    // The address field: text that is no programme address is named in the
    // log; a typed address is taken with Enter, another with "Hent"; typed
    // (or a link dropped) while a job runs, it waits its turn and runs after
    // the job by itself.
    void skrevetAdresse() {
        auto w = lag();
        w->settUrlTimer(false);
        auto* url = finn<QLineEdit>(*w, "LabeledEditUrl");
        auto* hent = finn<QPushButton>(*w, "ButtonHent");
        const QString a = adresse("/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
        const QString b = adresse("/program/dagens-film");
        const QString c = tjener->adresse(QStringLiteral("radio.vmt.localhost")) +
                          QStringLiteral("/serie/dagsradio/DAGR24000101");

        url->setFocus();
        // Words are searched for (see sokvindu_test); an address of no supported service is named.
        QTest::keyClicks(url, QStringLiteral("https://eksempel.localhost/dagsnytt"));
        QTest::keyClick(url, Qt::Key_Return);
        ventTilRo(*w);
        QCOMPARE(
            loggtekster(*w).last(),
            QStringLiteral("Feil! «https://eksempel.localhost/dagsnytt» er ingen programadresse programmet "
                           "kan laste ned fra. Adressen må begynne med http:// eller https:// og høre til "
                           "en tjeneste programmet støtter."));
        QCOMPARE(url->text(), QStringLiteral("https://eksempel.localhost/dagsnytt")); // kept, to be mended
        QCOMPARE(w->nedlastinger()->tabell()->rowCount(), 0);

        url->clear();
        QTest::keyClicks(url, a);
        QTest::keyClick(url, Qt::Key_Return);
        ventTilAnalysenErFerdig(*w);
        QCOMPARE(tilstander(*w), QStringLiteral("venter"));
        QCOMPARE(w->url(), a);
        QVERIFY2(w->startAktiv(), qPrintable(logg(*w)));

        url->setText(b);
        hent->click();
        ventTilAnalysenErFerdig(*w);
        QCOMPARE(tilstander(*w), QStringLiteral("avbrutt,venter"));
        QCOMPARE(w->url(), b);
        QVERIFY2(w->startAktiv(), qPrintable(logg(*w)));

        Loggvakt vakt(*w, [&](const QString& linje) {
            if (linje != QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe...") ||
                w->styring().liste().rader().size() != 2)
                return;
            QTimer::singleShot(0, w.get(), [&] {
                url->setText(a);
                hent->click();
                // In line; the field shows the programme at hand again.
                QTRY_COMPARE(tilstander(*w), QStringLiteral("avbrutt,laster ned,venter"));
                QTRY_COMPARE(url->text(), b);
                // A link dropped now waits its turn as well.
                QMimeData lenke;
                lenke.setUrls({QUrl(c)});
                // The drop goes to the widget that took the drag's entry.
                QDragEnterEvent inn(QPoint(20, 20), Qt::CopyAction, &lenke, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w.get(), &inn);
                QVERIFY(inn.isAccepted());
                QDropEvent slipp(QPointF(20, 20), Qt::CopyAction, &lenke, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w.get(), &slipp);
                QTRY_COMPARE(tilstander(*w), QStringLiteral("avbrutt,laster ned,venter,venter"));
            });
        });
        finn<QPushButton>(*w, "Button6")->click();
        ventTilRo(*w);
        QCOMPARE(tilstander(*w), QStringLiteral("avbrutt,ferdig,ferdig,ferdig"));
        QCOMPARE(QDir(ut).entryList(QDir::Files).size(), 3);
        QVERIFY2(loggHar(*w, QStringLiteral("Venter på tur i nedlastingslisten: ") + a),
                 qPrintable(logg(*w)));
        QVERIFY2(loggHar(*w, QStringLiteral("Venter på tur i nedlastingslisten: ") + c),
                 qPrintable(logg(*w)));
    }
};

QTEST_MAIN(NedlastingerTest)
#include "nedlastinger_test.moc"
