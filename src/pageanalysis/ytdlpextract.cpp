/*
 * Gets yt-dlp's JSON about one page, either from a child of its own or as one read among others in
 * a shared batch. start() checks the program and the address, then takes one of the two ways; both
 * fill output_ and meet in onAnswer(), which parses it and passes the result to finish(). Ends
 * found by this object itself, such as a missing program or a cancelled batch read, are put off to
 * the event loop. ticket_ is 0 whenever no batch read is waiting.
 */
#include "pageanalysis/ytdlpextract.h"

#include "pageanalysis/ytdlpbatch.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"
#include "pageanalysis/ytdlpstream.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>

YtdlpExtract::YtdlpExtract(QObject *parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &YtdlpExtract::onTimeLimit);
}

YtdlpExtract::~YtdlpExtract() {
    // The child goes while this object is still whole.
    delete run_;
    // The batch holds a callback that uses this object; cancelling drops it.
    if (batch_ && ticket_)
        batch_->cancel(ticket_);
}

void YtdlpExtract::setBatch(YtdlpBatch *batch) {
    batch_ = batch;
}

void YtdlpExtract::start(const QString &url) {
    url_ = url;
    QString cause;
    program_ = FindYtdlp(&cause);
    // A video's address from an earlier answer comes back here too: yt-dlp
    // reads a local file as readily as a page.
    if (!program_.isEmpty() && !IsWebAddress(QUrl(url))) {
        // An empty program_ sends a refused address down the same path as a missing program, with
        // its own cause.
        program_.clear();
        cause = QStringLiteral("the page's address is not http or https");
    }
    if (program_.isEmpty()) {
        // Later, like every other end: the caller may still be inside start().
        QTimer::singleShot(0, this, [this, cause] {
            finish({JobResult::Status::Failed, {}, {}, cause});
        });
        return;
    }
    // deadline_ stays off here: the batch counts the limit from when yt-dlp starts on this
    // address, so time spent waiting in the queue does not use it up.
    if (batch_)
        return askBatch();
    deadline_.start(timeLimitMs_);
    askPage();
}

void YtdlpExtract::cancel() {
    cancelled_ = true;
    if (run_)
        run_->cancel();
    // A cancelled batch read never calls back, so the Cancelled end has to be made here. Setting
    // ticket_ to 0 keeps a second cancel() from reporting another.
    if (batch_ && ticket_) {
        batch_->cancel(std::exchange(ticket_, 0));
        QTimer::singleShot(0, this, [this] { finish({JobResult::Status::Cancelled, {}, {}, {}}); });
    }
}

void YtdlpExtract::onTimeLimit() {
    // Set before the run is stopped, so that onAnswer() finds it whenever the end arrives.
    timedOut_ = true;
    if (run_)
        run_->stop(QStringLiteral("yt-dlp did not answer within %1 s").arg(timeLimitMs_ / 1000.0));
}

void YtdlpExtract::askPage() {
    output_.clear();
    const YtdlpCommand command = YtdlpExtractCommand(url_, userOptions_.arguments());
    emit logLine(YtdlpCommandText(program_, command.args));
    run_ = new YtdlpRun(this);
    connect(run_, &YtdlpRun::output, this, [this](const QByteArray &chunk) {
        // Checked before appending, so output_ never passes the limit: with a limit of 100 bytes
        // and 90 held, a chunk of 10 is still taken and one of 20 stops the run.
        if (output_.size() + chunk.size() > maxOutput_) {
            run_->stop(QStringLiteral("yt-dlp printed more than %1 MiB")
                           .arg(double(maxOutput_) / (1024 * 1024)));
            return;
        }
        output_ += chunk;
    });
    connect(run_, &YtdlpRun::finished, this, &YtdlpExtract::onPage);
    run_->start(program_, command.args, command.input);
}

void YtdlpExtract::askBatch() {
    const QStringList args = userOptions_.arguments();
    emit logLine(YtdlpCommandText(program_, YtdlpBatch::Arguments(args)) +
                 QStringLiteral(" (the address among the queue's others)"));
    ticket_ = batch_->read(program_, url_, args, timeLimitMs_, this,
                           [this](const YtdlpBatchAnswer &answer) {
                               // The batch answers from the event loop, so read() has returned and
                               // ticket_ is set by now. It is cleared first, since a cancel() made
                               // while the result is being told must not report a second end.
                               ticket_ = 0;
                               timedOut_ = answer.timedOut;
                               output_ = answer.json;
                               onAnswer(answer.status, answer.cause);
                           });
}

void YtdlpExtract::onPage(const YtdlpRunEnd &end) {
    run_->deleteLater();
    run_ = nullptr;
    onAnswer(end.status, end.cause);
}

void YtdlpExtract::onAnswer(JobResult::Status status, const QString &cause) {
    if (status != JobResult::Status::Done) {
        output_.clear();
        YtdlpExtractResult result{status, {}, {}, cause};
        result.timedOut = timedOut_;
        return finish(result);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output_, &error);
    // Not an object covers two cases, told apart by the parse error: "{" is broken JSON, while
    // "[1]" parses well but is an array.
    if (!doc.isObject()) {
        output_.clear();
        return finish({JobResult::Status::Failed,
                       {},
                       {},
                       error.error != QJsonParseError::NoError
                           ? QStringLiteral("yt-dlp printed something that is not JSON (%1)")
                                 .arg(error.errorString())
                           : QStringLiteral("yt-dlp printed JSON that is not an object")});
    }
    // yt-dlp names its version in every answer: no run of its own for it.
    const QString version = doc.object()
                                .value(QLatin1String("_version"))
                                .toObject()
                                .value(QLatin1String("version"))
                                .toString();
    // The turn is asked for only when there is a version to log, so an answer without one does not
    // use it up.
    if (!version.isEmpty() && TakeYtdlpVersionTurn(program_))
        emit logLine(QStringLiteral("yt-dlp %1 (%2)").arg(version.left(100), program_));
    // The raw bytes go out beside the parsed object, and output_ is left empty.
    finish({JobResult::Status::Done, std::exchange(output_, {}), doc.object(), {}});
}

void YtdlpExtract::finish(const YtdlpExtractResult &result) {
    // A deadline left running would fire after the end and mark a finished read as timed out.
    deadline_.stop();
    emit finished(result);
}
