// The check's second page analysis: yt-dlp reads pages of other sites.
#include "pageanalysis/uyoutube.h"

#include "core/canceltoken.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpprogram.h"

QString UYoutube::DameSource() const {
    return Ytdlp_ ? QStringLiteral("yt-dlp") : QStringLiteral("stream map");
}

bool UYoutube::HasYtdlp() {
    QString whyMissing;
    if (!FindYtdlp(&whyMissing).isEmpty())
        return true;
    Log(whyMissing);
    return false;
}

void UYoutube::askYtdlp(bool afterStreamMap) {
    ytdlpAfterMap_ = afterStreamMap;
    if (!HasYtdlp())
        return ytdlpFailed();
    // yt-dlp gets what is left of the check's time, so a check stays bounded
    // however it ends.
    const qint64 left = runEnd_.remainingTime();
    if (left == 0) {
        GivenUp();
        return ytdlpFailed();
    }
    auto *extract = new YtdlpExtract(cancel_.get());
    int limitMs = YtdlpExtract::DefaultTimeLimitMs;
    if (left > 0 && left < limitMs)
        limitMs = int(left);
    extract->setTimeLimit(limitMs);
    ytdlpEnd_ = QDeadlineTimer(limitMs);
    connect(extract, &YtdlpExtract::logLine, this, [this](const QString &line) { Log(line); });
    connect(cancel_.get(), &CancelToken::cancelled, extract, &YtdlpExtract::cancel);
    connect(extract, &YtdlpExtract::finished, this, &UYoutube::onYtdlp);
    extract->start(address_);
}

void UYoutube::onYtdlp(const YtdlpExtractResult &result) {
    sender()->deleteLater();
    // yt-dlp's own answer holds on a second run too; a page whose stream map
    // may list streams on the next fetch is tried again.
    const bool answered = !ytdlpAfterMap_;
    if (result.status == YtdlpStatus::Cancelled)
        return ytdlpFailed();
    if (result.status != YtdlpStatus::Done) {
        Log(result.error);
        final_ = answered && !ytdlpEnd_.hasExpired(); // a time-out is no answer
        return ytdlpFailed();
    }
    YtdlpMedia media = ReadYtdlpMedia(result.info);
    if (media.qualities.isEmpty()) {
        Log(QStringLiteral("yt-dlp found no format Tavrix can download on this page"));
        final_ = answered;
        return ytdlpFailed();
    }
    for (const YtdlpQuality &quality : media.qualities) {
        TTipos.append(quality.label);
        TUrls.append(quality.video.url);
    }
    TTitle = media.title;
    Ytdlp_ = YtdlpFound{result.json, result.info, std::move(media)};
    end(CheckStatus::Found);
}

void UYoutube::ytdlpFailed() {
    if (ytdlpAfterMap_) {
        NoVideo();
        return end(CheckStatus::NotFound);
    }
    const quint64 run = run_;
    PaginaValida(page_); // refuses the page, with the notice when it is long enough
    refused(run);
}
