// Fetches one address into a file through the same transfer the window uses,
// and prints how long it took. The download benchmark times this program
// against curl on the same server.
#include "errors.h"
#include "httptransfer.h"
#include "reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Keeps only what a transfer needs: no recorded history, so the program's
// own memory does not grow with the number of progress reports.
class QuietReporter : public Reporter {
public:
    JobState &job() override { return state_; }
    void setStatus(const QString &) override {}
    int position() const override { return position_; }
    void setPosition(int value) override { position_ = value; }
    int maximum() const override { return 100; }
    void setMaximum(int) override {}
    void showStep(const QString &) override {}
    void log(const QString &) override {}
    void clearUrlCaption() override {}
    void processEvents() override {}
    void showMessage(const QString &) override {}
    void setDownloadEnabled(bool) override {}
    void cancelTexts() override { state_.FCancel = true; }
    int audioFormatIndex() const override { return 0; }

private:
    JobState state_;
    int position_ = 0;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: download_bench URL TARGET_FILE" << Qt::endl;
        return 2;
    }
    QuietReporter reporter;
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
