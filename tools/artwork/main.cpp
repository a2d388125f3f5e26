// Writes the program's pictures and icons into the resources folder given as
// the only argument (images/ and icons/ beneath it).
#include "emblem.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Reports a failure on stderr and leaves it to the caller to carry on, so one unwritable file does
// not stop the rest.
bool save(const QImage &image, const QString &path) {
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "tavrix-artwork: cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char **argv) {
    // The platform is chosen while the application object is constructed, so this has to come
    // first. With "offscreen" the tool runs without a display, and fonts still work for the drawn
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt takes the options it knows out of
    // argc and argv. Wrong usage exits with 2, a failed write with 1.
    if (argc != 2) {
        QTextStream(stderr) << "usage: tavrix-artwork <resources folder>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.mkpath("images") || !root.mkpath("icons")) {
        QTextStream(stderr) << "tavrix-artwork: cannot create folders in " << root.path() << '\n';
        return 1;
    }
    // Each picture at its size and at twice it ("@2x"), for dense screens.
    bool ok = true;
    for (int scale : {1, 2}) {
        const QString tail = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        // save() stands before && ok so that it runs even after an earlier failure; the other way
        // round, the first failure would skip every later picture.
        ok = save(Logo(scale), root.filePath("images/logo" + tail)) && ok;
        ok = save(Banner(scale), root.filePath("images/banner" + tail)) && ok;
        ok = save(Donate(scale), root.filePath("images/donate" + tail)) && ok;
        ok = save(MarkerOn(scale), root.filePath("images/marker_on" + tail)) && ok;
        ok = save(MarkerOff(scale), root.filePath("images/marker_off" + tail)) && ok;
    }

    const VectorArt emblem = Emblem();
    for (int size : {16, 32, 48, 64, 128, 256})
        ok = save(emblem.render(size),
                  root.filePath(QStringLiteral("icons/tavrix-%1.png").arg(size))) &&
             ok;
    QFile svg(root.filePath("icons/tavrix.svg"));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(emblem.toSvg().toUtf8()) < 0) {
        QTextStream(stderr) << "tavrix-artwork: cannot write " << svg.fileName() << '\n';
        ok = false;
    }
    return ok ? 0 : 1;
}
