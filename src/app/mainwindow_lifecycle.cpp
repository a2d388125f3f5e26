// Start-up, close, the error handler and the wiring of the commands.
#include "app/accessibility.h"
#include "app/addressintake.h"
#include "app/boxtext.h"
#include "app/clicklabel.h"
#include "app/failuretext.h"
#include "app/followeddownload.h"
#include "app/mainwindow.h"
#include "app/normalizemenu.h"
#include "app/queuepanel.h"
#include "app/windowpalette.h"
#include "app/ytdlpupdatecontrol.h"
#include "controls/busybar.h"
#include "core/downloadfolder.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/statefolder.h"
#include "core/userinfo.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/downloadqueue.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      pageCheck_(std::make_unique<PageCheck>()),
      queue_(std::make_unique<DownloadQueue>(StateFolder() + QStringLiteral("queue.json"))),
      followed_(std::make_unique<FollowedDownload>(*queue_)) {
    InstallAccessibility();
    buildControls();
    setTabOrder();
    setUpKeyboard();
    connectHandlers();
    setUpYtdlpUpdates();
    setUp();
    setUpSettings();
    setUpPanelTools();
}

MainWindow::~MainWindow() {
    // The queue outlives the followed download's controller (its members go
    // in reverse order) and may still report while it pauses its items: the
    // window hears no more of it.
    if (queue_)
        disconnect(queue_.get(), nullptr, this, nullptr);
}

template <typename Handler> void MainWindow::guarded(Handler handler, bool exclusive) {
    if (exclusive && working())
        return;
    const bool wasBusy = busy_;
    if (exclusive)
        busy_ = true;
    try {
        handler();
    } catch (const CancelAbort &) {
        // The user cancelled: the command ends without a message.
    } catch (const std::exception &error) {
        if (!closing())
            AppException(&error);
    } catch (...) {
        if (!closing())
            AppException(nullptr);
    }
    busy_ = wasBusy;
}

void MainWindow::connectHandlers() {
    auto bind = [this](QPushButton *b, void (MainWindow::*handler)(), bool exclusive = false) {
        connect(b, &QPushButton::clicked, this,
                [this, handler, exclusive] { guarded([&] { (this->*handler)(); }, exclusive); });
    };
    bind(checkUrlButton, &MainWindow::checkUrl, true);
    bind(downloadButton, &MainWindow::download, true);
    bind(cancelButton, &MainWindow::cancel);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    bind(selectFolderButton, &MainWindow::selectFolder);
    bind(saveLogButton, &MainWindow::saveLog);
    bind(logToggle, &MainWindow::toggleLog);
    bind(checkVideoButton, &MainWindow::checkVideo, true);
    connect(addCheckedButton, &QPushButton::clicked, this,
            [this] { guarded([this] { addVideos(false); }); });
    connect(addAllButton, &QPushButton::clicked, this,
            [this] { guarded([this] { addVideos(true); }); });
    // Enter or a double click on a video checks it, as its button does.
    connect(videosList, &QListWidget::itemActivated, this,
            [this] { guarded([this] { checkVideo(); }, true); });
    // Enter in the address field checks what it holds.
    connect(addressField, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { checkAddress(addressField->text()); }, true); });
    connect(new AddressIntake(this, addressField), &AddressIntake::handed, this,
            &MainWindow::takeAddresses);
    connect(folderField, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { updateFolderMarker(); }); });
    bind(helpButton, &MainWindow::showHelp);
    connect(donatePicture, &ClickLabel::clicked, this,
            [this] { guarded([this] { openDonation(); }); });
    connect(&cancelReset_, &QTimer::timeout, this,
            [this] { guarded([this] { finishCancelReset(); }); });
    cancelNotice_.setSingleShot(true);
    cancelNotice_.setInterval(1500);
    savedNotice_.setSingleShot(true);
    savedNotice_.setInterval(3000);
    connect(&savedNotice_, &QTimer::timeout, this, [this] {
        if (statusLine->accessibleName().startsWith(tr("STATUS: Saved: %1").arg(QString())))
            showStatus(tr("STATUS: READY"));
    });
    connect(&cancelNotice_, &QTimer::timeout, this, [this] {
        if (statusLine->accessibleName() == tr("STATUS: Download Cancelled..."))
            showStatus(tr("STATUS: READY"));
    });
    connect(kindList, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { kindChanged(); }); });
    connect(normalizeBox, &QCheckBox::toggled, this, [this](bool checked) {
        guarded([this, checked] { followed_->setNormalize(checked); });
    });
}

void MainWindow::setUpKeyboard() {
    // Enter presses the focused button, as Space does.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(true);
    // Enter held down presses once: its repeats queue no further checks.
    addressField->installEventFilter(this);
    // Alt and a row's number go to that row's field; Ctrl+L, as in a
    // browser, back to the address.
    const std::pair<QKeySequence, QWidget *> rows[] = {
        {QKeySequence(Qt::ALT | Qt::Key_1), addressField},
        {QKeySequence(Qt::CTRL | Qt::Key_L), addressField},
        {QKeySequence(Qt::ALT | Qt::Key_2), titleField},
        {QKeySequence(Qt::ALT | Qt::Key_3), qualityList},
        {QKeySequence(Qt::ALT | Qt::Key_4), kindList},
        {QKeySequence(Qt::ALT | Qt::Key_5), folderField},
        {QKeySequence(Qt::ALT | Qt::Key_6), downloadButton},
    };
    for (const auto &[keys, target] : rows) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, target,
                [target] { target->setFocus(Qt::ShortcutFocusReason); });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (working() || jobRunning())
            cancelButton->click();
    });
}

void MainWindow::setUp() {
    // Each step runs on its own: one that fails must not leave the window half set up.
    guarded([this] { runUpdateCheck(); });
    guarded([this] { QDir().mkpath(SettingsFolder()); });
    settingsFile_ = SettingsFolder() + WindowSettingsName();
    InstallNormalizeMenu(normalizeBox, SettingsFolder() + AudioSettingsName(),
                         [this](const AudioOptions &options) {
                             settings_.audio = options;
                             queue_->setAudioOptions(options);
                         });
    loadSettings();
    progressBar->setMaximum(100);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    fitToScreen();
    banner->move((client->width() - banner->width()) / 2, banner->y());
    resetToReady();
    qualities_.clear();
    defaultFolder_ = DefaultDownloadFolder();
    guarded([this] { applySettings(); });
    if (QString why; !MakeDefaultDownloadFolder(folderField->text(), defaultFolder_, &why)) {
        qWarning("Tavrix: %s", qPrintable(why));
        log(why);
    }
    kindChanged();
    folderDialogStart_ = folderField->text();
    pageCheck_->reporter = this;
    setUpQueue();
}

void MainWindow::loadSettings() {
    QString warning;
    settings_.transfer = ReadTransferSettings(SettingsFolder() + TransferSettingsName(), &warning);
    if (!warning.isEmpty())
        qWarning("Tavrix: %s", qPrintable(warning));
    warning.clear();
    settings_.queue = ReadQueueSettings(SettingsFolder() + QueueSettingsName(), &warning);
    if (!warning.isEmpty()) {
        qWarning("Tavrix: %s", qPrintable(warning));
        log(warning);
    }
    guarded([this] {
        settings_.removal = ReadRemovalList(
            {QCoreApplication::applicationDirPath() + QLatin1Char('/'), SettingsFolder()});
    });
    pageCheck_->setRemovalList(settings_.removal);
    refreshSettings();
}

void MainWindow::refreshSettings() {
    QString warning;
    settings_.audio = ReadAudioSettings(SettingsFolder() + AudioSettingsName(), &warning);
    if (!warning.isEmpty())
        log(warning);
    QStringList warnings;
    settings_.ytdlp = ReadYtdlpConfig(SettingsFolder() + YtdlpConfigName(), &warnings);
    for (const QString &line : warnings)
        log(line);
    pageCheck_->setYtdlpOptions(settings_.ytdlp);
    queue_->setAudioOptions(settings_.audio);
    queue_->setYtdlpOptions(settings_.ytdlp);
    ytdlpUpdates_->setKeepCurrent(settings_.ytdlp.keepCurrent);
}

void MainWindow::applySettings() {
    if (QFileInfo::exists(settingsFile_)) {
        QString warning;
        settings_.window = ReadWindowSettings(settingsFile_, &warning);
        if (!warning.isEmpty()) {
            qWarning("Tavrix: %s", qPrintable(warning));
            log(warning);
        }
    } else {
        settings_.window = DefaultWindowSettings(defaultFolder_);
        WriteWindowSettings(settingsFile_, settings_.window);
    }
    const WindowSettings &window = settings_.window;
    folderField->setText(window.folder.isEmpty() ? defaultFolder_ : window.folder);
    // A row the list does not have keeps the list's default.
    const auto choose = [](QComboBox *list, int row) {
        if (row >= 0 && row < list->count())
            list->setCurrentIndex(row);
    };
    const QSignalBlocker kindBlocker(kindList);
    choose(kindList, window.kindIndex);
    choose(videoFormatList, window.videoIndex);
    choose(audioFormatList, window.audioIndex);
    if (window.normalize) {
        const QSignalBlocker boxBlocker(normalizeBox);
        normalizeBox->setChecked(*window.normalize);
    }
}

void MainWindow::showEvent(QShowEvent *event) {
    // Moved to another screen, the window fits that one, once the move is
    // done with the window's geometry.
    connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::fitToScreen,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // A screen of another density: the pictures are drawn again for it.
    connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::showPictures,
            Qt::UniqueConnection);
    // Fitted again once the window manager's frame is known.
    if (!event->spontaneous() && !shownOnce_) {
        shownOnce_ = true;
        QMetaObject::invokeMethod(this, &MainWindow::fitToScreen, Qt::QueuedConnection);
    }
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!closing() && !confirmClose()) {
        event->ignore();
        return;
    }
    saveAndClear();
    // What still runs stops, its partial files kept; the next start shows it paused.
    queue_->pauseAll();
    event->accept();
}

void MainWindow::saveAndClear() {
    rememberPanel();
    setState(State::Closing);
    cancelReset_.stop();
    cancelNotice_.stop();
    savedNotice_.stop();
    // A check still running ends here, as on Cancel.
    command_->fire();

    WindowSettings &settings = settings_.window;
    settings.folder = folder();
    settings.kindIndex = SelectedRow(kindList);
    settings.videoIndex = SelectedRow(videoFormatList);
    settings.audioIndex = SelectedRow(audioFormatList);
    settings.normalize = normalizeBox->isChecked();

    addressField->clear();
    titleField->clear();
    qualityList->clear();
    qualityList->setEditText(QString());
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(false);
    progressBar->setValue(0);

    if (QFileInfo::exists(settingsFile_) && !WriteWindowSettings(settingsFile_, settings))
        qWarning("Tavrix: could not write %s", qPrintable(settingsFile_));
}

void MainWindow::AppException(const std::exception *error) {
    showCause(error ? QString::fromUtf8(error->what()) : tr("an unexpected failure"));
}

void MainWindow::showCause(const QString &cause) {
    qWarning("Tavrix: %s", qPrintable(WithoutUserInfo(cause)));
    log(tr("Error: %1").arg(cause));
    showStatus(CauseStatus(cause), kErrorRed);
    renewCommand(); // the error state hears the next Cancel
    if (isMinimized())
        showNormal();
}

void MainWindow::showJobError(CauseKind kind, const QString &cause) {
    qWarning("Tavrix: %s", qPrintable(WithoutUserInfo(cause)));
    log(tr("Error: %1").arg(cause));
    setState(State::Failed);
    progressBar->setValue(0);
    showStatus(JobErrorStatus(kind, cause), kErrorRed);
    checkUrlButton->setEnabled(true);
    downloadButton->setEnabled(true);
    cancelButton->setFocus(); // the status asks for Cancel
    renewCommand();
    if (isMinimized())
        showNormal();
}

void MainWindow::showConversionFailure(const QString &cause) {
    resetToReady();
    // The reset armed the one-shot timer, whose "READY" would make a failure
    // look like a success.
    cancelReset_.stop();
    setState(State::Failed);
    showStatus(cause.isEmpty() ? tr("STATUS: ERROR") : CauseStatus(cause), kErrorRed);
}

void MainWindow::renewCommand() {
    if (command_->isCancelled())
        command_ = std::make_unique<CancelToken>();
}

void MainWindow::jobEnded(const JobResult &result) {
    switch (result.status) {
    case JobResult::Status::Done:
        resetToReady();
        log(tr("Saved: %1").arg(result.path));
        // Said where the user looks, then ready again; the list keeps it.
        cancelReset_.stop();
        savedNotice_.start();
        showStatus(tr("STATUS: Saved: %1").arg(result.path));
        queuePanel->select(followedId());
        if (!result.cause.isEmpty()) {
            // The chosen folder could not take it: the file was placed elsewhere.
            cancelReset_.stop();
            log(result.cause);
            showStatus(PlacedElsewhereStatus(result.path, result.cause), QColor(128, 0, 0));
            statusLine->setToolTip(WithoutUserInfo(result.cause));
            if (!QFileInfo::exists(QFileInfo(jobTarget_).absolutePath()))
                offerFolderAgain(result.path);
        }
        checkUrlButton->setFocus();
        break;
    case JobResult::Status::Failed:
        if (closing())
            break;
        // The conversion has logged its verdict and cause already.
        if (result.kind == CauseKind::Conversion)
            showConversionFailure(result.cause);
        else
            showJobError(result.kind, result.cause);
        break;
    case JobResult::Status::Cancelled:
        // Cancel has reset the window already.
        break;
    }
}

void MainWindow::offerFolderAgain(const QString &kept) {
    const QString folder = QFileInfo(jobTarget_).absolutePath();
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    tr("The folder %1 was removed during the download, so the file was kept as "
                       "%2.\nMake the folder again and move the file there?")
                        .arg(folder, kept),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    SetBoxText(ask, ask.text(), BoxTextWidth(this));
    ask.setPalette(palette());
    if (ask.exec() != QMessageBox::Yes || closing())
        return;
    if (!QDir().mkpath(folder))
        return showCause(tr("cannot create the folder %1; the file stays as %2").arg(folder, kept));
    // The title asked for, with the extension the conversion gave.
    const QString target = folder + QLatin1Char('/') +
                           WithoutExtension(QFileInfo(jobTarget_).fileName()) + QLatin1Char('.') +
                           QFileInfo(kept).suffix();
    QString error;
    const QString moved = MoveToFreeName(kept, target, &error);
    // A link or a copy took the kept file's place: the kept name goes.
    if (!moved.isEmpty() && moved != kept && QFileInfo(kept).isFile())
        QFile::remove(kept);
    if (moved.isEmpty() || !error.isEmpty())
        return showCause(error);
    log(tr("Saved: %1").arg(moved));
    showStatus(tr("STATUS: READY"));
}

void MainWindow::notice(const QString &rawText) {
    const QString text = WithoutUserInfo(rawText);
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), QString(), QMessageBox::Ok, this);
    box.setPalette(palette());
    // Sized to its text: a long address wraps within a box of at most half
    // the screen's width, and can be copied as it is.
    SetBoxText(box, text, BoxTextWidth(this));
    box.exec();
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::takeAddresses(const HandedAddresses &handed) {
    // One address is checked unless a command runs; then it waits in the queue.
    const bool check = handed.addresses.size() == 1 && !working();
    guarded([this, &handed, check] { takeHanded(handed, check); }, check);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == addressField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
