#pragma once

#include "core/canceltoken.h"
#include "core/extraschoice.h"
#include "core/jobresult.h"
#include "core/quality.h"
#include "core/queueitem.h"
#include "core/reporter.h"
#include "core/settingsmodel.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class ClickLabel;
struct HandedAddresses;
class DownloadQueue;
class FollowedDownload;
class DownloadHistory;
class HistoryDialog;
class QueuePanel;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class ValidationMarker;
class BusyBar;
class PageCheck;
class QAction;
class YtdlpUpdateControl;
struct CheckResult;

// The one window of Tavrix: its controls, its commands and the controller
// that keeps them consistent. It is also the Reporter through which the page
// analysis, the pipelines and the media layer show their progress.
class MainWindow : public QWidget, public Reporter {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows, restores and activates the window (a second start asked for it).
    void bringToFront();
    // Addresses from outside the form (a second start, a drop, a paste of
    // several): one is checked, several go to the downloads.
    void takeAddresses(const HandedAddresses &handed);

    // What the form is at: each command moves it on.
    enum class State {
        Ready,     // the form is empty
        Checking,  // Check Url runs, from its press to its outcome
        Checked,   // the check found qualities: Download can start
        NotFound,  // the check found nothing
        Following, // Download has started the followed item
        Failed,    // an error is shown, kept until the next command
        Closing,   // the window is closing: nothing more is shown
    };
    State state() const { return state_; }

    // The followed download (the one the user started last) waits or runs:
    // from Download until its result or Cancel.
    bool jobRunning() const;
    // The item the status line, step label and bar follow: the one started
    // last; 0 when none (or it was removed).
    qint64 followedId() const;
    // Every Download is an item of it; saved in the state folder.
    DownloadQueue *downloads() const { return queue_.get(); }
    bool checkRunning() const;
    // "Update yt-dlp" (mainwindow_ytdlp.cpp), for a button or menu to show.
    QAction *updateYtdlpAction() const;
    // Cancel, or a reset to ready, has fired the current command's token.
    bool commandCancelled() const { return command_->isCancelled(); }

    void updateMarkers();
    // "Show log" grows the window to show the log.
    void toggleLog();

    // Reporter
    void setStatus(const QString &text) override;
    void setPosition(int percent) override;
    void showStep(const QString &caption) override;
    void log(const QString &line) override;
    void showMessage(const QString &text) override;
    void showFailure(CauseKind kind) override;

signals:
    // Every text the status line shows, whole, as it is shown.
    void statusShown(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct WindowInternals; // the tests' view of what no control shows

    // Commands.
    void checkUrl(); // the address on the clipboard
    // takeAddresses' work: check the one address, or queue them all.
    void takeHanded(const HandedAddresses &handed, bool check);
    // Each address an item of the queue, with the form's kind, format,
    // folder and normalisation, a page of several as all its videos.
    void queueAddresses(const HandedAddresses &handed);
    // One address queued as queueAddresses does, as kind and row.
    void queuePage(const QString &address, DownloadKind kind, int row);
    // The address as typed or pasted (Enter in the address field).
    void checkAddress(const QString &text);
    // Checks the video selected in videosList, of the page checked last.
    void checkVideo();
    void download();
    // The videos of a page of several, each an item of the queue.
    void addVideos(bool all);
    void cancel();
    void finishCancelReset();
    void kindChanged();
    void selectFolder();
    void saveLog();
    bool logShown() const;
    void showHelp();
    void openDonation();

    // The folder field resolved (~, relative) and its marker with the reason
    // it is red.
    void updateFolderMarker();
    QString folder() const;
    void resetToReady();
    // The one way the status line changes: its text, colour, and the
    // announcement to screen readers. Like the log and the notices, it shows
    // addresses without their credentials (WithoutUserInfo).
    void showStatus(const QString &text, const QColor &color = Qt::black);
    // The cancelled state: "Download Cancelled...", then the reset of resetToReady.
    void showCancelled();
    void AppException(const std::exception *error);
    // Closing stays closing: nothing that ends meanwhile brings the form back.
    void setState(State state);
    bool closing() const { return state_ == State::Closing; }

    void buildControls();
    void buildPanel();
    // The built-in pictures at the screen's device pixel ratio.
    void showPictures();
    // The item a Download of the form makes, and the file it is meant to
    // become; none when a marker is red (the status says so). Throws
    // JobError when a list's text names no entry or the title makes no name.
    // The kind and format row the form names; throws when typed text names none.
    std::pair<DownloadKind, int> formKindAndRow() const;
    std::optional<QueueItem> itemFromForm(QString *target);
    // Starts the check of entry (of a page of several videos) at address.
    void startCheck(const QString &address, int entry);
    // The videos list after a check: filled when the page holds several.
    void showVideos();
    void setVideosShown(bool shown);
    // The panel beside the form when the screen's free area leaves it room,
    // below otherwise; the window as the user left it there last (or the form
    // and the panel at their sizes), never larger than that area, the form
    // scrolling only where the area is smaller than it.
    void fitToScreen();
    // The window's size and the splitter's place, kept for the next start.
    void rememberPanel();
    void setUpKeyboard();
    void describeForAssistiveTools();
    void setTabOrder();
    void connectHandlers();
    void setUp();
    void runUpdateCheck();
    void saveAndClear();
    // cfg.txt to the form (a default one written when there is none).
    void applySettings();
    // The settings files beside cfg.txt, read at start-up into settings_.
    void loadSettings();
    // audio.cfg and ytdlp.cfg again, so that an edit counts for the next
    // check or download: handed to the check and to the queue.
    void refreshSettings();
    // mainwindow_settings.cpp: the settings window's action (Ctrl+,) and the
    // network settings applied to the process (speed limit, proxy).
    void setUpSettings();
    void applyNetworkSettings();
    void openSettings();
    QAction *settingsAction_ = nullptr; // made by setUpSettings, shown in the tool row

    // The queue: read at start-up, its signals reaching the panel and, for
    // the followed item, the status line, the step label and the bar.
    void setUpQueue();
    void showQueueItem(qint64 id);
    // The followed item ended: the window resets from its result, unless the
    // form has moved on to another address.
    void followedEnded(const JobResult &result);
    void openItemFolder(qint64 id); // "Show in folder"
    void openItemFile(qint64 id);
    // Asks before an item with fetched bytes is removed; false: it stays.
    bool confirmRemove(qint64 id);
    // Asks whether to stop the running downloads; false: the window stays.
    bool confirmClose();
    // A job that failed before the converter's verdict: the cause in the log,
    // the red error status, Download enabled again.
    void showJobError(CauseKind kind, const QString &cause);
    // A failure that is not the transfer's: its cause on the status line and
    // in the log; the buttons stay as they were.
    void showCause(const QString &cause);
    // A conversion that failed: the reset, then the red "STATUS: ERROR" with
    // its cause, kept until the next command.
    void showConversionFailure(const QString &cause);
    // A token that has not fired, for the command that starts now: a fired
    // one is replaced; a live one stays, with what it already ends (a check
    // still running when an error is shown must still hear Cancel).
    void renewCommand();
    // The window resets itself from the job's one result.
    void jobEnded(const JobResult &result);
    // A plain-text notice owned by the window, in its colours.
    void notice(const QString &text);
    // The job's folder was removed and its file kept as kept: asks whether
    // to make the folder again and move the file there, and does so.
    void offerFolderAgain(const QString &kept);
    // A check or a command is running.
    bool working() const { return busy_ || checkRunning(); }
    // The end of one run of the check: a second run, or the outcome shown.
    void checkEnded(const CheckResult &result);

    // Runs a command handler: errors reach AppException, the cancel abort ends
    // the command silently, and a command never starts inside another one.
    template <typename Handler> void guarded(Handler handler, bool exclusive = false);

    // Controls, named by their role (each has it as its objectName). The
    // form's sit on client, which scrolls when the screen is smaller than it.
    QWidget *client = nullptr;
    QLabel *logo = nullptr;
    QLabel *banner = nullptr;
    QLabel *addressLabel = nullptr;
    QLabel *checkingLabel = nullptr;
    BusyBar *busyBar = nullptr;
    QLineEdit *addressField = nullptr;
    QPushButton *checkUrlButton = nullptr;
    ValidationMarker *addressMarker = nullptr;
    QLabel *titleLabel = nullptr;
    QLineEdit *titleField = nullptr;
    ValidationMarker *titleMarker = nullptr;
    QLabel *qualityLabel = nullptr;
    QComboBox *qualityList = nullptr;
    ValidationMarker *qualityMarker = nullptr;
    QLabel *kindLabel = nullptr;
    QComboBox *kindList = nullptr;
    ValidationMarker *formatMarker = nullptr;
    QGroupBox *videoOptions = nullptr;
    QLabel *videoFormatLabel = nullptr;
    QComboBox *videoFormatList = nullptr;
    QGroupBox *audioOptions = nullptr;
    QLabel *audioFormatLabel = nullptr;
    QComboBox *audioFormatList = nullptr;
    QCheckBox *normalizeBox = nullptr;
    QLabel *folderLabel = nullptr;
    QLineEdit *folderField = nullptr;
    QPushButton *selectFolderButton = nullptr;
    ValidationMarker *folderMarker = nullptr;
    QLabel *stepLabel = nullptr;
    QLabel *statusLine = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *downloadButton = nullptr;
    ClickLabel *donatePicture = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *logToggle = nullptr;
    // Beside or below the form, split from it by splitter_: a row of tools,
    // then one under the other as they show: the videos of a page of
    // several, the downloads, the log.
    QWidget *panel = nullptr;
    QWidget *panelTools = nullptr;
    QWidget *videosPart = nullptr;
    QLabel *videosLabel = nullptr;
    QListWidget *videosList = nullptr;
    QPushButton *checkVideoButton = nullptr;
    // Add the ticked videos, or all of them, to the downloads.
    QPushButton *addCheckedButton = nullptr;
    QPushButton *addAllButton = nullptr;
    // The queue's items, shown once it holds more than the followed download.
    QueuePanel *queuePanel = nullptr;
    QWidget *logPart = nullptr;
    QPlainTextEdit *logView = nullptr;
    QPushButton *saveLogButton = nullptr;
    QScrollArea *scroller_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QList<QBoxLayout *> sideRows_; // the videos' list and the log, each with its buttons
    bool shownOnce_ = false;

    State state_ = State::Ready;
    std::unique_ptr<CancelToken> command_ = std::make_unique<CancelToken>();
    bool busy_ = false; // a check or a download command is running
    // The one-shot reset after Cancel, and whether it has run.
    QTimer cancelReset_;
    bool cancelResetDone_ = false;
    // Running while "Download Cancelled..." is shown after Cancel; READY follows.
    QTimer cancelNotice_;
    // Running while "STATUS: Saved: path" is shown after a download; READY follows.
    QTimer savedNotice_;
    QString folderDialogStart_; // initial folder of the folder dialog

    QList<Quality> qualities_; // of the last successful check, as the quality list shows them
    QString settingsFile_;     // full path of cfg.txt
    QString defaultFolder_;    // default download folder
    std::unique_ptr<PageCheck> pageCheck_;
    std::unique_ptr<DownloadQueue> queue_;
    std::unique_ptr<FollowedDownload> followed_;
    QHash<qint64, int> chapterCounts_; // the videos' chapters of the items Download made

    bool checkRepeated_ = false;    // the running check is the second run
    QString checkAddress_;          // the address the running check reads
    bool entryChosen_ = false;      // the running check is of a video the user chose
    bool checkNoticeShown_ = false; // the running check has shown its notice
    SettingsModel settings_;        // as the settings files said when last read
    QString jobTarget_;             // the running job's file as the user asked for it

    // yt-dlp's updates (mainwindow_ytdlp.cpp); goes first, while the queue it asks is whole.
    void setUpYtdlpUpdates();
    std::unique_ptr<YtdlpUpdateControl> ytdlpUpdates_;

    // mainwindow_tools.cpp: the panel's tool row (the settings, yt-dlp's
    // update, a download's own options).
    void setUpPanelTools();
    void openDownloadOptions();
    ExtrasChoice extras_; // what the next items keep besides (extras.cfg's, then the options')

    // mainwindow_history.cpp: the history window (Ctrl+H), one at a time,
    // and its Download again, queued as a dropped address is.
    void openHistory();
    void downloadAgain(const QString &page, const QString &format);
    QPointer<HistoryDialog> historyDialog_;
    // Where finished downloads are recorded; the queue skips by queue.cfg's
    // skip-downloaded (applyHistoryUse).
    std::shared_ptr<DownloadHistory> history_;
    void applyHistoryUse();
};

// The selected entry of a list, or the entry whose text was typed by hand;
// -1 when the text names no entry.
int SelectedRow(const QComboBox *box);
