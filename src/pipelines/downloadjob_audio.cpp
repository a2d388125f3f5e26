// The audio result's own parts: the container of the kept sound, and the
// tag step's cover (the page's picture, fetched and scaled while the sound
// converts, embedded before the result takes its final name).
#include "pipelines/downloadjob.h"

#include "core/fileutil.h"
#include "media/audiotagwriter.h"
#include "media/coverart.h"
#include "media/ffmpegrunner.h"
#include "pipelines/audioplan.h"
#include "pipelines/coverfetch.h"
#include "pipelines/formattable.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

void DownloadJob::keepSoundAsIs(const QString &audioLine) {
    const AudioOptions &options = request_.audio;
    if (request_.normalize && options.mode == AudioOptions::Mode::Loudness)
        reporter_.log(QStringLiteral("Normalize mode ") + NormalizeModeText(options) +
                      QStringLiteral(" leaves the Original audio row as it is: its sound is kept "
                                     "as downloaded"));
    const QString ext = KeptAudioExtension(audioLine);
    converted_ = temporaries_.make(PrivateTempFolder(), QStringLiteral("aou"), ext);
    // The row has no extension of its own: the name gets the container's.
    final_ += ext;
}

void DownloadJob::startCover() {
    // A stream-map page names no picture; only yt-dlp's JSON does.
    if (request_.kind != DownloadRequest::Kind::Audio || !request_.audio.tags || !request_.pick)
        return;
    // The kept sound's container is known only once the probe has run.
    if (request_.row != kOriginalAudioRow &&
        !CarriesTags(QLatin1Char('.') + QFileInfo(final_).suffix()))
        return;
    const QStringList candidates = ThumbnailCandidates(request_.pick->infoJson);
    if (candidates.isEmpty())
        return;
    cover_ = new CoverFetch(reporter_, temporaries_, runner_.program(), this);
    connect(&token_, &CancelToken::cancelled, cover_, &CoverFetch::cancel);
    try {
        cover_->start(candidates, PrivateTempFolder());
    } catch (const std::exception &error) {
        // The sound goes on without a cover.
        reporter_.log(QStringLiteral("Cover art left out: ") + QString::fromUtf8(error.what()));
        delete std::exchange(cover_, nullptr);
    }
}

void DownloadJob::embedCover(const QString &result) {
    // Cancel now leaves out only the cover: the sound is complete.
    const QString jpeg = cover_->cover();
    if (!jpeg.isEmpty() && CarriesTags(QLatin1Char('.') + QFileInfo(final_).suffix())) {
        reporter_.setPhase(JobPhase::Tagging);
        const QString error = EmbedCover(result, jpeg);
        reporter_.log(error.isEmpty() ? QStringLiteral("Cover art embedded")
                                      : QStringLiteral("Cover art not embedded: ") + error);
    }
    place(result);
}
