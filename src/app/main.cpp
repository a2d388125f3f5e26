#include "app/singleinstance.h"
#include "app/tform1.h"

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

    TForm1 Form1;
    QObject::connect(&instance, &SingleInstance::activationRequested, &Form1,
                     &TForm1::BringToFront);
    Form1.show();
    return app.exec();
}
