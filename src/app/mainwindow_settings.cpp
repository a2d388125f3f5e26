// The settings the window hands to the whole process, and the way to the
// settings window.
#include "app/mainwindow.h"

#include "core/fileutil.h"
#include "history/downloadhistory.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/proxyroute.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/downloadqueue.h"

void MainWindow::setUpSettings() {
    QString warning;
    settings_.proxy = ReadProxySettings(SettingsFolder() + ProxySettingsName(), &warning);
    if (!warning.isEmpty())
        log(warning);
    applyNetworkSettings();

    // The history: what a page of several run again skips, and where every
    // finished download is recorded.
    QString cause;
    HistoryUse history;
    history.history = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
    if (!history.history)
        log(cause);
    else if (!history.history->notice().isEmpty())
        log(history.history->notice());
    queue_->setHistory(history);
}

void MainWindow::applyNetworkSettings() {
    // One limit over every download of the window, the running ones too.
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    limiter.setBytesPerSecond(settings_.transfer.limitRate);
    limiter.setShares(settings_.queue.parallel);
    // The proxy: for every request from now on.
    QString cause;
    std::optional<QNetworkProxy> proxy = ProxyOfSetting(settings_.proxy, &cause);
    if (!cause.isEmpty()) {
        // Never straight past a proxy the user asked for: a proxy nobody
        // answers on, so that every request fails naming it.
        log(ProxySettingsName() + QStringLiteral(": ") + cause);
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 0);
    }
    NetworkContext::current().setProxy(proxy);
}
