#pragma once

#include "pipelines/ytdlpupdate.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// "Keep yt-dlp current": while on, looks for a new yt-dlp release in the
// background at most once a day (the update record's last check counts,
// whoever made it), never while the front end is busy with a download; a
// verified release replaces the one in use only between jobs. The front end
// says when it is busy and calls startIfDue() when its jobs end.
class YtdlpKeepCurrent : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 IntervalSecs = 24 * 60 * 60;

    explicit YtdlpKeepCurrent(std::function<bool()> busy, QObject *parent = nullptr);
    ~YtdlpKeepCurrent() override;

    // Off by default. On: a check is due at once when none ran for a day.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // Starts a check when it is on, due, idle and none runs; true when it did.
    bool startIfDue();

signals:
    void logLine(const QString &line);
    void finished(const YtdlpUpdateResult &result);

private:
    std::function<bool()> busy_;
    bool enabled_ = false;
    std::unique_ptr<YtdlpUpdate> update_;
    QTimer hourly_;
};
