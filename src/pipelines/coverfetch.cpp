/*
 * Works through a list of picture addresses one at a time until one of them yields a scaled JPEG.
 * fetchNext() starts a transfer, fetched() checks the first bytes and starts ffmpeg, and scaled()
 * judges what ffmpeg wrote. A candidate that fails at one of these stages is logged and control
 * returns to fetchNext(); an empty list, the time limit, a cancel or an ffmpeg that cannot start
 * ends the whole fetch through leaveOut(). Reported results pass through end(), where done_ lets
 * only the first one out.
 */
#include "pipelines/coverfetch.h"

#include "core/childprocess.h"
#include "core/reporter.h"
#include "media/ffmpegcommand.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/transferjob.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <utility>

namespace {

constexpr int kMaxCandidates = 3;

bool isWebAddress(const QString &text) {
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // A valid URL can still lack a host, as "https:picture.jpg" does.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// ffmpeg's demuxer for the picture's first bytes: only still-picture formats
// are read, so that a "picture" that is in truth a playlist or some other
// container never leads ffmpeg elsewhere. Empty for anything else.
QString pictureDemuxer(const QByteArray &head) {
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg_pipe");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png_pipe");
    // RIFF also opens WAV and AVI files, so the form name at bytes 8 to 11 decides; a shorter head
    // does not match.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("webp_pipe");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return {};
}

TransferOptions coverTransfer() {
    TransferOptions options;
    options.connections = 1;
    options.stallTimeoutMs = 10000;
    options.failuresInARow = 2;
    options.noProgressLimitMs = CoverFetch::kCoverTimeLimitMs;
    options.parallelFrom = CoverFetch::kCoverBytes * 2; // never split
    options.spareBytes = 1LL << 20;
    return options;
}

} // namespace

// Broken JSON or a missing key only yields empty strings, which isWebAddress() drops. With
// "thumbnail" A and "thumbnails" D, C, B, A, found is A, A, B, C, D and the result A, B, C.
QStringList ThumbnailCandidates(const QByteArray &infoJson) {
    const QJsonObject info = QJsonDocument::fromJson(infoJson).object();
    QStringList found{info.value(QLatin1String("thumbnail")).toString()};
    const QJsonArray list = info.value(QLatin1String("thumbnails")).toArray();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        found << list.at(i).toObject().value(QLatin1String("url")).toString();
    QStringList candidates;
    for (const QString &url : std::as_const(found))
        if (candidates.size() < kMaxCandidates && isWebAddress(url) && !candidates.contains(url))
            candidates << url;
    return candidates;
}

CoverFetch::CoverFetch(Reporter &reporter, JobTemporaries &temporaries, QString ffmpeg,
                       QObject *parent)
    : QObject(parent), reporter_(reporter), temporaries_(temporaries), ffmpeg_(std::move(ffmpeg)) {
    limit_.setSingleShot(true);
    limit_.setInterval(kCoverTimeLimitMs);
    connect(&limit_, &QTimer::timeout, this, [this] {
        leaveOut(QStringLiteral("not fetched within ") + QString::number(kCoverTimeLimitMs / 1000) +
                 QStringLiteral(" s"));
    });
}

CoverFetch::~CoverFetch() {
    abandon();
}

// Connect to finished() before this call: with no candidates it is emitted from inside it.
void CoverFetch::start(const QStringList &candidates, const QString &folder) {
    candidates_ = candidates;
    folder_ = folder;
    cover_ = temporaries_.make(folder, QStringLiteral("aoucover"), QStringLiteral(".jpg"));
    // Armed once and not restarted by fetchNext(), so the candidates share the 20 s.
    limit_.start();
    fetchNext();
}

void CoverFetch::fetchNext() {
    if (candidates_.isEmpty()) {
        leaveOut(QStringLiteral("no picture of the page could be had"));
        return;
    }
    url_ = candidates_.takeFirst();
    tooLarge_ = false;
    // A file of its own for each: no candidate resumes what another left.
    thumb_ = temporaries_.make(folder_, QStringLiteral("aouthumb"), {});
    transfer_ = new TransferJob(url_, thumb_, coverTransfer(), this);
    connect(transfer_, &TransferJob::progress, this, [this](qint64 received, qint64 total) {
        if (received > kCoverBytes || total > kCoverBytes) {
            // Set before cancel(), because the finished handler reads it to log the size instead
            // of the transfer's own cause.
            tooLarge_ = true;
            transfer_->cancel();
        }
    });
    connect(transfer_, &TransferJob::finished, this, [this](const JobResult &result) {
        // The transfer is still emitting this signal, so it is deleted later; the pointer is
        // cleared first because fetchNext() stores a new one.
        transfer_->deleteLater();
        transfer_ = nullptr;
        if (result.status == JobResult::Status::Done) {
            fetched();
            return;
        }
        reporter_.log(QStringLiteral("Cover art: ") + url_ + QStringLiteral(" not fetched: ") +
                      (tooLarge_ ? QStringLiteral("larger than ") +
                                       QString::number(kCoverBytes >> 20) + QStringLiteral(" MiB")
                                 : result.cause));
        fetchNext();
    });
    transfer_->start();
}

void CoverFetch::fetched() {
    QFile thumb(thumb_);
    // Sixteen bytes cover the longest check, WebP's twelve. A file that cannot be opened gives an
    // empty demuxer too and is passed over like an unknown format.
    const QString demuxer =
        thumb.open(QIODevice::ReadOnly) ? pictureDemuxer(thumb.read(16)) : QString();
    if (demuxer.isEmpty()) {
        reporter_.log(QStringLiteral("Cover art: ") + url_ +
                      QStringLiteral(" is not a JPEG, PNG, WebP or GIF picture"));
        fetchNext();
        return;
    }
    const QString side = QString::number(kCoverSide);
    StopChild(std::move(scale_));
    scale_ = std::make_unique<QProcess>();
    connect(scale_.get(), &QProcess::finished, this, &CoverFetch::scaled);
    // QProcess sends no finished() after a failed start, so scaled() would never run. A crash does
    // send it and is judged there.
    connect(scale_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            leaveOut(QStringLiteral("ffmpeg cannot be started: ") + scale_->errorString());
    });
    DieWithUs(*scale_);
    scale_->setProcessChannelMode(QProcess::MergedChannels);
    scale_->setStandardInputFile(QProcess::nullDevice());
    // The box is at most 1200 each way and never above the picture's own size: 1920x1080 becomes
    // 1200x675, while 800x600 stays. The quotes keep the commas of min() from splitting the
    // filter, and one frame is taken from an animation.
    scale_->start(ffmpeg_, {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                            QStringLiteral("-f"), demuxer, QStringLiteral("-i"), thumb_,
                            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                            QStringLiteral("scale=w='min(%1,iw)':h='min(%1,ih)':"
                                           "force_original_aspect_ratio=decrease")
                                .arg(side),
                            QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-update"),
                            QStringLiteral("1"), cover_});
}

void CoverFetch::scaled() {
    if (done_)
        return;
    // The exit code alone does not prove that a picture was written, so the file must also have
    // content.
    const bool good = scale_->exitStatus() == QProcess::NormalExit && scale_->exitCode() == 0 &&
                      QFileInfo::exists(cover_) && QFileInfo(cover_).size() > 0;
    const QString said = QString::fromUtf8(scale_->readAll()).trimmed();
    if (!good) {
        reporter_.log(QStringLiteral("Cover art: ") + url_ +
                      QStringLiteral(" cannot be read as a picture") +
                      (said.isEmpty() ? QString() : QStringLiteral(": ") + said.section('\n', -1)));
        fetchNext();
        return;
    }
    reporter_.log(QStringLiteral("Cover art: ") + url_);
    end(cover_);
}

void CoverFetch::abandon() {
    // Set before stop(), so that a scaled() or leaveOut() reached while stopping returns without a
    // word.
    done_ = true;
    stop();
}

void CoverFetch::cancel() {
    leaveOut(QStringLiteral("cancelled"));
}

void CoverFetch::leaveOut(const QString &why) {
    if (done_)
        return;
    reporter_.log(QStringLiteral("Cover art left out: ") + why);
    end({});
}

void CoverFetch::end(const QString &jpeg) {
    if (done_)
        return;
    done_ = true;
    stop();
    if (jpeg.isEmpty())
        cover_.clear();
    // Emitted last, once the timer, transfer and ffmpeg have been stopped.
    emit finished(jpeg);
}

void CoverFetch::stop() {
    limit_.stop();
    delete std::exchange(transfer_, nullptr);
    StopChild(std::move(scale_));
}
