/*
 * Runs a transfer with the checks around it, has yt-dlp read the page a second time when a
 * stream's address is refused, and picks the strategy that fits a task. Control moves by
 * continuations: start() enters begin() through step(), and each asynchronous part ends in a
 * lambda that either runs the next part inside step() or ends the fetch. fresh_ holds the formats
 * of the second reading, extractedAgain_ keeps that reading to one, and ended_ lets only the first
 * end() emit finished().
 */
#include "pipelines/fetch/fetchstrategy.h"

#include "core/errors.h"
#include "core/jobfailure.h"
#include "core/jobprogress.h"
#include "media/mediaprobe.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpformats.h"
#include "pipelines/fetch/hlsfetch.h"
#include "pipelines/fetch/pairfetch.h"
#include "pipelines/fetch/transferfetch.h"
#include "pipelines/fetch/ytdlpfetch.h"
#include "pipelines/partrecord.h"
#include "pipelines/transferjob.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <exception>
#include <utility>

FetchStrategy::FetchStrategy(JobProgress &progress, CancelToken &token, JobTemporaries &temporaries,
                             FetchTask task, QObject *parent)
    : QObject(parent), progress_(progress), token_(token), temporaries_(temporaries),
      task_(std::move(task)) {}

// A failure inside begin() reaches finished() before start() returns, so the receiver has to be
// connected first.
void FetchStrategy::start() {
    step([this] { begin(); });
}

// next runs only after a transfer that is Done and, where needed, probed. Without a stream no
// headers are added, and a 403 fails at once because there is no format to look up again.
void FetchStrategy::transfer(const QString &url, const QString &target, const YtdlpStream *stream,
                             Next next) {
    Reporter &reporter = progress_.reporter();
    reporter.setPhase(JobPhase::Downloading);
    progress_.setSuffix(QStringLiteral("% Downloading file..."));
    // task_ is const and serves later transfers too, so the settings of this one go into a copy.
    TransferOptions options = task_.transfer;
    options.leavePartial = task_.keepPartials;
    if (stream) {
        // The stream is copied into the function, which may be asked for headers as long as the
        // transfer runs.
        options.headersFor = [headerSource = *stream](const QUrl &address) {
            return HeadersFor(headerSource, address);
        };
        options.requestBytes = stream->chunkSize;
    }
    auto *job = new TransferJob(url, target, options, this);
    // Cancelling only tells the job; its Cancelled result then comes back through finished below
    // and ends the fetch there.
    connect(&token_, &CancelToken::cancelled, job, &TransferJob::cancel);
    connect(job, &TransferJob::progress, this, &FetchStrategy::transferProgress);
    connect(job, &TransferJob::retrying, this,
            [&reporter](const QString &line) { reporter.transferLog(line); });
    // stream is held here as a bare pointer and read again on a refusal, so what it points to must
    // live until the transfer has ended.
    connect(job, &TransferJob::finished, this,
            [this, job, url, target, stream, next = std::move(next)](const JobResult &result) {
                job->deleteLater();
                switch (result.status) {
                case JobResult::Status::Cancelled:
                    end(result);
                    return;
                case JobResult::Status::Failed:
                    // The first 403 or 410 leads to a new reading of the page; the same status
                    // from the fresh address finds extractedAgain_ set and fails the fetch.
                    if (const int status = job->refusedStatus();
                        stream && !extractedAgain_ && (status == 403 || status == 410)) {
                        extractAgain(*stream, status, target, next);
                        return;
                    }
                    fail(result.kind, QStringLiteral("transfer of ") + url +
                                          QStringLiteral(" failed: ") + result.cause);
                    return;
                case JobResult::Status::Done:
                    break;
                }
                // The token can fire after the job has finished, and a cancelled fetch must not go
                // on to its next part.
                if (stopIfCancelled())
                    return;
                if (job->lengthDeclared())
                    step(next);
                else
                    step([&] { checkMedia(url, target, next); });
            });
    job->start();
}

void FetchStrategy::checkMedia(const QString &url, const QString &target, const Next &next) {
    // A body of undeclared length can end early unnoticed (a broken chunk
    // size reads as its end): it is kept only when ffmpeg reads it as media.
    auto *probe = new MediaProbe(progress_.reporter(), this);
    probe->setProgram(task_.ffmpeg);
    connect(&token_, &CancelToken::cancelled, probe, &MediaProbe::cancel);
    connect(probe, &MediaProbe::finished, this,
            [this, probe, url, next](bool, const QByteArray &report) {
                probe->deleteLater();
                // Only the token cancels the probe.
                if (stopIfCancelled())
                    return;
                // The signal's own bool is left unused: what decides is the input line parsed from
                // ffmpeg's report, where "error" fails the fetch and anything else lets next run.
                if (ReadMediaReport(progress_.reporter(), report).inputLine ==
                    QLatin1String("error"))
                    fail(CauseKind::Server,
                         QStringLiteral("the server did not declare the length of ") + url +
                             QStringLiteral(", and what arrived is not media ffmpeg can read"));
                else
                    step(next);
            });
    probe->start(target);
}

// The reporter gets the raw byte counts even when total is unknown; only the bar needs a total.
void FetchStrategy::transferProgress(qint64 received, qint64 total) {
    progress_.reporter().transferProgress(received, total);
    // Nothing without a declared length.
    if (total <= 0)
        return;
    if (!span_.on) {
        showProgress(int((100 * received) / total));
        return;
    }
    // With parts of 900 and 100 bytes, 450 received of the first give 100 * 450 / 1000 = 45; 50
    // received of the second, with before at 900, give 95.
    const qint64 whole = span_.before + total + span_.after;
    const int percent = int((100 * (span_.before + received)) / whole);
    // A part that turns out larger than expected would lower the percentage: after 45, a computed
    // 40 still shows 45. std::clamp needs reached to be no more than 100.
    span_.reached = std::clamp(percent, span_.reached, 100);
    showProgress(span_.reached);
}

void FetchStrategy::showProgress(int percent) {
    progress_.show(percent);
}

// The result refers to the argument itself or to an entry of fresh_, so a temporary must not be
// passed in.
const YtdlpStream &FetchStrategy::current(const YtdlpStream &stream) const {
    const auto fresh = fresh_.find(stream.formatId);
    return fresh == fresh_.end() ? stream : fresh->second;
}

// A record that cannot be written is only logged: this download is complete all the same, and just
// a later attempt would lose by it.
void FetchStrategy::recordComplete(const QString &path) {
    QString error;
    if (!RecordComplete(path, &error))
        progress_.reporter().log(
            QStringLiteral("The download cannot be kept for a later attempt: ") + error);
}

// The format id, target and next are copied into the callback, since the reading ends long after
// this call has returned.
void FetchStrategy::extractAgain(const YtdlpStream &refused, int status, const QString &target,
                                 Next next) {
    readPageAgain(QString::fromUtf8(refused.formatId), status,
                  [this, id = refused.formatId, target, next](const QJsonObject &) {
                      const auto fresh = fresh_.find(id);
                      // False covers two cases: the id is gone from the page, or the format is now
                      // offered in a way our own transfer does not take.
                      if (fresh == fresh_.end() || !ForOwnTransfer(fresh->second))
                          return false;
                      // The pointer into fresh_ stays valid during the transfer, because a
                      // std::map does not move its entries and none is erased.
                      transfer(QString::fromUtf8(fresh->second.url), target, &fresh->second, next);
                      return true;
                  });
}

void FetchStrategy::readPageAgain(const QString &formats, int status,
                                  std::function<bool(const QJsonObject &video)> resume) {
    // Set before anything can fail, so that a reading that comes to nothing counts as well and a
    // refusal cannot start a loop.
    extractedAgain_ = true;
    // The pick must be present, as it is not tested here. Text that is not a JSON object gives an
    // empty one, which ends below as an answer without a page.
    const QJsonObject info = QJsonDocument::fromJson(task_.pick->infoJson).object();
    QString page = info.value(QStringLiteral("webpage_url")).toString();
    if (page.isEmpty())
        page = info.value(QStringLiteral("original_url")).toString();
    // A sentence part shared by the log line and the causes below, such as "the address of format
    // 137 answered 403".
    const QString refusal = QStringLiteral("the address of format ") + formats +
                            QStringLiteral(" answered ") + QString::number(status);
    if (page.isEmpty()) {
        fail(CauseKind::Server,
             refusal + QStringLiteral(", and yt-dlp's answer names no page to read again"));
        return;
    }
    Reporter &reporter = progress_.reporter();
    reporter.log(QStringLiteral("The ") + refusal +
                 QStringLiteral(" (stream addresses expire): yt-dlp reads the page again"));
    auto *extract = new YtdlpExtract(this);
    extract->setUserOptions(task_.ytdlp);
    connect(&token_, &CancelToken::cancelled, extract, &YtdlpExtract::cancel);
    connect(extract, &YtdlpExtract::logLine, this,
            [&reporter](const QString &line) { reporter.log(line); });
    connect(extract, &YtdlpExtract::finished, this,
            [this, extract, refusal, id = info.value(QStringLiteral("id")),
             resume = std::move(resume)](const YtdlpExtractResult &result) {
                extract->deleteLater();
                // Only the token cancels the extraction.
                if (stopIfCancelled())
                    return;
                if (result.status != JobResult::Status::Done) {
                    const QString cause =
                        refusal + QStringLiteral(", and yt-dlp could not read the page again: ") +
                        result.cause;
                    // Tool is the kind when the text holds no system cause that SystemCauseIn
                    // recognises.
                    fail(SystemCauseIn(cause, CauseKind::Tool), cause);
                    return;
                }
                // A page of several videos answers with all of them: ours by its id.
                QJsonObject video = result.info;
                // When no complete entry carries our id, the answer itself stays the video.
                for (const YtdlpEntry &entry : ReadYtdlpEntries(result.info))
                    if (entry.complete && entry.info.value(QStringLiteral("id")) == id)
                        video = entry.info;
                // Filled before resume runs, because resume looks its format up there by id.
                // Formats that give no stream are skipped, and of two with the same id the later
                // one stands.
                for (const QJsonValue &format : YtdlpFormats(video))
                    if (const std::optional<YtdlpStream> stream =
                            ReadYtdlpStream(format.toObject()))
                        fresh_[stream->formatId] = *stream;
                // A resume that returns true has already started the next part, so nothing more is
                // done here.
                step([&] {
                    if (!resume(video))
                        fail(CauseKind::NoVideo,
                             refusal + QStringLiteral(", and the page no longer offers it"));
                });
            });
    extract->start(page);
}

// Continuations run from Qt's event loop, where nobody would catch an exception; here it becomes a
// Failed result.
void FetchStrategy::step(const Next &body) {
    if (const std::optional<JobResult> failure = FailureOf(body))
        fail(failure->kind, failure->cause);
}

// On true the fetch has ended and the caller must return at once. Asking again does no more, since
// end() ignores a second call.
bool FetchStrategy::stopIfCancelled() {
    if (!token_.isCancelled())
        return false;
    end(JobResult::cancelled());
    return true;
}

// The token is asked one last time, so a cancel that arrives before the result is given wins over
// Done.
void FetchStrategy::succeed() {
    if (!stopIfCancelled())
        end(JobResult::done(task_.target));
}

void FetchStrategy::fail(CauseKind kind, const QString &cause) {
    end(JobResult::failed(kind, cause));
}

// The flag is set before the signal goes out, so a receiver that calls back into this object
// already finds the fetch ended.
void FetchStrategy::end(const JobResult &result) {
    if (std::exchange(ended_, true))
        return;
    emit finished(result);
}

bool YtdlpFetchesItself(const YtdlpPick &pick) {
    const YtdlpQuality &quality = pick.quality;
    if (!quality.audio)
        return !ForOwnTransfer(quality.video) && !ForHlsFetch(quality.video);
    return !(ForOwnTransfer(quality.video) && ForOwnTransfer(*quality.audio));
}

FetchStrategy *MakeFetch(JobProgress &progress, CancelToken &token, JobTemporaries &temporaries,
                         FetchTask task, QObject *parent) {
    if (!task.pick)
        return new TransferFetch(progress, token, temporaries, std::move(task), parent);
    // quality refers into task, so it may be read only before the std::move of the chosen return.
    const YtdlpQuality &quality = task.pick->quality;
    if (!quality.audio && ForOwnTransfer(quality.video))
        return new TransferFetch(progress, token, temporaries, std::move(task), parent);
    // Each side of a pair through our own transfer or our own HLS fetch.
    const auto ours = [](const YtdlpStream &s) { return ForOwnTransfer(s) || ForHlsFetch(s); };
    // An https picture with an HLS sound makes a PairFetch; if either side fits neither way, the
    // whole pick falls through to YtdlpFetch.
    if (quality.audio && ours(quality.video) && ours(*quality.audio))
        return new PairFetch(progress, token, temporaries, std::move(task), parent);
    if (!quality.audio && ForHlsFetch(quality.video))
        return new HlsFetch(progress, token, temporaries, std::move(task), parent);
    return new YtdlpFetch(progress, token, temporaries, std::move(task), parent);
}
