// The settings the window hands to the whole process, and the way to the
// settings window.
#include "app/mainwindow.h"
#include "app/settingsdialog.h"
#include "app/ytdlpupdatecontrol.h"
#include "controls/validationmarker.h"

#include "core/fileutil.h"
#include "history/downloadhistory.h"
#include "pageanalysis/desktopproxy.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/proxyroute.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/downloadqueue.h"

#include <QAction>
#include <QLineEdit>

void MainWindow::setUpSettings() {
    auto *settings = new QAction(tr("Settings"), this);
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setShortcutContext(Qt::WindowShortcut);
    addAction(settings);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);
    settingsAction_ = settings;

    QString warning;
    settings_.proxy = ReadProxySettings(SettingsFolder() + ProxySettingsName(), &warning);
    if (!warning.isEmpty())
        log(warning);
    // Neither the user nor the environment names a proxy: the desktop's is
    // taken, except an automatic one, which the log names once.
    if (settings_.proxy.mode == ProxySettings::Mode::Environment) {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!EnvironmentProxies(environment).any())
            if (const QString notice = DesktopProxyOf(environment).notice; !notice.isEmpty())
                log(notice);
    }
    applyNetworkSettings();
    // Read again for the settings window; main() installed the translations.
    settings_.language = ReadLanguageSettings(SettingsFolder() + LanguageSettingsName(), nullptr);

    // The history: what a page of several run again skips, and where every
    // finished download is recorded.
    QString cause;
    history_ = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
    if (!history_)
        log(cause);
    else if (!history_->notice().isEmpty())
        log(history_->notice());
    applyHistoryUse();
}

void MainWindow::applyHistoryUse() {
    HistoryUse history;
    history.history = history_;
    history.skip = settings_.queue.skip;
    queue_->setHistory(history);
}

void MainWindow::openSettings() {
    settings_.window.folder = folder(); // the dialog shows the form's folder
    SettingsDialog dialog(settings_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SettingsModel edited = dialog.edited(nullptr);
    if (edited.window.folder != settings_.window.folder) {
        folderField->setText(edited.window.folder.isEmpty() ? defaultFolder_
                                                            : edited.window.folder);
        updateFolderMarker();
    }
    if (edited.extras != settings_.extras) {
        // New defaults for the next items; a section and subtitles only stay
        // the next download's own.
        ExtrasChoice next = edited.extras;
        next.section = extras_.section;
        next.subtitlesOnly = extras_.subtitlesOnly;
        extras_ = next;
    }
    QString failed;
    if (!SettingsDialog::Save(settings_, edited, SettingsFolder(), &failed))
        log(tr("The settings could not be written to %1").arg(failed));
    settings_ = edited;
    // The next download takes them; the limit and the downloads at once
    // hold for the running ones too.
    TransferOptions transfer;
    transfer.connections = settings_.transfer.connections;
    queue_->setTransferOptions(transfer);
    queue_->setMaxRunning(settings_.queue.parallel);
    applyHistoryUse();
    applyNetworkSettings();
    refreshSettings();
    ytdlpUpdates_->setKeepCurrent(settings_.ytdlp.keepCurrent);
}

void MainWindow::applyNetworkSettings() {
    // One limit over every download of the window, the running ones too.
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    limiter.setBytesPerSecond(settings_.transfer.limitRate);
    limiter.setShares(settings_.queue.parallel);
    // The connections every download shares to one host.
    NetworkContext::current().hostBudget().setPerHost(settings_.transfer.connectionsPerHost);
    // The proxy: for every request from now on.
    QString cause;
    std::optional<QNetworkProxy> proxy = ProxyOfSetting(settings_.proxy, &cause);
    if (!cause.isEmpty()) {
        // Never straight past a proxy the user asked for: a proxy nobody
        // answers on, so that every request fails naming it.
        log(ProxySettingsName() + QStringLiteral(": ") + cause);
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 0);
    }
    NetworkContext::current().setProxyAuthorities(settings_.proxy.caFile);
    NetworkContext::current().setProxy(proxy);
}
