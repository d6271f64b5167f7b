/*
 * Shows a desktop notification through the freedesktop Notifications service and, when a click
 * callback is given, keeps a listener alive for it. varsle sends Notify asynchronously, with a
 * default action only when vedKlikk is set. The reply's notification id goes to a new VarselKlikk,
 * which follows the service's ActionInvoked and NotificationClosed signals and deletes itself on
 * the first click or close for that id.
 */
#include "platform/desktop/Varsel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vmt::Skrivebord {

namespace {

const QString Tjeneste = QStringLiteral("org.freedesktop.Notifications");
const QString Sti = QStringLiteral("/org/freedesktop/Notifications");

// Waits for the click on one notification; gone when it is closed or clicked.
class VarselKlikk : public QObject {
    Q_OBJECT
  public:
    VarselKlikk(uint id, std::function<void()> vedKlikk) : m_id(id), m_vedKlikk(std::move(vedKlikk)) {
        QDBusConnection buss = QDBusConnection::sessionBus();
        // Signals for every notification of the service arrive here, so both slots filter on m_id;
        // the object has no parent and is freed only by its own deleteLater.
        buss.connect(Tjeneste, Sti, Tjeneste, QStringLiteral("ActionInvoked"), this,
                     SLOT(handling(uint, QString)));
        buss.connect(Tjeneste, Sti, Tjeneste, QStringLiteral("NotificationClosed"), this,
                     SLOT(lukket(uint, uint)));
    }

  public slots:
    void handling(uint id, const QString& navn) {
        if (id != m_id || navn != QLatin1String("default")) return;
        if (m_vedKlikk) m_vedKlikk();
        deleteLater();
    }
    void lukket(uint id, uint) {
        if (id == m_id) deleteLater();
    }

  private:
    uint m_id;
    std::function<void()> m_vedKlikk;
};

} // namespace

void varsle(const QString& overskrift, const QString& tekst, const QString& skrivebordsId,
            const std::function<void()>& vedKlikk) {
    QDBusConnection buss = QDBusConnection::sessionBus();
    if (!buss.isConnected() || !buss.interface() || !buss.interface()->isServiceRegistered(Tjeneste)) return;
    QDBusMessage melding = QDBusMessage::createMethodCall(Tjeneste, Sti, Tjeneste, QStringLiteral("Notify"));
    QVariantMap hint;
    hint.insert(QStringLiteral("desktop-entry"), skrivebordsId);
    const QStringList handlinger =
        vedKlikk ? QStringList{QStringLiteral("default"), QStringLiteral("Vis fil")} : QStringList{};
    // Arguments follow the Notify signature: application name, replaces-id 0 for a new
    // notification, icon, summary, body, actions, hints, and an expire timeout of -1, which leaves
    // the duration to the server.
    melding << QStringLiteral("VMT strimhent") << uint(0) << skrivebordsId << overskrift << tekst
            << handlinger << hint << int(-1);
    // Asynchronous: a slow notification service never holds the window.
    auto* vakt = new QDBusPendingCallWatcher(buss.asyncCall(melding, 5000));
    QObject::connect(vakt, &QDBusPendingCallWatcher::finished, [vakt, vedKlikk] {
        const QDBusPendingReply<uint> svar = *vakt;
        if (!svar.isError() && vedKlikk) new VarselKlikk(svar.value(), vedKlikk);
        vakt->deleteLater();
    });
}

} // namespace vmt::Skrivebord

#include "Varsel.moc"
