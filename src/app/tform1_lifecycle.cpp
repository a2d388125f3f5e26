// Start-up, close, the error handler and the wiring of the commands.
#include "app/accessibility.h"
#include "app/clicklabel.h"
#include "app/desktopnotice.h"
#include "app/tform1.h"
#include "controls/tzorvwait.h"
#include "core/downloadfolder.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/joblock.h"
#include "core/settings.h"
#include "media/ffmpegrunner.h"
#include "media/normalizer.h"
#include "pageanalysis/uyoutube.h"
#include "pipelines/downloadjob.h"
#include "pipelines/transfersettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QWindow>

// Starts the window, routes its commands, shows how a job or an error ended and saves the settings
// on closing. The constructor builds the controls before wiring them, and FormCreate then restores
// the saved choices. Clicks, the reset timer and list changes pass through guarded(), which turns
// an exception into the red error state; a started job reports later, through jobEnded. command_
// ties these paths together: firing it ends a running check or job, and renewCommand provides a
// live token for the next. Once closing_ is set, failures are no longer shown.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Youtube(std::make_unique<UYoutube>()), Runner(std::make_unique<FfmpegRunner>(*this)),
      AudioNormalizer(std::make_unique<Normalizer>(*this)) {
    Runner->setNormalizer(AudioNormalizer.get());
    // The address caption goes at the end of every converter run; the
    // reset to ready shows it again.
    connect(Runner.get(), &FfmpegRunner::converted, this, [this] { Label1->clear(); });
    InstallAccessibility();
    buildControls();
    setTabOrder();
    setUpKeyboard();
    connectHandlers();
    FormCreate();
}

// Defined here, where the classes held by the unique_ptr members are complete; the header only
// declares them.
TForm1::~TForm1() = default;

// Only the exclusive commands, Check Url and Download, are turned away while working() holds;
// Cancel and Close must still get through. busy_ covers just the handler's own run: after it
// returns, checking_ or jobLock_ keeps working() true until the result comes.
template <typename Handler> void TForm1::guarded(Handler handler, bool exclusive) {
    if (exclusive && working())
        return;
    // Restored at the end and not simply cleared, so that a handler running inside an exclusive
    // one leaves busy_ set.
    const bool wasBusy = busy_;
    if (exclusive)
        busy_ = true;
    try {
        handler();
    } catch (const CancelAbort &) {
        // The user cancelled: the command ends without a message.
    } catch (const std::exception &error) {
        if (!closing_)
            AppException(&error);
    } catch (...) {
        if (!closing_)
            AppException(nullptr);
    }
    busy_ = wasBusy;
}

void TForm1::connectHandlers() {
    auto bind = [this](QPushButton *b, void (TForm1::*handler)(), bool exclusive = false) {
        // The inner lambda copies handler and exclusive, because the parameters of bind are gone
        // when the click comes.
        connect(b, &QPushButton::clicked, this,
                [this, handler, exclusive] { guarded([&] { (this->*handler)(); }, exclusive); });
    };
    bind(bffd1, &TForm1::bffd1Click, true);
    bind(bffd3, &TForm1::bffd3Click, true);
    bind(bffd2, &TForm1::bffd2Click);
    bind(bffd4, &TForm1::bffd4Click);
    bind(ZorvSwitch11, &TForm1::ZorvSwitch11Click);
    bind(Button1, &TForm1::Button1Click);
    bind(Button5, &TForm1::Button5Click);
    connect(Image2, &ClickLabel::clicked, this, [this] { guarded([this] { Image2Click(); }); });
    connect(&cancelar, &QTimer::timeout, this, [this] { guarded([this] { cancelarTimer(); }); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { ComboBox2Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { guarded([this] { CheckBox1Change(); }); });
}

void TForm1::setUpKeyboard() {
    // Enter presses the focused button, as Space does.
    for (QPushButton *b : Client->findChildren<QPushButton *>())
        b->setAutoDefault(true);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // With nothing running Escape does nothing, since Cancel would also clear the address and
        // the title.
        if (working())
            bffd2->click();
    });
}

void TForm1::FormCreate() {
    // Each step runs on its own: one that fails must not leave the window half set up.
    guarded([this] { RunUpdateCheck(); });
    guarded([this] { QDir().mkpath(SettingsFolder()); });
    Fitxer = SettingsFolder() + QStringLiteral("cfg.txt");
    QString transferWarning;
    transferOptions_ =
        ReadTransferSettings(SettingsFolder() + TransferSettingsName(), &transferWarning);
    if (!transferWarning.isEmpty())
        qWarning("Tavrix: %s", qPrintable(transferWarning));
    guarded([this] {
        Youtube->DameQuitos(
            {QCoreApplication::applicationDirPath() + QLatin1Char('/'), SettingsFolder()});
    });
    QPixmap donate(QStringLiteral(":/images/donate.png"));
    // Pixels of pure magenta become transparent.
    donate.setMask(donate.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    Image2->setPixmap(donate);
    ProgressBar1->setMaximum(100);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    fitToScreen();
    Image3->move((Client->width() - Image3->width()) / 2, Image3->y());
    // downloadto is still empty here, so jv5 starts as off. The timer started by this call repeats
    // the reset about 100 ms later, when the folder has been filled in. The token stays fired
    // until the first command renews it.
    CancelTexts();
    Urls.clear();
    // Must precede applySettings, which uses it when no folder is saved.
    MyAppExe = DefaultDownloadFolder();
    guarded([this] { applySettings(); });
    if (QString why; !MakeDefaultDownloadFolder(downloadto->text(), MyAppExe, &why)) {
        qWarning("Tavrix: %s", qPrintable(why));
        log(why);
    }
    // applySettings blocks the signal of ComboBox2, so the option group that fits the restored
    // choice is enabled here.
    ComboBox2Change();
    jsdFolder = downloadto->text();
    Youtube->MStat = this;
}

// The lines count by position: 0 folder, 1 video or audio, 2 video format, 3 audio format, 4
// normalisation. They are read by index, so either source has to deliver at least five.
void TForm1::applySettings() {
    QStringList lines;
    if (QFileInfo::exists(Fitxer)) {
        QString warning;
        lines = ReadSettingsLines(Fitxer, &warning);
        if (!warning.isEmpty()) {
            qWarning("Tavrix: %s", qPrintable(warning));
            log(warning);
        }
    } else {
        lines = DefaultSettingsLines(MyAppExe);
        WriteSettingsLines(Fitxer, lines);
    }
    downloadto->setText(lines[0].isEmpty() ? MyAppExe : lines[0]);
    const QSignalBlocker kindBlocker(ComboBox2);
    ComboBox2->setCurrentIndex(
        SettingsIndex(lines[1], ComboBox2->count(), ComboBox2->currentIndex()));
    ComboBox4->setCurrentIndex(
        SettingsIndex(lines[2], ComboBox4->count(), ComboBox4->currentIndex()));
    ComboBox3->setCurrentIndex(
        SettingsIndex(lines[3], ComboBox3->count(), ComboBox3->currentIndex()));
    // An empty line leaves the box ticked, as buildControls set it; "1" ticks it and other text
    // clears it.
    if (!lines[4].isEmpty()) {
        const QSignalBlocker boxBlocker(CheckBox1);
        CheckBox1->setChecked(lines[4] == QLatin1String("1"));
    }
}

// The native window behind windowHandle() exists by the time of a show event. Every show passes
// here again, and the unique connection keeps fitToScreen from being connected twice.
void TForm1::showEvent(QShowEvent *event) {
    // Moved to another screen, the window fits that one.
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm1::fitToScreen,
            Qt::UniqueConnection);
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    // Set before the token fires, so that whatever the firing sets off already sees that the
    // window is closing.
    closing_ = true;
    cancelar.stop();
    // A check or a job still running ends here, as on Cancel: the transfer
    // aborts, child processes end and temporary files go.
    command_->fire();

    Settings settings;
    settings.folder = downloadto->text();
    settings.kindIndex = ItemIndex(ComboBox2);
    settings.videoIndex = ItemIndex(ComboBox4);
    settings.audioIndex = ItemIndex(ComboBox3);
    settings.normalize = CheckBox1->isChecked();

    txtLink->clear();
    txtVideoTitle->clear();
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    bffd1->setEnabled(true);
    bffd3->setEnabled(false);
    ProgressBar1->setValue(0);

    // applySettings creates the file at start-up; if it is missing now, nothing is saved.
    if (QFileInfo::exists(Fitxer) && !WriteSettingsLines(Fitxer, SettingsToLines(settings)))
        qWarning("Tavrix: could not write %s", qPrintable(Fitxer));
}

void TForm1::AppException(const std::exception *error) {
    // The JobError texts are built with toStdString(), which gives UTF-8, so they are read back as
    // UTF-8.
    showJobError(error ? QString::fromUtf8(error->what())
                       : QStringLiteral("an unexpected failure"));
}

// Unlike CancelTexts, this keeps the address, the title and the qualities with their Urls, so
// Download can be pressed again without a new check.
void TForm1::showJobError(const QString &cause) {
    qWarning("Tavrix: %s", qPrintable(cause));
    log(QStringLiteral("Error: ") + cause);
    endJob();
    ProgressBar1->setValue(0);
    txtLink->setFocus();
    setStatusColor(QColor(255, 0, 0));
    Label5->setText(QStringLiteral("STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again."));
    // Paints the red status at once, because the sleep blocks the event loop and would hold back
    // an ordinary update.
    repaint();
    QThread::msleep(200);
    bffd1->setEnabled(true);
    bffd3->setEnabled(true);
    renewCommand();
    if (isMinimized())
        showNormal();
}

void TForm1::showConversionFailure() {
    CancelTexts();
    // The reset armed the one-shot timer, whose "READY" would make a failure
    // look like a success.
    cancelar.stop();
    // Has to follow CancelTexts, which sets the colour to black and the text to READY.
    setStatusColor(QColor(255, 0, 0));
    Label5->setText(QStringLiteral("STATUS: ERROR"));
}

// A new token has no connections, so a command connects to its cancelled signal after this call,
// as bffd1Click and bffd3Click do.
void TForm1::renewCommand() {
    if (command_->isCancelled())
        command_ = std::make_unique<CancelToken>();
}

// job_ is emptied before the result is handled. CancelTexts fires the token, which leads to
// endJob, and showJobError calls endJob itself; either would delete the job inside its own signal
// if job_ still held it.
void TForm1::jobEnded(const JobResult &result) {
    // Its signal is still being delivered: it goes once that is over.
    if (job_)
        job_.release()->deleteLater();
    jobLock_.reset();
    switch (result.status) {
    case JobResult::Status::Done:
        CancelTexts();
        log(QStringLiteral("Saved: ") + result.path);
        NotifyDesktop(QStringLiteral("Saved: ") + QFileInfo(result.path).fileName());
        break;
    case JobResult::Status::Failed:
        if (closing_)
            break;
        // The conversion has logged its verdict and cause already.
        if (result.conversionFailed)
            showConversionFailure();
        else
            showJobError(result.error);
        break;
    case JobResult::Status::Cancelled:
        // Cancel has reset the window already.
        break;
    }
}

void TForm1::notice(const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    // Keeps characters such as < in the text from being taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setPalette(palette());
    // Events are still handled while the box is open, so a timer or a job's result can arrive
    // before exec() returns.
    box.exec();
}

void TForm1::BringToFront() {
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm1::setStatusColor(const QColor &color) {
    // Changing a copy of the label's palette keeps the background that statusLabel gave it.
    QPalette palette = Label5->palette();
    palette.setColor(QPalette::WindowText, color);
    Label5->setPalette(palette);
}
