/*
 * Decides when a background update may begin and owns the one that runs. The hourly timer,
 * switching on and the front end's own calls all end in startIfDue(), so its tests hold for each
 * of them.
 */
#include "pipelines/ytdlpkeepcurrent.h"

#include "pipelines/ytdlpstore.h"

YtdlpKeepCurrent::YtdlpKeepCurrent(std::function<bool()> busy, QObject *parent)
    : QObject(parent), busy_(std::move(busy)) {
    // A day may pass while the program stays open.
    hourly_.setInterval(60 * 60 * 1000);
    connect(&hourly_, &QTimer::timeout, this, [this] { startIfDue(); });
}

YtdlpKeepCurrent::~YtdlpKeepCurrent() = default;

void YtdlpKeepCurrent::setEnabled(bool on) {
    enabled_ = on;
    if (on)
        hourly_.start();
    else
        hourly_.stop();
    if (on)
        startIfDue();
}

bool YtdlpKeepCurrent::startIfDue() {
    if (!enabled_ || update_ || (busy_ && busy_()))
        return false;
    // Read anew on each call, so a check made elsewhere counts too; without a valid date the check
    // is due at once.
    const QDateTime last = ReadYtdlpUpdateRecord().lastCheck;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A clock set back does not hold the checks off for good.
    if (last.isValid() && last <= now && last.secsTo(now) < IntervalSecs)
        return false;
    update_ = std::make_unique<YtdlpUpdate>();
    update_->setMayReplace([this] { return !busy_ || !busy_(); });
    connect(update_.get(), &YtdlpUpdate::logLine, this, &YtdlpKeepCurrent::logLine);
    connect(update_.get(), &YtdlpUpdate::finished, this, [this](const YtdlpUpdateResult &result) {
        // The job is still emitting, so its deletion is deferred. update_ is emptied before
        // finished goes out, or a receiver calling startIfDue() would find a job running.
        update_.release()->deleteLater();
        emit finished(result);
    });
    emit logLine(QStringLiteral("Keeping yt-dlp current: looking for a new release"));
    update_->start();
    return true;
}
