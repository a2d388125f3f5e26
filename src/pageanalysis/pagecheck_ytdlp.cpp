// The check's second page analysis: yt-dlp reads pages of other sites.
#include "pageanalysis/pagecheck.h"

#include "core/canceltoken.h"
#include "core/reporter.h"
#include "core/site.h"
#include "pageanalysis/directmedia.h"
#include "pageanalysis/netrequest.h"
#include "pageanalysis/ytdlpbatch.h"
#include "pageanalysis/ytdlpextract.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QDate>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace {

// Titles listed in the log; a page may hold hundreds of videos.
constexpr qsizetype kEntriesLogged = 50;
// A chosen video that is itself a list is followed to its first video this
// many lists deep (a list that names itself ends there).
constexpr int kDeepestList = 3;

} // namespace

QString PageCheck::source() const {
    if (direct_)
        return QStringLiteral("direct media");
    return ytdlp_ ? QStringLiteral("yt-dlp") : QStringLiteral("stream map");
}

void PageCheck::takeDirect(const QByteArray &mediaType) {
    const QJsonObject info = DirectMediaInfo(address_, mediaType);
    log(QStringLiteral("The address is ") + QString::fromLatin1(mediaType) +
        QStringLiteral(" itself: it is downloaded as it is, without yt-dlp"));
    ytdlpAfterMap_ = false;
    entries_.reset();
    direct_ = true;
    takeVideo(info, QJsonDocument(info).toJson(QJsonDocument::Compact));
}

bool PageCheck::hasYtdlp() {
    QString whyMissing;
    if (!FindYtdlp(&whyMissing).isEmpty())
        return true;
    log(whyMissing);
    return false;
}

void PageCheck::noteYtdlp() {
    const YtdlpChoice choice = ChooseYtdlp();
    const YtdlpVersion version = YtdlpProgramVersion(choice.program);
    const QDate today = QDate::currentDate();
    log(QStringLiteral("yt-dlp in use: %1 (%2), version %3, %4 days old")
            .arg(choice.program, YtdlpSourceText(choice.source),
                 version.valid() ? version.text : QStringLiteral("unknown"))
            .arg(YtdlpAgeDays(version, today)));
    // Not on the site's own pages (a watch page, or a page of the product's
    // site): their failures are no sign of a site that changed.
    const QUrl page(address_);
    const QUrl site(SiteUrl());
    const bool ownSite =
        ytdlpAfterMap_ || (page.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
                           page.port(80) == site.port(80));
    ytdlpHint_ = ownSite ? QString() : YtdlpStaleHint(version, today);
}

QString PageCheck::withYtdlpHint(const QString &line) const {
    // A server's own refusal ("HTTP Error 404: Not Found") says what happened:
    // no newer yt-dlp would change it.
    if (ytdlpHint_.isEmpty() || line.contains(QLatin1String("HTTP Error ")))
        return line;
    return line + QStringLiteral(" \u2014 ") + ytdlpHint_;
}

void PageCheck::askYtdlp(bool afterStreamMap) {
    ytdlpAfterMap_ = afterStreamMap;
    entries_.reset();
    ytdlpHint_.clear();
    nested_ = 0;
    ytdlpAsked_ = hasYtdlp();
    if (!ytdlpAsked_)
        return ytdlpFailed();
    noteYtdlp();
    if (!afterStreamMap && page_.size() >= 100)
        log(QStringLiteral("The page holds no watch link of the site (") + SizeText(page_.size()) +
            QStringLiteral("): yt-dlp reads it"));
    runYtdlp(address_);
}

void PageCheck::runYtdlp(const QString &address) {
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
    extract->setUserOptions(ytdlpOptions_);
    extract->setBatch(ytdlpBatch_);
    connect(extract, &YtdlpExtract::logLine, this, [this](const QString &line) { log(line); });
    connect(cancel_.get(), &CancelToken::cancelled, extract, &YtdlpExtract::cancel);
    connect(extract, &YtdlpExtract::finished, this, &PageCheck::onYtdlp);
    extract->start(address);
}

void PageCheck::onYtdlp(const YtdlpExtractResult &result) {
    sender()->deleteLater();
    // yt-dlp's own answer holds on a second run too; a page whose stream map
    // may list streams on the next fetch is tried again.
    const bool answered = !ytdlpAfterMap_;
    if (result.status == JobResult::Status::Cancelled)
        return ytdlpFailed();
    if (result.status != JobResult::Status::Done) {
        // yt-dlp's own verdict on the page, not a program that hung or broke.
        log(result.cause.startsWith(QLatin1String("ERROR:")) ? withYtdlpHint(result.cause)
                                                             : result.cause);
        final_ = answered && !result.timedOut; // a time-out is no answer
        return ytdlpFailed();
    }
    if (entries_) { // a later answer: the chosen video of a page of several
        // A list in the list: its qualities are those of its first video.
        const QList<YtdlpEntry> inner = ReadYtdlpEntries(result.info);
        if (!inner.isEmpty() && nested_ < kDeepestList) {
            ++nested_;
            const YtdlpEntry &first = inner.constFirst();
            if (first.complete)
                return takeVideo(first.info,
                                 QJsonDocument(first.info).toJson(QJsonDocument::Compact));
            if (!first.url.isEmpty())
                return runYtdlp(first.url);
        }
        return takeVideo(result.info, result.json);
    }
    const QList<YtdlpEntry> entries = ReadYtdlpEntries(result.info);
    if (entries.isEmpty() && !result.info.contains(QLatin1String("entries")))
        return takeVideo(result.info, result.json);
    entries_ = entries;
    if (entries.isEmpty()) {
        log(withYtdlpHint(QStringLiteral("yt-dlp found no video on this page")));
        final_ = answered;
        return ytdlpFailed();
    }
    entry_ = qBound(0, EntryIndex, int(entries.size()) - 1);
    if (!EntryKey.isEmpty()) {
        const auto keyed = std::find_if(entries.begin(), entries.end(),
                                        [this](const YtdlpEntry &e) { return e.key == EntryKey; });
        if (keyed == entries.end()) {
            // Never its neighbour in its place: the video asked for has gone.
            log(QStringLiteral("the list no longer holds this video (%1)").arg(EntryKey.left(300)));
            final_ = true;
            showNoVideo();
            return end(CheckStatus::NotFound);
        }
        entry_ = int(keyed - entries.begin());
    }
    const YtdlpEntry &chosen = entries.at(entry_);
    logEntries(chosen.complete || FollowEntry);
    if (chosen.complete)
        return takeVideo(chosen.info, QJsonDocument(chosen.info).toJson(QJsonDocument::Compact));
    if (!FollowEntry)
        return takeList(result);
    if (chosen.url.isEmpty()) {
        log(QStringLiteral("yt-dlp names no address for video %1 of the page").arg(entry_ + 1));
        final_ = answered;
        return ytdlpFailed();
    }
    runYtdlp(chosen.url);
}

void PageCheck::logEntries(bool followed) {
    const QList<YtdlpEntry> &entries = *entries_;
    log(followed ? QStringLiteral("The page holds %1 videos; the qualities are those of video %2:")
                       .arg(entries.size())
                       .arg(entry_ + 1)
                 : QStringLiteral("The page holds %1 videos:").arg(entries.size()));
    for (qsizetype i = 0; i < entries.size() && i < kEntriesLogged; ++i) {
        const QString title = entries.at(i).title.isEmpty() ? QStringLiteral("(no title)")
                                                            : entries.at(i).title.left(200);
        log(QStringLiteral("%1. %2").arg(i + 1).arg(title));
    }
    if (entries.size() > kEntriesLogged)
        log(QStringLiteral("... and %1 more").arg(entries.size() - kEntriesLogged));
}

void PageCheck::takeList(const YtdlpExtractResult &result) {
    YtdlpFound found{result.json, result.info, {}, *entries_, entry_, {}};
    found.media.title = YtdlpTitle(result.info);
    title_ = found.media.title;
    ytdlp_ = std::move(found);
    end(CheckStatus::Found);
}

void PageCheck::takeVideo(const QJsonObject &info, const QByteArray &json) {
    const bool answered = !ytdlpAfterMap_;
    YtdlpMedia media = ReadYtdlpMedia(info);
    for (qsizetype i = 0; i < media.refused.size() && i < kEntriesLogged; ++i)
        log(QStringLiteral("Format %1 left out: %2")
                .arg(media.refused.at(i).first, media.refused.at(i).second));
    if (media.qualities.isEmpty()) {
        // Formats left out for their addresses: that is the cause to name.
        log(withYtdlpHint(
            QStringLiteral("yt-dlp found no format Tavrix can download on this page") +
            (media.refused.isEmpty() ? QString()
                                     : QStringLiteral(": ") + media.refused.constFirst().second)));
        final_ = answered;
        return ytdlpFailed();
    }
    for (const YtdlpQuality &quality : media.qualities)
        qualities_.append(quality);
    title_ = media.title;
    YtdlpFound found{json, info, std::move(media), {}, -1, {}};
    if (entries_) {
        found.entries = *entries_;
        found.entry = entry_;
    }
    found.extras = ReadVideoExtras(info);
    for (const QString &line : ExtrasLogLines(found.extras))
        log(line);
    ytdlp_ = std::move(found);
    end(CheckStatus::Found);
}

void PageCheck::ytdlpFailed() {
    if (ytdlpAfterMap_) {
        showNoVideo();
        return end(CheckStatus::NotFound);
    }
    // The page failed the page test and yt-dlp could not read it either: the
    // notice of a refused page, and the check's cause is yt-dlp's, logged
    // last. Without yt-dlp the page test's refusal is the cause, as it was.
    const quint64 run = run_;
    if (!ytdlpAsked_)
        acceptPage(page_); // refuses the page, with the notice when it is long enough
    else if (page_.size() >= 100) {
        refusedPage_ = true;
        if (reporter)
            reporter->showFailure(CauseKind::UnsupportedPage);
    }
    refused(run);
}
