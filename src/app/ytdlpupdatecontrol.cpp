/*
 * Brings yt-dlp up to date in two ways that share the busy test and the log. The user's way runs
 * through updateNow(), which disables the action, reports in a box and emits updateFinished. The
 * background way belongs to keep_, which setKeepCurrent() switches and jobsEnded() nudges; its
 * result goes to the log alone.
 */
#include "app/ytdlpupdatecontrol.h"

#include "pipelines/ytdlpstore.h"

#include <QAction>
#include <QMessageBox>
#include <QWidget>

// Members are built in the order of their declaration, so busy_ is already filled when keep_ gets
// it; declaring keep_ first would break that.
YtdlpUpdateControl::YtdlpUpdateControl(QWidget *window, std::function<bool()> busy,
                                       std::function<void(const QString &)> log)
    : window_(window), action_(new QAction(tr("Update yt-dlp"), this)), busy_(std::move(busy)),
      log_(std::move(log)), keep_(busy_) {
    TidyYtdlpFolder(); // what an update killed with the program left
    action_->setObjectName(QStringLiteral("updateYtdlpAction"));
    action_->setToolTip(tr("Fetch yt-dlp's latest release, check its signature and use it"));
    connect(action_, &QAction::triggered, this, [this] { updateNow(); });
    connect(&keep_, &YtdlpKeepCurrent::logLine, this, [this](const QString &line) { log_(line); });
    connect(&keep_, &YtdlpKeepCurrent::finished, this, [this](const YtdlpUpdateResult &result) {
        // In the background: the log says it, no box interrupts the user.
        log_(result.outcome == YtdlpUpdateResult::Outcome::Refused
                 ? tr("yt-dlp not updated: %1").arg(result.cause)
                 : result.cause);
    });
}

YtdlpUpdateControl::~YtdlpUpdateControl() = default;

void YtdlpUpdateControl::setKeepCurrent(bool on) {
    if (on != keep_.enabled())
        keep_.setEnabled(on);
}

void YtdlpUpdateControl::jobsEnded() {
    keep_.startIfDue();
}

bool YtdlpUpdateControl::updateNow() {
    // A non-null update_ is the mark of a running update.
    if (update_)
        return false;
    update_ = std::make_unique<YtdlpUpdate>();
    // Asked when the update wants to replace the program, not now; an empty busy_ counts as idle.
    update_->setMayReplace([this] { return !busy_ || !busy_(); });
    connect(update_.get(), &YtdlpUpdate::logLine, this,
            [this](const QString &line) { log_(line); });
    connect(update_.get(), &YtdlpUpdate::finished, this, [this](const YtdlpUpdateResult &result) {
        // The update is still emitting this signal, so it is deleted later from the event loop.
        // Releasing it first empties update_, and a slot of updateFinished may call updateNow()
        // again.
        update_.release()->deleteLater();
        action_->setEnabled(true);
        log_(result.outcome == YtdlpUpdateResult::Outcome::Refused
                 ? tr("yt-dlp not updated: %1").arg(result.cause)
                 : result.cause);
        showOutcome(result);
        emit updateFinished(result);
    });
    action_->setEnabled(false);
    update_->start();
    return true;
}

void YtdlpUpdateControl::showOutcome(const YtdlpUpdateResult &result) {
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (result.outcome) {
    case YtdlpUpdateResult::Outcome::Installed:
        text = tr("yt-dlp %1 is installed and in use.").arg(result.version);
        break;
    case YtdlpUpdateResult::Outcome::Current:
        text = tr("yt-dlp is up to date: %1.").arg(result.cause);
        break;
    case YtdlpUpdateResult::Outcome::Refused:
        icon = QMessageBox::Warning;
        text =
            tr("yt-dlp was not updated: %1.\n\nThe yt-dlp in use is unchanged.").arg(result.cause);
        break;
    }
    auto *box = new QMessageBox(icon, window_->windowTitle(), text, QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("ytdlpUpdateBox"));
    box->setTextFormat(Qt::PlainText); // the cause may quote a server
    // open() returns at once, so the box frees itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
