#include "pageanalysis/pagecheck.h"
#include "core/canceltoken.h"
#include "core/reporter.h"
#include "pageanalysis/netrequest.h"
#include "pageanalysis/pagefetch.h"
#include "pageanalysis/pagetest.h"
#include "pageanalysis/streamprobe.h"
#include "pageanalysis/title.h"

#include <QTimer>

namespace {

constexpr int Attempts = 8;

} // namespace

PageCheck::PageCheck(QObject *parent) : QObject(parent) {}

PageCheck::~PageCheck() {
    if (!running_)
        return;
    // The steps end with the token, now: no event loop may follow.
    for (QObject *step : cancel_->children())
        step->disconnect(this);
    cancel_->fire();
}

void PageCheck::showStatus(const QString &text) const {
    if (reporter)
        reporter->setStatus(text);
}

void PageCheck::log(const QString &line) {
    lastLine_ = line;
    if (reporter)
        reporter->log(line);
}

void PageCheck::showNoVideo() const {
    showStatus(QStringLiteral("STATUS : No Video Found..."));
}

void PageCheck::logGivenUp() {
    log(QStringLiteral("The check was given up after ") + QString::number(RunLimitMs / 1000) +
        QStringLiteral(" s"));
}

bool PageCheck::start(const QString &address) {
    if (running_)
        return false;
    running_ = true;
    const quint64 run = ++run_;
    address_ = address;
    attempt_ = 1;
    final_ = false;
    refusedPage_ = false;
    lastLine_.clear();
    cancel_ = std::make_unique<CancelToken>();
    runEnd_ = QDeadlineTimer(RunLimitMs);
    // A failed check leaves nothing a caller could mistake for its result.
    title_.clear();
    qualities_.clear();
    ytdlp_.reset();
    direct_ = false;

    if (reporter)
        reporter->setPhase(JobPhase::Checking);
    showStatus(QStringLiteral("STATUS : Checking URL..."));
    // The first step runs from the event loop, so even a check that fails at
    // once ends after start() has returned.
    QTimer::singleShot(0, this, [this, run] {
        if (running_ && run == run_)
            fetchPage();
    });
    return true;
}

void PageCheck::cancel() {
    if (running_)
        end(CheckStatus::Cancelled);
}

void PageCheck::fetchPage() {
    const QUrl address = FetchAddress(SplitUrl(address_.toUtf8()));
    if (address.isEmpty()) {
        log(QStringLiteral("The page was not fetched: the address is not a complete http or "
                           "https address"));
        return examinePage({});
    }
    if (runEnd_.hasExpired()) { // the next attempt has no time left
        logGivenUp();
        return examinePage({});
    }
    FetchLimits limits;
    limits.silenceMs = TimeoutMs;
    limits.totalMs = FetchLimitMs;
    limits.deadline = runEnd_;
    auto *fetch = new PageFetch(address, limits, cancel_.get(), cancel_.get());
    connect(fetch, &PageFetch::finished, this, &PageCheck::onPage);
    fetch->start();
}

void PageCheck::onPage(const PageFetchResult &fetched) {
    sender()->deleteLater();
    if (fetched.media) {
        log(QStringLiteral("No page was read: ") + fetched.cause);
        page_.clear();
        // A video or a sound is our transfer's at once; a streaming playlist is yt-dlp's.
        if (fetched.mediaType.startsWith("video/") || fetched.mediaType.startsWith("audio/"))
            return takeDirect(fetched.mediaType);
        return askYtdlp(false);
    }
    if (!fetched.cause.isEmpty() && !fetched.cancelled)
        log(QStringLiteral("Fetching the page failed: ") + fetched.cause);
    examinePage(fetched.body);
}

void PageCheck::examinePage(const QByteArray &page) {
    page_ = page;
    // Only the first page can fail the test: any failure ends the check. A
    // fetch that failed (logged above) is the server's fault, which yt-dlp
    // would meet as well.
    if (!page.isEmpty() && !PassesPageTest(page))
        return askYtdlp(false);
    if (const quint64 run = run_; !acceptPage(page))
        return refused(run);
    // The parsing is linear and fast even on a page of megabytes; only the
    // reachability tests wait for the network.
    tests_ = PlanStreamTests(page, removalList_);
    if (tests_.addresses.isEmpty())
        return onAnswers({});
    auto *probe = new StreamProbe(MaxParallelChecks, TimeoutMs, cancel_.get(), cancel_.get());
    probe->setLimits(TestLimitMs, runEnd_);
    connect(probe, &StreamProbe::finished, this, [this, probe](const QList<bool> &answers) {
        probe->deleteLater();
        onAnswers(answers);
    });
    probe->start(tests_.addresses);
}

void PageCheck::onAnswers(const QList<bool> &answers) {
    if (tests_.untested > 0)
        log(QStringLiteral("The page lists ") + QString::number(kMaxTests + tests_.untested) +
            QStringLiteral(" stream addresses; only ") + QString::number(kMaxTests) +
            QStringLiteral(" were tested"));
    if (ListAnswered(tests_, answers, qualities_)) {
        title_ = PageTitle(page_);
        return end(CheckStatus::Found);
    }
    // A page that lists no stream leaves qualities_ empty. A page of
    // another site will not list one on a later fetch either: yt-dlp answers
    // instead, and only without one are the attempts repeated.
    if (attempt_ == 1 && hasYtdlp())
        return askYtdlp(true);
    if (attempt_ == Attempts) {
        log(QStringLiteral("No stream could be listed in ") + QString::number(Attempts) +
            QStringLiteral(" attempts"));
        showNoVideo();
        return end(CheckStatus::NotFound);
    }
    ++attempt_;
    fetchPage();
}

bool PageCheck::acceptPage(const QByteArray &page) {
    if (PassesPageTest(page))
        return true;
    if (page.size() >= 100) {
        log(QStringLiteral("The page was refused: it holds no watch link of the site (") +
            SizeText(page.size()) + QLatin1Char(')'));
        refusedPage_ = true;
        if (reporter)
            reporter->showFailure(CauseKind::UnsupportedPage);
    } else if (!page.isEmpty()) {
        log(QStringLiteral("The page was refused: ") + SizeText(page.size()) +
            QStringLiteral(" are too short for a watch page"));
    }
    return false;
}

void PageCheck::refused(quint64 run) {
    // Whoever hears the notice of a refused page may have cancelled the
    // check from inside it, or started another.
    if (running_ && run == run_)
        end(CheckStatus::NotFound);
}

void PageCheck::dropSteps(bool cancel) {
    const std::unique_ptr<CancelToken> token = std::move(cancel_);
    const QObjectList steps = token->children(); // a copy: the loop below changes the list
    for (QObject *step : steps)
        step->disconnect(this);
    if (cancel)
        token->fire();
    // A step may be the one reporting this end: it goes once it has returned.
    for (QObject *step : steps) {
        step->setParent(nullptr);
        step->deleteLater();
    }
}

void PageCheck::end(CheckStatus status) {
    dropSteps(status == CheckStatus::Cancelled);
    running_ = false;
    runEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
    page_.clear();
    tests_ = {};
    CheckResult result;
    result.status = status;
    if (status == CheckStatus::Found) {
        showStatus(QStringLiteral("STATUS : Ready to Download..."));
    } else {
        title_.clear();
        qualities_.clear();
        ytdlp_.reset();
        direct_ = false;
    }
    if (status == CheckStatus::NotFound) {
        result.cause = lastLine_;
        result.final = final_;
        result.kind = refusedPage_ ? CauseKind::UnsupportedPage : CauseKind::NoVideo;
    } else if (status == CheckStatus::Cancelled) {
        result.kind = CauseKind::Cancelled;
    }
    emit finished(result);
}
