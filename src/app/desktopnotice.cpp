#include "app/desktopnotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

void NotifyDesktop(const QString &summary) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout. The
    // summary is plain text by the protocol; the body could be read as markup, so none.
    call << QStringLiteral("Tavrix") << 0u << QStringLiteral("tavrix") << summary << QString()
         << QStringList() << QVariantMap() << -1;
    bus.send(call);
}
