#pragma once

#include "core/canceltoken.h"
#include "core/jobresult.h"
#include "core/quality.h"
#include "core/queueitem.h"
#include "core/reporter.h"
#include "core/settingsmodel.h"

#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class ClickLabel;
class DownloadQueue;
class QueuePanel;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class ValidationMarker;
class BusyBar;
class PageCheck;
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

    // The followed download (the one the user started last) waits or runs:
    // from Download until its result or Cancel.
    bool jobRunning() const;
    // The item the status line, step label and bar follow: the one started
    // last; 0 when none (or it was removed).
    qint64 followedId() const { return followed_; }

    // Controls, named by their role. They sit on client,
    // which scrolls when the screen is smaller than the window.
    QWidget *client = nullptr;
    QFrame *headerFrame = nullptr;
    QLabel *logo = nullptr;
    QLabel *banner = nullptr;
    QLabel *versionLabel = nullptr;
    QFrame *addressBand = nullptr;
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
    QFrame *progressBand = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *downloadButton = nullptr;
    ClickLabel *donatePicture = nullptr;
    QLabel *donateLabel = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *logToggle = nullptr; // "Show log" grows the window to show the log
    QPlainTextEdit *logView = nullptr;
    QPushButton *saveLogButton = nullptr;
    // A page of several videos: which one the quality list is of. Below the
    // form, shown only after such a check.
    QLabel *videosLabel = nullptr;
    QListWidget *videosList = nullptr;
    QPushButton *checkVideoButton = nullptr;
    // Add the ticked videos, or all of them, to the downloads.
    QPushButton *addCheckedButton = nullptr;
    QPushButton *addAllButton = nullptr;
    // The queue's items, below the form (and the videos of a page), shown
    // once it holds more than the download the window follows.
    QueuePanel *queuePanel = nullptr;

    QTimer cancelReset;        // one-shot reset after Cancel
    QString folderDialogStart; // initial folder of the folder dialog

    QList<Quality> qualities; // of the last successful check, as the quality list shows them
    QString settingsFile;   // full path of cfg.txt
    QString defaultFolder;  // default download folder
    std::unique_ptr<PageCheck> pageCheck;
    // Every Download is an item of it; saved in the state folder.
    std::unique_ptr<DownloadQueue> queue;

    // The window's record of Cancel. commandCancelled: the current command's token has
    // fired (Cancel, or a reset to ready); Check Url, Download and the error
    // state go on with one that has not. cancelResetDone: the one-shot reset after
    // Cancel has run.
    bool commandCancelled() const { return command_->isCancelled(); }
    bool cancelResetDone = false;

    // Commands.
    void checkUrl(); // the address on the clipboard
    // The address as typed or pasted (Enter in the address field).
    void checkAddress(const QString &text);
    // Checks the video selected in videosList, of the page checked last.
    void checkVideo();
    void download();
    // The videos of a page of several, each an item of the queue.
    void addVideos(bool all);
    void cancel();
    void closeWindow();
    void finishCancelReset();
    void kindChanged();
    void normalizeToggled();
    void selectFolder();
    void saveLog();
    void toggleLog();
    bool logShown() const;
    void showHelp();
    void openDonation();

    void updateMarkers();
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
    void buildControls();
    // The built-in pictures at the screen's device pixel ratio.
    void showPictures();
    // Places what shows below the form (the videos of the page, the log) one
    // under the other and grows the window to hold them.
    void layoutBelow();
    // The item a Download of the form makes, and the file it is meant to
    // become; none when a marker is red (the status says so). Throws
    // JobError when a list's text names no entry or the title makes no name.
    std::optional<QueueItem> itemFromForm(QString *target);
    // Starts the check of entry (of a page of several videos) at address.
    void startCheck(const QString &address, int entry);
    // The videos list after a check: filled when the page holds several.
    void showVideos();
    void setVideosShown(bool shown);
    // The full size when the screen's free area holds it; otherwise as much
    // as fits, with the controls scrolling.
    void fitToScreen();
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
    // The queue: read at start-up, its signals reaching the panel and, for
    // the followed item, the status line, the step label and the bar.
    void setUpQueue();
    void showQueueItem(qint64 id);
    void queueItemEnded(qint64 id, const JobResult &result);
    // Shown when the queue holds more than the followed item.
    void updateQueueShown();
    void openItemFolder(qint64 id);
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
    bool working() const { return busy_ || checking_; }
    // The end of one run of the check: a second run, or the outcome shown.
    void checkEnded(const CheckResult &result);

    // Runs a command handler: errors reach AppException, the cancel abort ends
    // the command silently, and a command never starts inside another one.
    template <typename Handler> void guarded(Handler handler, bool exclusive = false);

    std::unique_ptr<CancelToken> command_ = std::make_unique<CancelToken>();
    bool busy_ = false; // a check or a download command is running
    qint64 followed_ = 0;
    bool followedCancelled_ = false; // Cancel has stopped it
    bool addingFollowed_ = false;    // Download is adding it: its id is not known yet
    // A check has started since the followed Download: the form is the
    // next download's, and the followed one's end leaves it as it is.
    bool formReused_ = false;
    bool closing_ = false;
    bool checking_ = false;         // Check Url runs, from its press to its outcome
    bool checkRepeated_ = false;    // the running check is the second run
    QString checkAddress_;          // the address the running check reads
    bool entryChosen_ = false;      // the running check is of a video the user chose
    bool checkNoticeShown_ = false; // the running check has shown its notice
    SettingsModel settings_;        // as the settings files said when last read
    QString jobTarget_;             // the running job's file as the user asked for it
    QScrollArea *scroller_ = nullptr;
    // Running while "Download Cancelled..." is shown after Cancel; READY follows.
    QTimer cancelNotice_;
};

// The selected entry of a list, or the entry whose text was typed by hand;
// -1 when the text names no entry.
int SelectedRow(const QComboBox *box);
