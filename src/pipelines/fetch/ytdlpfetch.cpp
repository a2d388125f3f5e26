/*
 * Runs a YtdlpDownload as a child and turns its end into this fetch's end: cancelled, failed, or
 * its file renamed to the target. A failure that names HTTP 403 or 410 first has the page read
 * again, once, and begin() then runs a second time with the fresh JSON. freshInfo_ carries that
 * JSON from one run to the next and is empty in the first.
 */
#include "pipelines/fetch/ytdlpfetch.h"

#include "core/errors.h"
#include "core/jobprogress.h"
#include "pipelines/fetch/ytdlpdownload.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// The HTTP status of yt-dlp's error when it names a refusal that a fresh
// address may cure (403, 410); 0 otherwise.
int RefusalStatus(const QString &error) {
    // "HTTP Error 403: Forbidden" gives 403, while a 404 or a text without a status gives 0 and so
    // no second reading of the page.
    for (const int status : {403, 410})
        if (error.contains(QStringLiteral("HTTP Error %1").arg(status)))
            return status;
    return 0;
}

} // namespace

void YtdlpFetch::begin() {
    const YtdlpPick &pick = *task_.pick;
    Reporter &reporter = progress_.reporter();
    reporter.setPhase(JobPhase::Downloading);
    progress_.setSuffix(QStringLiteral("% Downloading file..."));
    // A target "tin3.mp4" gives the stem "tin3y", so yt-dlp's file arrives in the target's own
    // folder as "tin3y" plus its extension.
    const QFileInfo in(task_.target);
    auto *download = new YtdlpDownload(this);
    connect(&token_, &CancelToken::cancelled, download, &YtdlpDownload::cancel);
    connect(download, &YtdlpDownload::logLine, this,
            [&reporter](const QString &line) { reporter.log(line); });
    connect(download, &YtdlpDownload::progress, this, &YtdlpFetch::showProgress);
    connect(
        download, &YtdlpDownload::finished, this,
        [this, download, formats = pick.quality.formatSpec()](const YtdlpDownloadResult &end) {
            download->deleteLater();
            switch (end.status) {
            case JobResult::Status::Cancelled:
                // The lambda's parameter end hides the method of that name, hence this->.
                this->end(JobResult::cancelled());
                return;
            case JobResult::Status::Failed: {
                // The extractedAgain() test keeps this from looping: a second 403 after a fresh
                // reading ends as a plain failure below.
                if (const int status = RefusalStatus(end.cause); status != 0 && !extractedAgain()) {
                    extractAgainForYtdlp(status);
                    return;
                }
                const QString cause = QStringLiteral("yt-dlp could not download format ") +
                                      QString::fromUtf8(formats) + QStringLiteral(": ") + end.cause;
                fail(SystemCauseIn(cause, CauseKind::Tool), cause);
                return;
            }
            case JobResult::Status::Done:
                break;
            }
            // QFile::rename refuses to replace an existing file, so a target left by an earlier
            // attempt has to go first.
            QFile::remove(task_.target);
            if (!QFile::rename(end.path, task_.target)) {
                // Nothing else would remove the delivered file now, since its download's work
                // folder is already gone and this file lies outside it.
                QFile::remove(end.path);
                fail(CauseKind::Internal,
                     QStringLiteral("cannot move yt-dlp's download to ") + task_.target);
                return;
            }
            if (task_.keepPartials)
                recordComplete(task_.target);
            succeed();
        });
    // The stem differs from every temporary name of the job ("tinN.EXT"),
    // and from one attempt to the next it stays: yt-dlp continues its own
    // part files.
    download->start({freshInfo_.isEmpty() ? pick.infoJson : freshInfo_, pick.quality.video.formatId,
                     pick.quality.audio ? pick.quality.audio->formatId : QByteArray(),
                     pick.quality.container, in.absolutePath(),
                     in.completeBaseName() + QStringLiteral("y"), task_.ytdlp, task_.section});
}

void YtdlpFetch::extractAgainForYtdlp(int status) {
    readPageAgain(QString::fromUtf8(task_.pick->quality.formatSpec()), status,
                  [this](const QJsonObject &video) {
                      const YtdlpQuality &quality = task_.pick->quality;
                      // A single format has no sound, so its own id is looked up twice, which does
                      // no harm. For a pair, one missing id is enough to return false, before
                      // freshInfo_ changes or a download starts.
                      for (const QByteArray &id :
                           {quality.video.formatId,
                            quality.audio ? quality.audio->formatId : quality.video.formatId})
                          if (!hasFresh(id))
                              return false;
                      // Set before begin(), which prefers it to the pick's infoJson when it is not
                      // empty. The format ids still come from the pick, which is why they had to
                      // be found in the fresh answer.
                      freshInfo_ = QJsonDocument(video).toJson(QJsonDocument::Compact);
                      begin();
                      return true;
                  });
}
