#pragma once

#include "pageanalysis/netrequest.h"
#include "pageanalysis/pagetest.h"
#include "pageanalysis/streammap.h"
#include "pageanalysis/title.h"
#include "pageanalysis/urltext.h"
#include "pageanalysis/ytdlpformats.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Reporter;

// What yt-dlp said about the page of the last successful check.
struct YtdlpFound {
    QByteArray json;  // as printed, for a later --load-info-json
    QJsonObject info; // the same, parsed
    YtdlpMedia media;
};

// The page analysis: fetches a watch page, tests it, and extracts the title
// and the quality list with verified stream addresses. Blocking calls run a
// local event loop, so the window keeps painting; the caller must not start a
// second check while one runs.
class UYoutube {
public:
    UYoutube() = default;

    // Status texts, the "failure" notice and pending events go through it;
    // nothing is reported while it is null.
    Reporter *MStat = nullptr;

    // A request ends when nothing arrives for this long (connect or stall).
    int TimeoutMs = 15000;
    // Bounds in total time, however slowly the bytes arrive: one page fetch,
    // one reachability test, and one whole StartUrls run (the front ends run
    // the check twice at most, so a Check Url ends within two minutes
    // whatever the server does).
    int FetchLimitMs = 30000;
    int TestLimitMs = 10000;
    int RunLimitMs = 55000;
    // Reachability tests that run at once: enough for one stream of every
    // known format in one round.
    int MaxParallelChecks = 16;

    // Fetches the page at S and fills title, labels and addresses; true when
    // at least one stream was listed. Up to eight attempts, each on a freshly
    // fetched page. When the first page fails the page test or lists no
    // stream, yt-dlp (when there is one) reads the address instead.
    bool StartUrls(const QString &S);

    // Makes a running StartUrls return false soon: requests in flight are
    // aborted and no new one starts. For closing the window during a check.
    void Cancel() {
        if (running_)
            cancel_->fire();
    }

    // Results of the last StartUrls that returned true; empty after one that
    // returned false.
    QString DameTitle() const { return QString::fromUtf8(TTitle); }
    QStringList DameTip() const { return TTipos; }
    QStringList DameUrls() const;
    // Set when yt-dlp found the qualities; then DameTip and DameUrls list
    // its qualities (the address of each one's picture, or whole, stream).
    const std::optional<YtdlpFound> &DameYtdlp() const { return Ytdlp_; }
    // "stream map" or "yt-dlp": which analysis found the qualities.
    QString DameSource() const;

    // Loads the removal list from "remove.cfg" in the first of the folders
    // that has one: at most 21 lines, each line one entry, further lines
    // ignored. Throws JobError when the file exists but cannot be read.
    void DameQuitos(const QStringList &folders);
    const QByteArrayList &QuitaT() const { return QuitaT_; }

    // The body of the answer to a GET of Url, whatever its status; empty for
    // an address that is not http or https or on any failure (a time-out, a
    // broken connection, a page over 16 MiB), whose cause is logged.
    QByteArray HttpGet(const QByteArray &Url) const;

    // True when the address answers with status 200 or 302.
    bool CheckeaUrl(const QByteArray &Url) const;
    // The same for a list, tested concurrently; entry i answers address i.
    QList<bool> CheckeaUrls(const QByteArrayList &Urls) const;

    // The candidate of Cadena when it answers, else empty.
    QByteArray QuitaFinal(const QByteArray &Cadena) const;

    // Fills Tipos and Cades from the page, testing its candidate streams (at
    // most kMaxTests per call; the log says when the page listed more).
    bool DameTodo(const QByteArray &Url, QStringList &Tipos, QByteArrayList &Cades) const;

private:
    bool PaginaValida(const QByteArray &page) const;
    void Status(const QString &text) const;
    void Pump() const;
    void Log(const QString &line) const;
    // Asks yt-dlp about S; true when it listed a quality. Otherwise its
    // cause is logged (yt-dlp missing, its error, or nothing downloadable).
    bool AskYtdlp(const QString &S);
    // True when a yt-dlp program is there to ask; when not, says so in the log.
    bool HasYtdlp() const;
    bool Ready() const;
    void NoVideo() const;

    QByteArray TTitle; // cleaned title of the last accepted page
    QStringList TTipos;
    QByteArrayList TUrls;
    QByteArrayList QuitaT_;
    std::optional<YtdlpFound> Ytdlp_;
    bool running_ = false;
    QDeadlineTimer runEnd_{QDeadlineTimer::Forever}; // the running StartUrls' time limit
    std::unique_ptr<CancelSignal> cancel_ = std::make_unique<CancelSignal>();
};
