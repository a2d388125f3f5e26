// Fetches one address into a file through the same transfer the window uses,
// and prints how long it took. The download and transfer benchmarks time this
// program against curl and aria2 on the same server.
//
//     download_bench URL TARGET_FILE [CONNECTIONS]
#include "pipelines/transferjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3 && args.size() != 4) {
        err << "usage: download_bench URL TARGET_FILE [CONNECTIONS]" << Qt::endl;
        return 2;
    }
    TransferOptions options;
    if (args.size() == 4)
        options.connections = qBound(1, args.at(3).toInt(), TransferOptions::kMaxConnections);
    TransferJob job(args.at(1), args.at(2), options);
    QObject::connect(&job, &TransferJob::retrying,
                     [&err](const QString &line) { err << line << Qt::endl; });
    int code = 1;
    QElapsedTimer clock;
    QObject::connect(&job, &TransferJob::finished, [&](const JobResult &result) {
        if (result.status == JobResult::Status::Done) {
            QTextStream(stdout) << "bytes " << QFileInfo(args.at(2)).size() << " seconds "
                                << double(clock.nsecsElapsed()) / 1e9 << Qt::endl;
            code = 0;
        } else {
            err << "download_bench: " << result.cause << Qt::endl;
        }
        QCoreApplication::exit(code);
    });
    clock.start();
    job.start();
    app.exec();
    return code;
}
