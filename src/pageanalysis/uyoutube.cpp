#include "pageanalysis/uyoutube.h"
#include "core/reporter.h"
#include "pageanalysis/netrequest.h"
#include "pageanalysis/streamprobe.h"

#include <QElapsedTimer>

namespace {

constexpr int Attempts = 8;

} // namespace

void UYoutube::Status(const QString &text) const {
    if (MStat)
        MStat->setStatus(text);
}

void UYoutube::Log(const QString &line) const {
    if (MStat)
        MStat->log(line);
}

void UYoutube::Pump() const {
    if (MStat)
        MStat->processEvents();
}

QStringList UYoutube::DameUrls() const {
    QStringList urls;
    urls.reserve(TUrls.size());
    for (const QByteArray &u : TUrls)
        urls.append(QString::fromUtf8(u));
    return urls;
}

QByteArray UYoutube::HttpGet(const QByteArray &Url) const {
    const QUrl address = FetchAddress(CrackUrl(Url));
    if (address.isEmpty()) {
        Log(QStringLiteral("The page was not fetched: the address is not a complete http or "
                           "https address"));
        return {};
    }
    if (runEnd_.hasExpired()) { // the next attempt has no time left
        Log(QStringLiteral("The check was given up after ") + QString::number(RunLimitMs / 1000) +
            QStringLiteral(" s"));
        return {};
    }
    FetchLimits limits;
    limits.silenceMs = TimeoutMs;
    limits.totalMs = FetchLimitMs;
    limits.deadline = runEnd_;
    QString why;
    const QByteArray body = FetchBody(address, limits, cancel_.get(), &why);
    if (!why.isEmpty() && !cancel_->fired())
        Log(QStringLiteral("Fetching the page failed: ") + why);
    return body;
}

bool UYoutube::CheckeaUrl(const QByteArray &Url) const {
    return CheckeaUrls({Url}).value(0);
}

QList<bool> UYoutube::CheckeaUrls(const QByteArrayList &Urls) const {
    if (Urls.isEmpty())
        return {};
    StreamProbe probe(MaxParallelChecks, TimeoutMs, cancel_.get());
    probe.setLimits(TestLimitMs, runEnd_);
    return probe.run(Urls);
}

QByteArray UYoutube::QuitaFinal(const QByteArray &Cadena) const {
    const QByteArray candidate = QuitaFinalCandidato(Cadena);
    return !candidate.isEmpty() && CheckeaUrl(candidate) ? candidate : QByteArray();
}

bool UYoutube::DameTodo(const QByteArray &Url, QStringList &Tipos, QByteArrayList &Cades) const {
    // Pending events once per piece, but not more often than every 10 ms: a
    // page with a great many pieces must not spend its time repainting.
    QElapsedTimer sincePump;
    sincePump.start();
    const auto pump = [&] {
        if (sincePump.elapsed() >= 10) {
            Pump();
            sincePump.restart();
        }
    };
    qsizetype untested = 0;
    const bool listed = ::DameTodo(
        Url, Tipos, Cades, QuitaT_,
        [this](const QByteArrayList &addresses) { return CheckeaUrls(addresses); }, pump,
        &untested);
    if (untested > 0)
        Log(QStringLiteral("The page lists ") + QString::number(kMaxTests + untested) +
            QStringLiteral(" stream addresses; only ") + QString::number(kMaxTests) +
            QStringLiteral(" were tested"));
    return listed;
}

bool UYoutube::PaginaValida(const QByteArray &page) const {
    if (CheckUrl(page))
        return true;
    if (page.size() >= 100) {
        Log(QStringLiteral("The page was refused: it holds no watch link of the site (") +
            SizeText(page.size()) + QLatin1Char(')'));
        if (MStat)
            MStat->showMessage(QStringLiteral("failure"));
    } else if (!page.isEmpty()) {
        Log(QStringLiteral("The page was refused: ") + SizeText(page.size()) +
            QStringLiteral(" are too short for a watch page"));
    }
    return false;
}

bool UYoutube::StartUrls(const QString &S) {
    if (running_)
        return false;
    running_ = true;
    cancel_->reset();
    runEnd_ = QDeadlineTimer(RunLimitMs);
    const auto done = qScopeGuard([this] {
        running_ = false;
        runEnd_ = QDeadlineTimer(QDeadlineTimer::Forever);
    });
    // A failed run leaves nothing a caller could mistake for its result.
    TTitle.clear();
    TTipos.clear();
    TUrls.clear();
    Ytdlp_.reset();

    Status(QStringLiteral("STATUS : Checking URL..."));
    Pump();
    const QByteArray address = S.toUtf8();
    for (int attempt = 1;; ++attempt) {
        const QByteArray page = HttpGet(address);
        if (cancel_->fired())
            return false;
        // Only the first page can fail the test: any failure ends the run. A
        // fetch that failed (logged above) is the server's fault, which yt-dlp
        // would meet as well.
        if (!page.isEmpty() && !CheckUrl(page) && AskYtdlp(S))
            return Ready();
        if (cancel_->fired() || !PaginaValida(page))
            return false;
        const bool listed = DameTodo(page, TTipos, TUrls);
        if (cancel_->fired()) {
            TTipos.clear();
            TUrls.clear();
            return false;
        }
        if (listed) {
            TTitle = DameTitulo(page);
            return Ready();
        }
        // A page that lists no stream leaves TTipos and TUrls empty. A page
        // of another site will not list one on a later fetch either: yt-dlp
        // answers instead, and only without one are the attempts repeated.
        if (attempt == 1 && HasYtdlp()) {
            if (AskYtdlp(S))
                return Ready();
            if (!cancel_->fired())
                NoVideo();
            return false;
        }
        if (attempt == Attempts) {
            Log(QStringLiteral("No stream could be listed in ") + QString::number(Attempts) +
                QStringLiteral(" attempts"));
            NoVideo();
            return false;
        }
    }
}

bool UYoutube::Ready() const {
    Status(QStringLiteral("STATUS : Ready to Download..."));
    return true;
}

void UYoutube::NoVideo() const {
    Status(QStringLiteral("STATUS : No Video Found..."));
    Pump();
}
