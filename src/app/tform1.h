#pragma once

#include "core/canceltoken.h"
#include "core/jobresult.h"
#include "core/jobstate.h"
#include "core/reporter.h"
#include "pipelines/transferoptions.h"

#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>

class ClickLabel;
class DownloadJob;
class FfmpegRunner;
class JobLock;
class Normalizer;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TJvSwitch;
class TMZorvWait;
class UYoutube;
struct CheckResult;

// The one window of Tavrix: its controls, its commands and the controller
// that keeps them consistent. It is also the Reporter through which the page
// analysis, the pipelines and the media layer show their progress.
class TForm1 : public QWidget, public Reporter {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Shows, restores and activates the window (a second start asked for it).
    void BringToFront();

    // A Download's job is running: from Download until its result or Cancel.
    bool jobRunning() const { return bool(job_); }

    // Controls, named as everywhere else in the program. They sit on Client,
    // which scrolls when the screen is smaller than the window.
    QWidget *Client = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *Label12 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label9 = nullptr;
    TMZorvWait *mw1 = nullptr;
    QLineEdit *txtLink = nullptr;
    QPushButton *bffd1 = nullptr;
    TJvSwitch *jv1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtVideoTitle = nullptr;
    TJvSwitch *jv2 = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    TJvSwitch *jv4 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    TJvSwitch *jv3 = nullptr;
    QGroupBox *gvc = nullptr;
    QLabel *Label10 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    QGroupBox *gac = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *downloadto = nullptr;
    QPushButton *ZorvSwitch11 = nullptr;
    TJvSwitch *jv5 = nullptr;
    QLabel *step = nullptr;
    QLabel *Label5 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label7 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *bffd3 = nullptr;
    ClickLabel *Image2 = nullptr;
    QLabel *Label8 = nullptr;
    QPushButton *bffd2 = nullptr;
    QPushButton *bffd4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

    QTimer cancelar;   // one-shot reset after Cancel
    QString jsdFolder; // initial folder of the folder dialog

    JobState State;   // of the running job
    QStringList Urls; // stream addresses of the last successful check
    QString Fitxer;   // full path of cfg.txt
    QString MyAppExe; // default download folder
    std::unique_ptr<UYoutube> Youtube;
    std::unique_ptr<FfmpegRunner> Runner;
    std::unique_ptr<Normalizer> AudioNormalizer;

    // The window's record of Cancel. FCancel: the current command's token has
    // fired (Cancel, or a reset to ready); Check Url, Download and the error
    // state go on with one that has not. Cancelado: the one-shot reset after
    // Cancel has run.
    bool FCancel() const { return command_->isCancelled(); }
    bool Cancelado = false;

    // Commands.
    void bffd1Click();
    void bffd3Click();
    void bffd2Click();
    void bffd4Click();
    void cancelarTimer();
    void ComboBox2Change();
    void CheckBox1Change();
    void ZorvSwitch11Click();
    void Button1Click();
    void Button5Click();
    void Image2Click();

    void CheckBoxes();
    void CancelTexts();
    // The cancelled state: "Download Cancelled...", then the reset of CancelTexts.
    void showCancelled();
    void AppException(const std::exception *error);

    // Reporter
    JobState &job() override { return State; }
    void setStatus(const QString &text) override;
    void setPosition(int percent) override;
    void showStep(const QString &caption) override;
    void log(const QString &line) override;
    void showMessage(const QString &text) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    // The full size when the screen's free area holds it; otherwise as much
    // as fits, with the controls scrolling.
    void fitToScreen();
    void setUpKeyboard();
    void describeForAssistiveTools();
    void setTabOrder();
    void connectHandlers();
    void FormCreate();
    void RunUpdateCheck();
    void FormClose();
    void applySettings();
    // Ends the running job, if any (child process, temporary files), and
    // releases the job lock.
    void endJob();
    // A job that failed before the converter's verdict: the cause in the log,
    // the red error status, Download enabled again.
    void showJobError(const QString &cause);
    void setStatusColor(const QColor &color);
    // A conversion that failed: the reset, then the red "STATUS: ERROR",
    // kept until the next command.
    void showConversionFailure();
    // A token that has not fired, for the command that starts now: a fired
    // one is replaced; a live one stays, with what it already ends (a check
    // still running when an error is shown must still hear Cancel).
    void renewCommand();
    // The window resets itself from the job's one result.
    void jobEnded(const JobResult &result);
    // A plain-text notice owned by the window, in its colours.
    void notice(const QString &text);
    // A check or a download job is running.
    bool working() const { return busy_ || checking_ || jobLock_; }
    // The end of one run of the check: a second run, or the outcome shown.
    void checkEnded(const CheckResult &result);

    // Runs a command handler: errors reach AppException, the cancel abort ends
    // the command silently, and a command never starts inside another one.
    template <typename Handler> void guarded(Handler handler, bool exclusive = false);

    std::unique_ptr<CancelToken> command_ = std::make_unique<CancelToken>();
    bool busy_ = false; // a check or a download command is running
    // Held from Download until the job ends: the temporary names are shared
    // with tavrix-cli jobs of the same user.
    std::unique_ptr<JobLock> jobLock_;
    bool closing_ = false;
    bool checking_ = false;           // Check Url runs, from its press to its outcome
    bool checkRepeated_ = false;      // the running check is the second run
    QString checkAddress_;            // the address the running check reads
    bool checkNoticeShown_ = false;   // the running check has shown its notice
    TransferOptions transferOptions_; // for the transfers of later jobs
    // Declared after the runner it uses, so it goes first.
    std::unique_ptr<DownloadJob> job_;
    QScrollArea *scroller_ = nullptr;
};

// The selected entry of a list, or the entry whose text was typed by hand;
// -1 when the text names no entry.
int ItemIndex(const QComboBox *box);
