#include "pageanalysis/ytdlpextract.h"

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
}

void YtdlpExtract::start(const QString &url) {
    url_ = url;
    QString cause;
    program_ = FindYtdlp(&cause);
    // A video's address from an earlier answer comes back here too: yt-dlp
    // reads a local file as readily as a page.
    if (!program_.isEmpty() && !IsWebAddress(QUrl(url))) {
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
    deadline_.start(timeLimitMs_);
    askPage();
}

void YtdlpExtract::cancel() {
    cancelled_ = true;
    if (run_)
        run_->cancel();
}

void YtdlpExtract::onTimeLimit() {
    if (run_)
        run_->stop(QStringLiteral("yt-dlp did not answer within %1 s").arg(timeLimitMs_ / 1000.0));
}

void YtdlpExtract::askPage() {
    output_.clear();
    const YtdlpCommand command = YtdlpExtractCommand(url_, userOptions_.arguments());
    emit logLine(YtdlpCommandText(program_, command.args));
    run_ = new YtdlpRun(this);
    connect(run_, &YtdlpRun::output, this, [this](const QByteArray &chunk) {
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

void YtdlpExtract::onPage(const YtdlpRunEnd &end) {
    run_->deleteLater();
    run_ = nullptr;
    if (end.status != JobResult::Status::Done) {
        output_.clear();
        return finish({end.status, {}, {}, end.cause});
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output_, &error);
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
    if (!version.isEmpty() && TakeYtdlpVersionTurn(program_))
        emit logLine(QStringLiteral("yt-dlp %1 (%2)").arg(version.left(100), program_));
    finish({JobResult::Status::Done, std::exchange(output_, {}), doc.object(), {}});
}

void YtdlpExtract::finish(const YtdlpExtractResult &result) {
    deadline_.stop();
    emit finished(result);
}
