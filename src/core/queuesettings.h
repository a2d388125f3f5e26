#pragma once

#include <QString>

// Which queued videos the history skips when their file is there already.
enum class SkipDownloaded {
    Never,
    ListedVideos, // the videos of a page of several (the default)
    Always,
};

// queue.cfg, beside cfg.txt: lines of "name=value": "parallel", how many
// downloads of the window's queue run at once (1 to 4), and
// "skip-downloaded", what the history skips ("lists", the videos of a page
// of several; "always"; "never"). A missing file or name keeps the default.
// *warning says what could not be read, else stays empty.
struct QueueSettings {
    static constexpr int kDefaultParallel = 2;
    static constexpr int kMaxParallel = 4;
    int parallel = kDefaultParallel;
    SkipDownloaded skip = SkipDownloaded::ListedVideos;
};
QueueSettings ReadQueueSettings(const QString &path, QString *warning);
// Writes the settings, every other line kept; false when it cannot.
bool WriteQueueSettings(const QString &path, const QueueSettings &settings);

// The file's name in the settings folder.
inline QString QueueSettingsName() {
    return QStringLiteral("queue.cfg");
}
