/*
 * Downloads a whole HLS stream and has ffmpeg copy it into the target's container. Control runs
 * from begin() through readPlaylist(), fetchKeys() and download() to remux(), each step started by
 * the answer to the one before, with an HlsWork gathering what the segments need. Playlists we do
 * not fetch ourselves leave this path through handOver(). Playlist and key requests go through
 * get(), which shares one lane and the count failures_; a 403 or 410 leads through refused() to a
 * second reading of the page and back to begin().
 */
#include "pipelines/fetch/hlsfetch.h"

#include "core/jobprogress.h"
#include "core/origin.h"
#include "core/userinfo.h"
#include "pipelines/fetch/ffmpegcall.h"
#include "pipelines/fetch/hlslane.h"
#include "pipelines/fetch/ytdlpfetch.h"
#include "pipelines/partrecord.h"
#include "pipelines/retrypolicy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// 16 << 20 is 16777216 bytes, the limit given with a playlist request.
constexpr qint64 kLargestPlaylist = 16LL << 20;
// The limit below is well above this length, so that an answer of 300 bytes, say, shows its real
// size and fails the test in fetchKeys().
constexpr qint64 kKeyBytes = 16;
constexpr qint64 kLargestKey = 4096; // what is read of an answer that is no key

// ffmpeg's muxer for the target's container; Matroska holds whatever else comes.
QString Muxer(const QString &target) {
    // Lower case first, so that "clip.MP4" counts as mp4. The suffix is what follows the last dot;
    // a name without one ends at Matroska.
    const QString ext = QFileInfo(target).suffix().toLower();
    if (ext == QLatin1String("mp4") || ext == QLatin1String("m4a") || ext == QLatin1String("m4v"))
        return QStringLiteral("mp4");
    // These suffixes are also the names of ffmpeg's muxers, so they are returned as they are.
    if (ext == QLatin1String("webm") || ext == QLatin1String("flv") ||
        ext == QLatin1String("mov") || ext == QLatin1String("3gp"))
        return ext;
    if (ext == QLatin1String("ts"))
        return QStringLiteral("mpegts");
    return QStringLiteral("matroska");
}

// Header names are compared in lower case because HTTP does not distinguish case in them.
bool IsCredential(const QByteArray &name) {
    const QByteArray lower = name.toLower();
    return lower == "cookie" || lower == "authorization" || lower == "proxy-authorization";
}
} // namespace

// Both of yt-dlp's names for HLS are accepted; they differ only in which downloader yt-dlp itself
// would use.
bool ForHlsFetch(const YtdlpStream &stream) {
    return (stream.protocol == "m3u8_native" || stream.protocol == "m3u8") &&
           IsWebAddress(QUrl(QString::fromUtf8(stream.url)));
}

int HlsLanes(const TransferOptions &options) {
    // Half as many again, rounded down and held between 1 and 8: 1 gives 1, 3 gives 4, 4 gives 6,
    // and 6 would give 9 but stays at 8.
    return std::clamp(options.connections * 3 / 2, 1, 8);
}

void HlsFetch::begin() {
    Reporter &reporter = progress_.reporter();
    reporter.setPhase(JobPhase::Downloading);
    progress_.setSuffix(QStringLiteral("% Downloading file..."));
    // begin() runs again after the page was read a second time. Lane and cancel connection are
    // made once, or one cancel would be handled twice.
    if (!lane_) {
        lane_ = new HlsLane(task_.transfer.stallTimeoutMs, task_.transfer.maxRetryAfterMs, this);
        // While a playlist or key is on its way (or waits for its retry) the
        // end is ours to give; later the segments, the remux or yt-dlp give it.
        connect(&token_, &CancelToken::cancelled, this, [this] {
            if (!waiting_)
                return;
            lane_->stop();
            stopIfCancelled();
        });
    }
    const QUrl url(QString::fromUtf8(stream().url));
    get(url, kLargestPlaylist, QStringLiteral("the playlist"),
        [this, url](const QByteArray &text) { readPlaylist(url, text, false); });
}

// url is the address text came from, against which the playlist's relative names resolve.
// fromMaster allows a single step down: a master named by a master is not followed but goes on to
// HlsRefusal().
void HlsFetch::readPlaylist(const QUrl &url, const QByteArray &text, bool fromMaster) {
    const HlsPlaylist playlist = ParseHlsPlaylist(text, url);
    if (playlist.kind == HlsPlaylist::Kind::Master && !fromMaster) {
        const int at = PickHlsVariant(playlist, stream().height);
        // HlsWork carries one playlist, so sound kept in renditions of its own would be missing
        // from the result.
        if (playlist.variants[at].separateAudio) {
            handOver(QStringLiteral("its sound comes from renditions of its own"));
            return;
        }
        const QUrl variant = playlist.variants[at].url;
        if (!IsWebAddress(variant)) {
            fail(CauseKind::Server,
                 QStringLiteral("the HLS playlist names a variant whose address is not http or "
                                "https"));
            return;
        }
        get(variant, kLargestPlaylist, QStringLiteral("the playlist"),
            [this, variant](const QByteArray &body) { readPlaylist(variant, body, true); });
        return;
    }
    // A reason here is no failure: the download goes on by another way.
    if (const QString why = HlsRefusal(playlist); !why.isEmpty()) {
        handOver(why);
        return;
    }
    HlsWork work;
    work.playlist = playlist;
    work.playlistUrl = WithoutUserInfo(url.toString());
    // For a target "a.mp4" the segments gather in "a.mp4.hls", apart from the finished name until
    // the remux.
    work.part = task_.target + QStringLiteral(".hls");
    work.keep = task_.keepPartials;
    work.options = task_.transfer;
    work.lanes = HlsLanes(task_.transfer);
    work.headersFor = [this](const QUrl &address) { return headersFor(address); };
    // Registered before the download starts, so that a failed or cancelled one is covered too.
    // Kept parts are not registered, since a later attempt resumes from them.
    if (!work.keep) {
        temporaries_.add(work.part);
        temporaries_.add(RecordPath(work.part));
    }
    progress_.reporter().transferLog(
        QStringLiteral("HLS: %1 segments, %2 s, over %3 connections")
            .arg(playlist.segments.size())
            .arg(qRound(playlist.duration()))
            .arg(std::min<qsizetype>(work.lanes, playlist.segments.size())));
    fetchKeys(std::move(work), 0);
}

// Fetches the keys one after another: at is the index of the next one, and work.keys maps each
// index to its bytes. A playlist without keys goes straight to the download.
void HlsFetch::fetchKeys(HlsWork work, int at) {
    const QList<HlsKey> &keys = work.playlist.keys;
    while (at < keys.size()) {
        // A key named again (the same address) is not fetched again.
        bool known = false;
        // With keys at addresses A, B, A, index 2 takes the bytes stored for index 0 and makes no
        // request.
        for (int before = 0; before < at && !known; ++before)
            if (keys[before].url == keys[at].url && work.keys.contains(before)) {
                work.keys.insert(at, work.keys.value(before));
                known = true;
            }
        if (!known)
            break;
        ++at;
    }
    if (at >= keys.size()) {
        download(std::move(work));
        return;
    }
    // Copied before work is moved away below: keys refers into work and must not be read after
    // that.
    const QUrl url = keys[at].url;
    // get() copies its continuation when it sets up a retry; through the shared pointer all copies
    // hold the same HlsWork.
    auto shared = std::make_shared<HlsWork>(std::move(work));
    get(url, kLargestKey, QStringLiteral("the key"), [this, shared, at](const QByteArray &key) {
        if (key.size() != kKeyBytes) {
            fail(CauseKind::Server, QStringLiteral("the HLS key is not 16 bytes long"));
            return;
        }
        shared->keys.insert(at, key);
        // Moving the work out is allowed because an accepted answer ends the request, so this
        // continuation runs only once.
        fetchKeys(std::move(*shared), at + 1);
    });
}

void HlsFetch::download(HlsWork work) {
    auto *segments = new HlsSegments(std::move(work), this);
    connect(&token_, &CancelToken::cancelled, segments, &HlsSegments::cancel);
    Reporter &reporter = progress_.reporter();
    connect(segments, &HlsSegments::retrying, this,
            [&reporter](const QString &line) { reporter.transferLog(line); });
    connect(segments, &HlsSegments::progress, this,
            [this, &reporter](int written, int total, qint64 bytes) {
                // The size in bytes is known only with the last segment; until then the total is
                // given as -1 and the bar counts segments, 30 of 120 being 25 percent.
                reporter.transferProgress(bytes, written == total ? bytes : -1);
                showProgress(total > 0 ? int(100LL * written / total) : 0);
            });
    connect(segments, &HlsSegments::finished, this, [this, segments](const JobResult &result) {
        segments->deleteLater();
        switch (result.status) {
        case JobResult::Status::Cancelled:
            end(result);
            return;
        case JobResult::Status::Failed:
            // Segment addresses can expire as well, so this failure takes the same way as that of
            // a playlist or key.
            refused(segments->refusedStatus(), result.kind, result.cause);
            return;
        case JobResult::Status::Done:
            break;
        }
        if (!stopIfCancelled())
            step([&] { remux(result.path); });
    });
    segments->start();
}

void HlsFetch::remux(const QString &part) {
    progress_.reporter().transferLog(
        QStringLiteral("The HLS segments are remuxed into the download's container"));
    // "file:" so that a name is only a name; the part's own container is read from its bytes.
    const QStringList arguments{
        QStringLiteral("-nostdin"), QStringLiteral("-y"),   QStringLiteral("-loglevel"),
        QStringLiteral("error"),    QStringLiteral("-i"),   QStringLiteral("file:") + part,
        QStringLiteral("-map"),     QStringLiteral("0:v?"), QStringLiteral("-map"),
        QStringLiteral("0:a?"),     QStringLiteral("-c"),   QStringLiteral("copy"),
        QStringLiteral("-f"),       Muxer(task_.target),    QStringLiteral("file:") + task_.target};
    RunFfmpeg(this, token_, task_.ffmpeg, arguments,
              QStringLiteral("ffmpeg could not remux the HLS segments"),
              [this, part](const FfmpegEnd &ended) {
                  // The files are settled before the token is asked: a cancel kills ffmpeg midway,
                  // and returning first would leave its half-written target behind.
                  if (ended.ok) {
                      QFile::remove(part);
                      QFile::remove(RecordPath(part));
                      if (task_.keepPartials)
                          recordComplete(task_.target);
                  } else {
                      // Never a half file under the download's name; the segments stay when kept.
                      QFile::remove(task_.target);
                  }
                  if (stopIfCancelled())
                      return;
                  if (ended.ok)
                      succeed();
                  else
                      fail(ended.kind, ended.cause);
              });
}

void HlsFetch::handOver(const QString &why) {
    // When handOver_ is set, its owner gets the reason and decides how to go on; otherwise yt-dlp
    // does the same task and its result becomes ours.
    if (handOver_) {
        handOver_(why);
        return;
    }
    progress_.reporter().transferLog(QStringLiteral("yt-dlp fetches the HLS playlist: ") + why);
    auto *ytdlp = new YtdlpFetch(progress_, token_, temporaries_, task_, this);
    connect(ytdlp, &FetchStrategy::finished, this, [this, ytdlp](const JobResult &result) {
        ytdlp->deleteLater();
        end(result);
    });
    ytdlp->start();
}

// waiting_ stays true from the request through any retry delay, which is when the cancel handler
// in begin() has to end the fetch.
void HlsFetch::get(const QUrl &url, qint64 limit, const QString &what, Body then) {
    if (!IsWebAddress(url)) {
        fail(CauseKind::Server, QStringLiteral("only http and https addresses are downloaded: ") +
                                    WithoutUserInfo(url.toString()));
        return;
    }
    waiting_ = true;
    lane_->get(
        url, {}, headersFor(url), limit,
        [this, url, limit, what, then = std::move(then)](const HlsAnswer &answer) {
            if (stopIfCancelled())
                return;
            if (answer.ok) {
                failures_ = 0;
                // Cleared before the continuation runs, because that may call get() again and set
                // it anew.
                waiting_ = false;
                step([&] { then(answer.body); });
                return;
            }
            const QString cause = what + QStringLiteral(" ") + WithoutUserInfo(url.toString()) +
                                  QStringLiteral(": ") + answer.fault.cause;
            // A fault that is not transient ends the request at once. With failuresInARow at 3,
            // two transient failures are retried and the third ends it; a good answer in between
            // starts the count again.
            if (!answer.fault.transient || ++failures_ >= task_.transfer.failuresInARow) {
                waiting_ = false;
                refused(answer.status, answer.fault.kind, cause);
                return;
            }
            // A delay the server asked for is used as it is, 0 included; a negative value means
            // none was given, and then the randomised backoff decides.
            const int delay = answer.fault.retryAfterMs >= 0
                                  ? answer.fault.retryAfterMs
                                  : BackoffMs(failures_, task_.transfer,
                                              QRandomGenerator::global()->generateDouble());
            progress_.reporter().transferLog(cause + QStringLiteral(": retrying in ") +
                                             SecondsText(delay) + QStringLiteral(" (attempt ") +
                                             QString::number(failures_ + 1) + QLatin1Char(')'));
            // The lane is the timer's context, so the retry is dropped if the lane is destroyed
            // first.
            QTimer::singleShot(delay, lane_, [this, url, limit, what, then] {
                if (!stopIfCancelled())
                    get(url, limit, what, then);
            });
        });
}

void HlsFetch::refused(int status, CauseKind kind, const QString &cause) {
    // Needs the pick, whose format id names what to look for. Once the page has been read again, a
    // further 403 or 410 falls through to the failure below.
    if ((status == 403 || status == 410) && !extractedAgain()) {
        readPageAgain(QString::fromUtf8(task_.pick->quality.video.formatId), status,
                      [this, id = task_.pick->quality.video.formatId](const QJsonObject &) {
                          if (!hasFresh(id))
                              return false;
                          // The fresh address starts from its playlist with a full allowance of
                          // failures.
                          failures_ = 0;
                          begin();
                          return true;
                      });
        return;
    }
    fail(kind, QStringLiteral("HLS download failed: ") + cause);
}

// The origin is that of the stream's own address, not of the playlist or variant fetched last. For
// a segment on another host a Referer is passed on, while Cookie is removed.
HeaderList HlsFetch::headersFor(const QUrl &url) const {
    const YtdlpStream &own = stream();
    HeaderList headers = HeadersFor(own, url);
    const QUrl origin(QString::fromUtf8(own.url));
    if (headers.isEmpty() && !SameOrigin(url, origin)) {
        // Segments on another host (a CDN): what the origin asked for goes
        // along, its credentials do not.
        headers = HeadersFor(own, origin);
        headers.removeIf([](const auto &header) { return IsCredential(header.first); });
    }
    return headers;
}
