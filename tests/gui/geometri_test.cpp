// The window on a small, strongly scaled screen (1366 x 768 at 200 %, so
// 683 x 384 device-independent pixels): the offscreen platform's screen
// configuration and Qt's scale factor.

#include "shell/vindu/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vmt;

// Each data row writes a saved position to its own configuration folder, builds the real window
// and checks that it lands wholly inside the small screen's available area.
class GeometriTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> rot;
    // config is the folder that skrivPosisjon writes to and that XDG_CONFIG_HOME points at.
    QString config, grunnmappe;

    // Writes the [Pos] section with X, Y, B and H. Each test calls it before it builds the window.
    // The file is closed, and so flushed, when f leaves scope.
    void skrivPosisjon(int x, int y, int b, int h) {
        QDir().mkpath(config);
        QFile f(config + QStringLiteral("/VMT-strimhent.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Pos]\nX=%1\nY=%2\nB=%3\nH=%4\n").arg(x).arg(y).arg(b).arg(h).toUtf8());
    }

  private slots:
    void initTestCase() {
        // Taken once, before init points TMPDIR into a test's own folder, so that each later
        // folder is made in the first temporary folder and not inside an earlier test's.
        grunnmappe = QDir::tempPath();
        // 1366 x 768 device pixels at scale factor 2 gives 683 x 384.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(683, 384));
    }

    void init() {
        // Replacing the pointer deletes the previous row's folder.
        rot = std::make_unique<QTemporaryDir>(grunnmappe + QStringLiteral("/geometri-XXXXXX"));
        const QString temp = rot->path() + QStringLiteral("/tmp");
        config = rot->path() + QStringLiteral("/config");
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        qputenv("HOME", rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_RUNTIME_DIR", rot->path().toUtf8());
    }

    // A saved place off every screen, or a size larger than the screen: the
    // window comes back whole on the screen, its least size within it.
    void lagretPlassUtenforSkjermen_data() {
        QTest::addColumn<QRect>("lagret");
        // Every row is off or larger than the 683 x 384 screen: x 3000 lies far to the right,
        // -2000 / -900 lies above and to the left, and 1560 x 816 cannot fit.
        QTest::newRow("langt til høyre") << QRect(3000, 100, 788, 433);
        QTest::newRow("over og til venstre") << QRect(-2000, -900, 788, 433);
        QTest::newRow("stor, delvis synlig") << QRect(400, 200, 1560, 816);
    }

    void lagretPlassUtenforSkjermen() {
        QFETCH(QRect, lagret);
        skrivPosisjon(lagret.x(), lagret.y(), lagret.width(), lagret.height());
        TForm1 w({});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect flate = QGuiApplication::primaryScreen()->availableGeometry();
        // Retried because the window may be moved onto the screen after it is exposed. On failure
        // the message shows the frame geometry.
        QTRY_VERIFY2(flate.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(w.frameGeometry().x())
                                                                       .arg(w.frameGeometry().y())
                                                                       .arg(w.frameGeometry().width())
                                                                       .arg(w.frameGeometry().height())));
        QVERIFY(w.minimumWidth() <= flate.width() && w.minimumHeight() <= flate.height());
        // Qt clamps a resize below the minimum size, so a 100 x 100 request leaves exactly the
        // minimum.
        w.resize(100, 100);
        QCOMPARE(w.size(), w.minimumSize());
    }
};

// A main of its own, because the platform and the scale factor must be in the environment before
// QApplication is built.
int main(int argc, char** argv) {
    QTemporaryDir mappe;
    const QString fil = mappe.path() + QStringLiteral("/skjerm.json");
    QFile f(fil);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    // The screen is described in device pixels with dpr 1. The scaling to 200 % comes from
    // QT_SCALE_FACTOR alone.
    f.write(R"({"screens": [{"name": "liten", "x": 0, "y": 0, "width": 1366, "height": 768,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // The offscreen platform reads its screens from the file written above.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(fil));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    GeometriTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "geometri_test.moc"
