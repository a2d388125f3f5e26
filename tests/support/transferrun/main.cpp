// Runs one transfer in a process of its own, for tests that kill it midway:
//
//     transfer-run URL TARGET [--keep] [--connections N] [--record-bytes N]
//
// Prints "progress RECEIVED TOTAL" as the bytes come and every log line of
// the transfer, one a line on standard output; exits 0 when the file is
// complete, 1 when the transfer failed.
#include "pipelines/transferjob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("url", "the address to fetch");
    parser.addPositionalArgument("target", "the file to write");
    parser.addOption({"keep", "keep the part file and its record when stopped"});
    parser.addOption({"connections", "connections at once", "n", "4"});
    parser.addOption({"record-bytes", "bring the record up to date after n bytes", "n"});
    parser.process(app);
    if (parser.positionalArguments().size() != 2)
        parser.showHelp(2);

    TransferOptions options;
    options.keepPartial = parser.isSet("keep");
    options.connections = parser.value("connections").toInt();
    if (parser.isSet("record-bytes"))
        options.recordEveryBytes = parser.value("record-bytes").toLongLong();
    TransferJob job(parser.positionalArguments().at(0), parser.positionalArguments().at(1),
                    options);
    QTextStream out(stdout);
    QObject::connect(&job, &TransferJob::progress, [&out](qint64 received, qint64 total) {
        out << "progress " << received << ' ' << total << Qt::endl;
    });
    QObject::connect(&job, &TransferJob::retrying,
                     [&out](const QString &line) { out << line << Qt::endl; });
    QObject::connect(&job, &TransferJob::finished, [&out](const JobResult &result) {
        if (result.status != JobResult::Status::Done)
            out << "failed: " << result.error << Qt::endl;
        QCoreApplication::exit(result.status == JobResult::Status::Done ? 0 : 1);
    });
    job.start();
    return app.exec();
}
