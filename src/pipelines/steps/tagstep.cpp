/*
 * Writes tags and a cover picture into a finished sound file in place, so the path handed on is
 * the path that came in. getReady() may start a cover fetch ahead of time; start() then goes to
 * embed() at once or when that fetch ends. Failures to fetch, tag or embed are logged, and the
 * step still ends as done.
 */
#include "pipelines/steps/tagstep.h"

#include "core/canceltoken.h"
#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/audiotagwriter.h"
#include "media/coverart.h"
#include "pipelines/coverfetch.h"

#include <QFileInfo>

#include <exception>
#include <utility>

TagStep::TagStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                 QString ffmpeg, AudioTags tags, QStringList candidates, QObject *parent)
    : JobStep(parent), reporter_(reporter), token_(token), temporaries_(temporaries),
      ffmpeg_(std::move(ffmpeg)), tags_(std::move(tags)), candidates_(std::move(candidates)) {}

void TagStep::getReady() {
    if (candidates_.isEmpty())
        return;
    cover_ = new CoverFetch(reporter_, temporaries_, ffmpeg_, this);
    connect(&token_, &CancelToken::cancelled, cover_, &CoverFetch::cancel);
    try {
        cover_->start(candidates_, PrivateTempFolder());
    } catch (const std::exception &error) {
        // The sound goes on without a cover.
        reporter_.log(QStringLiteral("Cover art left out: ") + QString::fromUtf8(error.what()));
        // With the pointer null again, start() embeds at once instead of waiting for a fetch that
        // never began.
        delete std::exchange(cover_, nullptr);
    }
}

void TagStep::stop() {
    if (cover_)
        cover_->abandon();
}

QString TagStep::cover() const {
    return cover_ && cover_->done() ? cover_->cover() : QString();
}

void TagStep::start(const StepInput &input) {
    // A fetch already done is not waited for. The lambda copies input, since the caller's
    // reference may be gone when finished() comes.
    if (!cover_ || cover_->done())
        embed(input);
    else
        connect(cover_, &CoverFetch::finished, this, [this, input] { embed(input); });
}

void TagStep::embed(const StepInput &input) {
    // The final name decides, not input.path: "song.mp3" gives the suffix "mp3", asked as ".mp3".
    if (!CarriesTags(QLatin1Char('.') + QFileInfo(input.finalName).suffix())) {
        end(JobResult::done(input.path), input.finalName);
        return;
    }
    reporter_.setPhase(JobPhase::Tagging);
    // A good sound without its title is still delivered; the log says why.
    if (const QString error = WriteAudioTags(input.path, tags_); !error.isEmpty())
        reporter_.log(QStringLiteral("Tags not written: ") + error);
    if (const QString jpeg = cover_ ? cover_->cover() : QString(); !jpeg.isEmpty()) {
        const QString error = EmbedCover(input.path, jpeg);
        reporter_.log(error.isEmpty() ? QStringLiteral("Cover art embedded")
                                      : QStringLiteral("Cover art not embedded: ") + error);
    }
    end(JobResult::done(input.path), input.finalName);
}
