// The finished-file notification on a private session bus of its own: a
// small notification service and file manager stand in for the desktop's,
// and a click on the notification shows the file (or, with no file manager,
// opens its folder).

#include "shell/vindu/Ikon.h"
#include "shell/vindu/TForm1.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace vmt;

namespace {

const QString Varsler = QStringLiteral("org.freedesktop.Notifications");
const QString Filbehandler = QStringLiteral("org.freedesktop.FileManager1");

struct Varsel {
    QString program, ikon, overskrift, tekst;
    QStringList handlinger;
    QVariantMap hint;
};

// The notification service: records each Notify and answers with an id.
class FalskeVarsler : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QList<Varsel> varsler;
    static constexpr uint Id = 7;

  public slots:
    uint Notify(const QString& program, uint erstatter, const QString& ikon, const QString& overskrift,
                const QString& tekst, const QStringList& handlinger, const QVariantMap& hint, int tid) {
        (void)erstatter;
        (void)tid;
        varsler << Varsel{program, ikon, overskrift, tekst, handlinger, hint};
        return Id;
    }
};

// The file manager: records each ShowItems.
class FalskFilbehandler : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    QList<QStringList> vist;

  public slots:
    void ShowItems(const QStringList& adresser, const QString& oppstartId) {
        (void)oppstartId;
        vist << adresser;
    }
};

} // namespace

class VarselTest : public QObject {
    Q_OBJECT
    QProcess m_buss;
    std::unique_ptr<QTemporaryDir> m_rot;
    FalskeVarsler m_varsler;
    FalskFilbehandler m_filbehandler;
    QString m_adresse;

    QDBusConnection falsk() const { return QDBusConnection(QStringLiteral("falsk")); }

    void klikk(uint id) const {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         Varsler, QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        falsk().send(signal);
    }

  private slots:
    void initTestCase() {
        // A bus of the test's own, never the user's; the program's session
        // bus connection is made on first use, after this.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("dbus-daemon finnes ikke; varselet kan ikke prøves");
        m_buss.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address")});
        if (!m_buss.waitForStarted(5000)) QSKIP("dbus-daemon startet ikke; varselet kan ikke prøves");
        while (!m_buss.canReadLine() && m_buss.waitForReadyRead(5000)) {
        }
        m_adresse = QString::fromUtf8(m_buss.readLine()).trimmed();
        if (m_adresse.isEmpty()) QSKIP("dbus-daemon ga ingen adresse; varselet kan ikke prøves");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_adresse.toUtf8());

        QDBusConnection f = QDBusConnection::connectToBus(m_adresse, QStringLiteral("falsk"));
        QVERIFY(f.isConnected());
        QVERIFY(f.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_varsler,
                                 QDBusConnection::ExportAllSlots));
        QVERIFY(f.registerService(Varsler));
        QVERIFY(f.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_filbehandler,
                                 QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("falsk"));
        if (m_buss.state() != QProcess::NotRunning) {
            m_buss.terminate();
            m_buss.waitForFinished(5000);
        }
    }

    void init() {
        m_rot = std::make_unique<QTemporaryDir>();
        const QString temp = m_rot->path() + QStringLiteral("/tmp");
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        qputenv("HOME", m_rot->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_rot->path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_rot->path().toUtf8());
        m_varsler.varsler.clear();
        m_filbehandler.vist.clear();
    }

    // The notification names the file; its click shows the file in the file
    // manager, or opens the folder where no file manager answers. A second
    // click does nothing more.
    void klikkViserFilen_data() {
        QTest::addColumn<bool>("medFilbehandler");
        QTest::newRow("med filbehandler") << true;
        QTest::newRow("uten filbehandler") << false;
    }

    void klikkViserFilen() {
        QFETCH(bool, medFilbehandler);
        if (medFilbehandler)
            QVERIFY(falsk().registerService(Filbehandler));
        else
            falsk().unregisterService(Filbehandler);

        TForm1 w(QStringList{});
        QList<QUrl> apnet;
        w.apneAdresse = [&](const QUrl& u) { apnet << u; };
        const QString mappe = m_rot->path() + QStringLiteral("/ut");
        QDir().mkpath(mappe);
        const QString fil = mappe + QStringLiteral("/Serien - episode 1.mkv");
        QFile f(fil);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        w.varsleFerdig(fil);
        QTRY_COMPARE(int(m_varsler.varsler.size()), 1);
        const Varsel v = m_varsler.varsler.first();
        QCOMPARE(v.program, QStringLiteral("VMT strimhent"));
        QCOMPARE(v.overskrift, QStringLiteral("Nedlasting fullført"));
        QCOMPARE(v.tekst, QStringLiteral("Serien - episode 1.mkv"));
        QVERIFY(v.handlinger.contains(QStringLiteral("default")));
        QCOMPARE(v.hint.value(QStringLiteral("desktop-entry")).toString(), ProgramId);

        // The program listens for the click once the service has answered;
        // click until it has heard one.
        auto svar = [&] { return m_filbehandler.vist.size() + apnet.size(); };
        for (int i = 0; i < 20 && svar() == 0; ++i) {
            klikk(FalskeVarsler::Id);
            (void)QTest::qWaitFor([&] { return svar() > 0; }, 500);
        }
        QTRY_VERIFY(svar() > 0);
        QTest::qWait(100);
        if (medFilbehandler) {
            QCOMPARE(m_filbehandler.vist, QList<QStringList>{{QUrl::fromLocalFile(fil).toString()}});
            QVERIFY(apnet.isEmpty());
        } else {
            QCOMPARE(apnet, QList<QUrl>{QUrl::fromLocalFile(mappe)});
        }
        klikk(FalskeVarsler::Id);
        QTest::qWait(200);
        QCOMPARE(svar(), 1);
    }
};

QTEST_MAIN(VarselTest)
#include "varsel_test.moc"
