#include "app/addressintake.h"
#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "core/uilanguage.h"
#include "pageanalysis/networkcontext.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrix-256.png")));
    // The desktop entry's name (com.tavrix.Tavrix.desktop): Wayland's app id, by which a
    // dock finds the entry, its icon and its name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tavrix.Tavrix"));
    // Before the first text is made: language.cfg, else the desktop's languages.
    QString languageWarning;
    const InstalledLanguage language(ConfiguredLanguage(&languageWarning));
    if (!languageWarning.isEmpty())
        qWarning("Tavrix: %s", qPrintable(languageWarning));

    // tavrix URL...: the addresses the desktop (%U) or a terminal hands us.
    const HandedAddresses handed = AddressesIn(QApplication::arguments().mid(1));
    if (handed.refused > 0 || handed.over > 0)
        std::fprintf(
            stderr, "%s\n",
            qPrintable(QCoreApplication::translate("tavrix",
                                                   "tavrix: %n argument(s) left out: only http and "
                                                   "https addresses, at most %1 at a time",
                                                   "", handed.refused + handed.over)
                           .arg(kMaxHandedAddresses)));

    SingleInstance instance;
    if (instance.activateRunningInstance(handed.addresses))
        return 0;
    instance.listen();

    // What every request of the window's thread shares; it outlives the window.
    NetworkContext network;
    MainWindow window;
    QObject::connect(
        &instance, &SingleInstance::addressesHanded, &window,
        [&window](const QStringList &addresses) { window.takeAddresses(AddressesIn(addresses)); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     &MainWindow::bringToFront);
    window.show();
    if (!handed.addresses.isEmpty())
        QTimer::singleShot(0, &window, [&window, handed] { window.takeAddresses(handed); });
    return app.exec();
}
