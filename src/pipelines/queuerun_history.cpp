// A queued item and the history: skipped when its video's file is there
// already, recorded when it is done.
#include "core/userinfo.h"
#include "history/downloadhistory.h"
#include "pipelines/formattable.h"
#include "pipelines/queuerun.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

// Both strings are empty when the check brought no yt-dlp answer, or when its info lacks the
// field.
struct VideoKey {
    QString extractor, id;
};

VideoKey KeyOf(const std::optional<YtdlpFound> &found) {
    if (!found)
        return {};
    return {found->info.value(QStringLiteral("extractor_key")).toString(),
            found->info.value(QStringLiteral("id")).toString()};
}

} // namespace

// The lookup in skipDownloaded() and the record in recordDownload() both use this text, so the two
// must keep building it alike. A negative row counts as row 0.
QString QueueRun::formatText() const {
    const FormatRow &row = item_.kind == DownloadKind::Audio ? AudioRow(qMax(0, item_.row))
                                                             : VideoRow(qMax(0, item_.row));
    return QString::fromUtf8(row.itemText).trimmed();
}

bool QueueRun::skipDownloaded() {
    const HistoryUse &use = settings_.history;
    // With ListedVideos, an item whose entry is negative is downloaded again even when the history
    // has it.
    if (!use.history || use.skip == SkipDownloaded::Never ||
        (use.skip == SkipDownloaded::ListedVideos && item_.entry < 0))
        return false;
    const VideoKey key = KeyOf(found_);
    const std::optional<HistoryEntry> had = use.history->downloaded(
        key.extractor, key.id, WithoutUserInfo(item_.pageUrl), formatText());
    if (!had)
        return false;
    // A history hit may carry no path; the log then names yt-dlp's archive, and the result's path
    // stays empty.
    const QString where = had->path.isEmpty() ? QStringLiteral("(yt-dlp's archive)") : had->path;
    JobResult skipped = JobResult::done(had->path, QStringLiteral("already downloaded: ") + where);
    skipped.skipped = true;
    reporter_.log(skipped.cause);
    // Queued so that finish() runs from the event loop, after the caller has seen true and
    // stopped. With this as context, the call is dropped if the run is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, skipped] { finish(skipped); }, Qt::QueuedConnection);
    return true;
}

void QueueRun::recordDownload(const JobResult &result) {
    if (!settings_.history.history)
        return;
    const VideoKey key = KeyOf(found_);
    HistoryEntry entry;
    entry.page = WithoutUserInfo(item_.pageUrl);
    entry.videoId = key.id;
    entry.extractor = key.extractor;
    entry.title = item_.title;
    entry.format = formatText();
    entry.path = result.path;
    // QFileInfo gives 0 when there is no file at the path.
    entry.size = QFileInfo(result.path).size();
    if (!settings_.history.history->record(entry))
        reporter_.log(QStringLiteral("The download could not be written to the history"));
}
