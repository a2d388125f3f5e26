// Runs one transfer in a process of its own, for tests that kill it midway:
//
//     transfer-run URL TARGET [--keep] [--connections N] [--record-bytes N]
//                  [--move-to FOLDER]
//     transfer-run --move-only FILE FOLDER
//
// Prints "progress RECEIVED TOTAL" as the bytes come and every log line of
// the transfer, one a line on standard output; with --move-to, moves the
// complete file into FOLDER as a job places its result (a copy when FOLDER
// is on another file system); --move-only places FILE so without a transfer.
// Exits 0 when all that is done, 1 otherwise.
#include "core/fileutil.h"
#include "pipelines/transferjob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("url", "the address to fetch");
    parser.addPositionalArgument("target", "the file to write");
    parser.addOption({"keep", "keep the part file and its record when stopped"});
    parser.addOption({"connections", "connections at once", "n", "4"});
    parser.addOption({"record-bytes", "bring the record up to date after n bytes", "n"});
    parser.addOption({"move-to", "move the complete file into folder", "folder"});
    parser.addOption({"move-only", "only move the first argument into the second"});
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2)
        parser.showHelp(2);
    QTextStream out(stdout);
    const auto place = [&out](const QString &file, const QString &folder) {
        out << "moving" << Qt::endl;
        QString error;
        if (!MoveToFreeName(file, folder + '/' + QFileInfo(file).fileName(), &error).isEmpty())
            return true;
        out << "failed: " << error << Qt::endl;
        return false;
    };
    if (parser.isSet("move-only"))
        return place(arguments.at(0), arguments.at(1)) ? 0 : 1;

    TransferOptions options;
    options.leavePartial = parser.isSet("keep");
    options.connections = parser.value("connections").toInt();
    if (parser.isSet("record-bytes"))
        options.recordEveryBytes = parser.value("record-bytes").toLongLong();
    TransferJob job(arguments.at(0), arguments.at(1), options);
    QObject::connect(&job, &TransferJob::progress, [&out](qint64 received, qint64 total) {
        out << "progress " << received << ' ' << total << Qt::endl;
    });
    QObject::connect(&job, &TransferJob::retrying,
                     [&out](const QString &line) { out << line << Qt::endl; });
    const QString moveTo = parser.value("move-to");
    QObject::connect(&job, &TransferJob::finished, [&](const JobResult &result) {
        if (result.status != JobResult::Status::Done)
            out << "failed: " << result.cause << Qt::endl;
        const bool done = result.status == JobResult::Status::Done &&
                          (moveTo.isEmpty() || place(result.path, moveTo));
        QCoreApplication::exit(done ? 0 : 1);
    });
    job.start();
    return app.exec();
}
