/*
 * Reads and writes the queue's settings through the shared settings-file helpers. On reading, an
 * accepted pair overwrites the default, so a refused value leaves what stood before it. On
 * writing, only lines for the two known names are handed to the merge with the old content.
 */
#include "core/queuesettings.h"

#include "core/settingsfile.h"

#include <utility>

namespace {

// Used in both directions: reading goes from word to value, writing from value to word. The match
// is exact, capitals included.
constexpr std::pair<const char *, SkipDownloaded> kSkipWords[] = {
    {"never", SkipDownloaded::Never},
    {"lists", SkipDownloaded::ListedVideos},
    {"always", SkipDownloaded::Always},
};

} // namespace

QueueSettings ReadQueueSettings(const QString &path, QString *warning) {
    QueueSettings settings;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            if (name == "skip-downloaded") {
                for (const auto &[word, skip] : kSkipWords)
                    if (value == word) {
                        settings.skip = skip;
                        return true;
                    }
                return false;
            }
            bool ok = false;
            const int number = value.toInt(&ok);
            // An unknown name ends here too. "parallel=5" and "parallel=x" both return false and
            // leave the number as it was.
            if (name != "parallel" || !ok || number < 1 || number > QueueSettings::kMaxParallel)
                return false;
            settings.parallel = number;
            return true;
        },
        QStringLiteral("parallel=1 to 4, skip-downloaded=lists, always or never"), warning);
    return settings;
}

bool WriteQueueSettings(const QString &path, const QueueSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        SettingLines lines{{"parallel", "parallel=" + QByteArray::number(settings.parallel)}};
        // The default is written only over a line that says otherwise, so a
        // file of one line stays one line.
        bool had = false;
        // An earlier line counts whatever its value: going back to the default from "always" has
        // to replace that line, or the old choice would be read again.
        for (const QByteArray &line : old.split('\n'))
            had = had || KeyValueName(line) == "skip-downloaded";
        if (had || settings.skip != SkipDownloaded::ListedVideos)
            for (const auto &[word, value] : kSkipWords)
                if (value == settings.skip)
                    lines.append({"skip-downloaded", "skip-downloaded=" + QByteArray(word)});
        return MergeSettingLines(old, lines, KeyValueName);
    });
}
