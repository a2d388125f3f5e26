// The check's second page analysis: yt-dlp reads pages of other sites.
#include "pageanalysis/pagecheck.h"

#include "core/canceltoken.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpprogram.h"

QString PageCheck::source() const {
    return ytdlp_ ? QStringLiteral("yt-dlp") : QStringLiteral("stream map");
}

bool PageCheck::hasYtdlp() {
    QString whyMissing;
    if (!FindYtdlp(&whyMissing).isEmpty())
        return true;
    log(whyMissing);
    return false;
}

void PageCheck::askYtdlp(bool afterStreamMap) {
    ytdlpAfterMap_ = afterStreamMap;
    if (!hasYtdlp())
        return ytdlpFailed();
    // yt-dlp gets what is left of the check's time, so a check stays bounded
    // however it ends.
    const qint64 left = runEnd_.remainingTime();
    if (left == 0) {
        logGivenUp();
        return ytdlpFailed();
    }
    auto *extract = new YtdlpExtract(cancel_.get());
    int limitMs = YtdlpExtract::DefaultTimeLimitMs;
    if (left > 0 && left < limitMs)
        limitMs = int(left);
    extract->setTimeLimit(limitMs);
    ytdlpEnd_ = QDeadlineTimer(limitMs);
    connect(extract, &YtdlpExtract::logLine, this, [this](const QString &line) { log(line); });
    connect(cancel_.get(), &CancelToken::cancelled, extract, &YtdlpExtract::cancel);
    connect(extract, &YtdlpExtract::finished, this, &PageCheck::onYtdlp);
    extract->start(address_);
}

void PageCheck::onYtdlp(const YtdlpExtractResult &result) {
    sender()->deleteLater();
    // yt-dlp's own answer holds on a second run too; a page whose stream map
    // may list streams on the next fetch is tried again.
    const bool answered = !ytdlpAfterMap_;
    if (result.status == YtdlpStatus::Cancelled)
        return ytdlpFailed();
    if (result.status != YtdlpStatus::Done) {
        log(result.error);
        final_ = answered && !ytdlpEnd_.hasExpired(); // a time-out is no answer
        return ytdlpFailed();
    }
    YtdlpMedia media = ReadYtdlpMedia(result.info);
    if (media.qualities.isEmpty()) {
        log(QStringLiteral("yt-dlp found no format Tavrix can download on this page"));
        final_ = answered;
        return ytdlpFailed();
    }
    for (const YtdlpQuality &quality : media.qualities) {
        qualities_.append(quality.label);
        urls_.append(quality.video.url);
    }
    title_ = media.title;
    ytdlp_ = YtdlpFound{result.json, result.info, std::move(media)};
    end(CheckStatus::Found);
}

void PageCheck::ytdlpFailed() {
    if (ytdlpAfterMap_) {
        showNoVideo();
        return end(CheckStatus::NotFound);
    }
    const quint64 run = run_;
    acceptPage(page_); // refuses the page, with the notice when it is long enough
    refused(run);
}
