#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "pageanalysis/networkcontext.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavrix-256.png")));

    SingleInstance instance;
    if (instance.activateRunningInstance())
        return 0;
    instance.listen();

    // What every request of the window's thread shares; it outlives the window.
    NetworkContext network;
    MainWindow window;
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     &MainWindow::bringToFront);
    window.show();
    return app.exec();
}
