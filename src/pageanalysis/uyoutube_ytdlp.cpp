// The check's second page analysis: yt-dlp reads pages of other sites.
#include "pageanalysis/uyoutube.h"

#include "core/reporter.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QEventLoop>

QString UYoutube::DameSource() const {
    return Ytdlp_ ? QStringLiteral("yt-dlp") : QStringLiteral("stream map");
}

bool UYoutube::HasYtdlp() const {
    QString whyMissing;
    if (!FindYtdlp(&whyMissing).isEmpty())
        return true;
    Log(whyMissing);
    return false;
}

bool UYoutube::AskYtdlp(const QString &S) {
    if (!HasYtdlp())
        return false;
    // yt-dlp gets what is left of the run's time, so a check stays bounded
    // however it ends.
    const qint64 left = runEnd_.remainingTime();
    if (left == 0) {
        Log(QStringLiteral("The check was given up after ") + QString::number(RunLimitMs / 1000) +
            QStringLiteral(" s"));
        return false;
    }
    YtdlpExtract extract;
    if (left > 0 && left < YtdlpExtract::DefaultTimeLimitMs)
        extract.setTimeLimit(int(left));
    QObject::connect(&extract, &YtdlpExtract::logLine, &extract,
                     [this](const QString &line) { Log(line); });
    QObject::connect(cancel_.get(), &CancelSignal::cancelled, &extract, &YtdlpExtract::cancel);
    QEventLoop loop;
    YtdlpExtractResult result;
    QObject::connect(&extract, &YtdlpExtract::finished, &loop, [&](const YtdlpExtractResult &end) {
        result = end;
        loop.quit();
    });
    extract.start(S);
    loop.exec();
    if (result.status == YtdlpStatus::Cancelled || cancel_->fired())
        return false;
    if (result.status != YtdlpStatus::Done) {
        Log(result.error);
        return false;
    }
    YtdlpMedia media = ReadYtdlpMedia(result.info);
    if (media.qualities.isEmpty()) {
        Log(QStringLiteral("yt-dlp found no format Tavrix can download on this page"));
        return false;
    }
    for (const YtdlpQuality &quality : media.qualities) {
        TTipos.append(quality.label);
        TUrls.append(quality.video.url);
    }
    TTitle = media.title;
    Ytdlp_ = YtdlpFound{result.json, result.info, std::move(media)};
    return true;
}
