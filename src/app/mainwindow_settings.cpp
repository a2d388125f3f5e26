// The settings the window hands to the whole process, and the way to the
// settings window.
#include "app/mainwindow.h"

#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"

void MainWindow::setUpSettings() {
    applyNetworkSettings();
}

void MainWindow::applyNetworkSettings() {
    // One limit over every download of the window, the running ones too.
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    limiter.setBytesPerSecond(settings_.transfer.limitRate);
    limiter.setShares(settings_.queue.parallel);
}
