// The real main window on the offscreen platform: how it meets the desktop
// and the keyboard.

#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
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
};

QTEST_MAIN(SkrivebordTest)
#include "skrivebord_test.moc"
