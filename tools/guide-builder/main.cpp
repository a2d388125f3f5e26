// Builds the user's guide PDF from its Markdown source:
//   tavrix-guide-builder <guide.md> <output.pdf>
// Images are looked up relative to the Markdown file and shrunk to the text
// width when they are wider.
#include "guidedocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: tavrix-guide-builder <guide.md> <output.pdf>\n";
        return 2;
    }
    QString error;
    if (!WriteGuidePdf(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &error)) {
        err << "tavrix-guide-builder: " << error << '\n';
        return 1;
    }
    return 0;
}
