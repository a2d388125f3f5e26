// Fetches one address into a file through the same transfer the window uses,
// and prints how long it took. The download benchmark times this program
// against curl on the same server.
#include "benchsupport.h"
#include "errors.h"
#include "httptransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: download_bench URL TARGET_FILE" << Qt::endl;
        return 2;
    }
    BenchReporter reporter;
    reporter.job().Status2 = QStringLiteral("% Downloading file...");
    HttpTransfer transfer(reporter);
    QElapsedTimer clock;
    clock.start();
    try {
        transfer.Get(args.at(1), args.at(2));
    } catch (const std::exception &error) {
        err << "download_bench: " << error.what() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "bytes " << QFileInfo(args.at(2)).size() << " seconds "
                        << double(clock.nsecsElapsed()) / 1e9 << Qt::endl;
    return 0;
}
