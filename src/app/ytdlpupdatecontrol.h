#pragma once

#include "pipelines/ytdlpkeepcurrent.h"
#include "pipelines/ytdlpupdate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;

// The window's way to bring yt-dlp up to date: the "Update yt-dlp" action
// (objectName "updateYtdlpAction", for whichever button or menu shows it)
// and "keep yt-dlp current" in the background. Both replace the yt-dlp in
// use only while busy() says no download runs. The action's outcome shows
// in a message box of its own (plain text, window-modal, never blocking the
// event loop); every step goes to log. The window owns it and outlives it.
class YtdlpUpdateControl : public QObject {
    Q_OBJECT
public:
    YtdlpUpdateControl(QWidget *window, std::function<bool()> busy,
                       std::function<void(const QString &)> log);
    ~YtdlpUpdateControl() override;

    QAction *updateAction() const { return action_; }

    // ytdlp.cfg's keep-yt-dlp-current.
    void setKeepCurrent(bool on);
    // The jobs ended: a look that was due may go now.
    void jobsEnded();

    // "Update yt-dlp": false, and nothing started, while one runs.
    bool updateNow();

signals:
    void updateFinished(const YtdlpUpdateResult &result);

private:
    void showOutcome(const YtdlpUpdateResult &result);

    QWidget *window_;
    QAction *action_;
    std::function<bool()> busy_;
    std::function<void(const QString &)> log_;
    std::unique_ptr<YtdlpUpdate> update_;
    YtdlpKeepCurrent keep_;
};
