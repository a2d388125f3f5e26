#include "app/desktopnotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

// The desktop file's id (resources/com.tavrix.Tavrix.desktop), which
// notification services and docks match the window by.
const QString kDesktopEntry = QStringLiteral("com.tavrix.Tavrix");

} // namespace

void NotifyDesktop(const QString &summary, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The body may be read as markup by the service: what could hold a "<"
    // or "&" (a title, a path, a cause) has them escaped.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry}};
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout.
    call << QStringLiteral("Tavrix") << 0u << QStringLiteral("tavrix") << summary
         << body.toHtmlEscaped() << QStringList() << hints << -1;
    bus.send(call);
}

void ShowLauncherProgress(double progress, int count, bool visible) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        // An object path takes no dots.
        QStringLiteral("/com/canonical/unity/launcherentry/") +
            QString(kDesktopEntry).replace(QLatin1Char('.'), QLatin1Char('_')),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("progress"), qBound(0.0, progress, 1.0)},
        {QStringLiteral("progress-visible"), visible},
        {QStringLiteral("count"), qint64(count)},
        {QStringLiteral("count-visible"), visible && count > 0},
    };
    update << QStringLiteral("application://") + kDesktopEntry + QStringLiteral(".desktop")
           << properties;
    bus.send(update);
}
