/*
 * Fetches the picture into the target's name plus ".video", then the sound into ".audio", then has
 * ffmpeg join the two into the target. Each stage starts the next through a callback, so the two
 * sides do not run at once. If an HLS side hands over, a yt-dlp fetch of the whole pair takes the
 * place of whatever stages were left, the merge included.
 */
#include "pipelines/fetch/pairfetch.h"

#include "core/jobprogress.h"
#include "pageanalysis/ytdlpformats.h"
#include "pipelines/fetch/ffmpegcall.h"
#include "pipelines/fetch/hlsfetch.h"
#include "pipelines/fetch/ytdlpfetch.h"
#include "pipelines/fetch/ytdlpmerge.h"
#include "pipelines/partrecord.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

void PairFetch::begin() {
    const YtdlpQuality &quality = task_.pick->quality;
    const QString video = task_.target + QStringLiteral(".video");
    const QString audio = task_.target + QStringLiteral(".audio");
    if (!task_.keepPartials) {
        temporaries_.add(video);
        temporaries_.add(audio);
    }
    // An HLS side runs the bar alone, by its pieces.
    const bool plain = ForOwnTransfer(quality.video) && ForOwnTransfer(*quality.audio);
    // With a sound of 20 MB, those 20 MB count as still to come while the picture runs. Once it is
    // done, its size on disk becomes the part before and nothing is left after. An unknown size,
    // negative or 0, turns the shared bar off.
    setSpan({plain && quality.audio->size > 0, 0, std::max<qint64>(quality.audio->size, 0), 0});
    fetchSide(quality.video, video, [this, video, audio] {
        const YtdlpStream &sound = current(*task_.pick->quality.audio);
        span().before = QFileInfo(video).size();
        span().after = 0;
        fetchSide(sound, audio, [this, video, audio] { merge(video, audio); });
    });
}

void PairFetch::fetchSide(const YtdlpStream &stream, const QString &path, Next next) {
    if (ForOwnTransfer(stream))
        transfer(QString::fromUtf8(stream.url), path, &stream, std::move(next));
    else
        fetchHls(stream, path, std::move(next));
}

void PairFetch::fetchHls(const YtdlpStream &stream, const QString &path, Next next) {
    // Remuxed and recorded complete by an earlier attempt: only the merge is left.
    if (task_.keepPartials && CompleteOnDisk(path)) {
        step(next);
        return;
    }
    // A copy, because merge() and handOver() still need the pair's own target in task_.
    FetchTask side = task_;
    side.target = path;
    side.pick->quality = MakeYtdlpQuality(stream, std::nullopt, stream.ext);
    auto *hls = new HlsFetch(progress_, token_, temporaries_, std::move(side), this);
    hls->setHandOver([this, hls](const QString &why) {
        hls->deleteLater();
        handOver(why);
    });
    connect(hls, &FetchStrategy::finished, this,
            [this, hls, next = std::move(next)](const JobResult &result) {
                hls->deleteLater();
                if (result.status != JobResult::Status::Done) {
                    end(result);
                    return;
                }
                // A cancel may arrive between the side's end and this call, and must not start the
                // sound or the merge.
                if (!stopIfCancelled())
                    step(next);
            });
    hls->start();
}

void PairFetch::handOver(const QString &why) {
    progress_.reporter().transferLog(QStringLiteral("yt-dlp fetches the pair of HLS playlists: ") +
                                     why);
    // Given task_ with both format ids, so a picture already fetched here is not reused.
    auto *ytdlp = new YtdlpFetch(progress_, token_, temporaries_, task_, this);
    connect(ytdlp, &FetchStrategy::finished, this, [this, ytdlp](const JobResult &result) {
        ytdlp->deleteLater();
        end(result);
    });
    ytdlp->start();
}

void PairFetch::merge(const QString &video, const QString &audio) {
    RunFfmpeg(this, token_, task_.ffmpeg, MergeArguments(video, audio, task_.target),
              QStringLiteral("ffmpeg could not merge the picture and the sound"),
              [this, video, audio](const FfmpegEnd &ended) {
                  // Recorded before the parts go: ending between the two steps then leaves a
                  // finished target, not a target without a record and no parts.
                  if (ended.ok && task_.keepPartials)
                      recordComplete(task_.target);
                  // Only a failed merge with keepPartials leaves the parts and their records, for
                  // a later attempt to merge.
                  if (ended.ok || !task_.keepPartials) {
                      for (const QString &part : {video, audio}) {
                          QFile::remove(part);
                          QFile::remove(RecordPath(part));
                      }
                  }
                  if (stopIfCancelled())
                      return;
                  if (ended.ok)
                      succeed();
                  else
                      fail(ended.kind, ended.cause);
              });
}
