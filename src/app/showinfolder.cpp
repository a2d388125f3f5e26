/*
 * Asks the file manager over D-Bus to show a file and falls back to opening its folder when there
 * is no session bus or the call fails. onFailure is called only from that fallback, either before
 * ShowInFolder() returns or later from the event loop.
 */
#include "app/showinfolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Opens the folder that holds path, without selecting the file.
void OpenFolder(const QString &path, const std::function<void(const QString &)> &onFailure) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
        onFailure(QCoreApplication::translate("ShowInFolder",
                                              "No file manager could be started. The file is %1")
                      .arg(path));
}

} // namespace

void ShowInFolder(const QString &path, QObject *context,
                  const std::function<void(const QString &)> &onFailure) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return OpenFolder(path, onFailure);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: the window stays live while a file manager starts.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context);
    // context owns the watcher and receives its signal, so destroying it drops the callback. path
    // and onFailure are captured by copy because the caller's references may be gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [path, onFailure](QDBusPendingCallWatcher *done) {
                         done->deleteLater();
                         // No answer within 5000 ms counts as an error too.
                         if (QDBusPendingReply<>(*done).isError())
                             OpenFolder(path, onFailure);
                     });
}
