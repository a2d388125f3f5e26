#include "pageanalysis/ytdlpextract.h"

#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"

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
    QString whyMissing;
    program_ = FindYtdlp(&whyMissing);
    if (program_.isEmpty()) {
        // Later, like every other end: the caller may still be inside start().
        QTimer::singleShot(0, this, [this, whyMissing] {
            finish({YtdlpStatus::Failed, {}, {}, whyMissing});
        });
        return;
    }
    deadline_.start(timeLimitMs_);
    if (TakeYtdlpVersionTurn(program_))
        askVersion();
    else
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

void YtdlpExtract::askVersion() {
    output_.clear();
    run_ = new YtdlpRun(this);
    connect(run_, &YtdlpRun::output, this, [this](const QByteArray &chunk) {
        if (output_.size() < 4096)
            output_ += chunk;
    });
    connect(run_, &YtdlpRun::finished, this, &YtdlpExtract::onVersion);
    run_->start(program_, {QStringLiteral("--version")});
}

void YtdlpExtract::onVersion(const YtdlpRunEnd &end) {
    run_->deleteLater();
    run_ = nullptr;
    if (end.status == YtdlpStatus::Cancelled || cancelled_)
        return finish({YtdlpStatus::Cancelled, {}, {}, {}});
    if (end.status == YtdlpStatus::Done)
        emit logLine(QStringLiteral("yt-dlp %1 (%2)")
                         .arg(QString::fromUtf8(output_.trimmed()).left(100), program_));
    else
        emit logLine(QStringLiteral("yt-dlp --version: %1").arg(end.error));
    if (!deadline_.isActive()) // the time limit ended the version query
        return finish({YtdlpStatus::Failed, {}, {}, end.error});
    // A program that cannot even start fails the page query the same way.
    askPage();
}

void YtdlpExtract::askPage() {
    output_.clear();
    const QStringList args = YtdlpExtractArguments(url_);
    emit logLine(YtdlpCommandText(program_, args));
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
    run_->start(program_, args);
}

void YtdlpExtract::onPage(const YtdlpRunEnd &end) {
    run_->deleteLater();
    run_ = nullptr;
    if (end.status != YtdlpStatus::Done) {
        output_.clear();
        return finish({end.status, {}, {}, end.error});
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(output_, &error);
    if (!doc.isObject()) {
        output_.clear();
        return finish({YtdlpStatus::Failed,
                       {},
                       {},
                       error.error != QJsonParseError::NoError
                           ? QStringLiteral("yt-dlp printed something that is not JSON (%1)")
                                 .arg(error.errorString())
                           : QStringLiteral("yt-dlp printed JSON that is not an object")});
    }
    finish({YtdlpStatus::Done, std::exchange(output_, {}), doc.object(), {}});
}

void YtdlpExtract::finish(const YtdlpExtractResult &result) {
    deadline_.stop();
    emit finished(result);
}
