#include "app/clicklabel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "pipelines/formattable.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// A user's guide beside the program for the length of a test: the real one
// when the build made it, else a stand-in removed afterwards.
struct GuideBesideProgram {
    const QString path = QCoreApplication::applicationDirPath() + "/Tavrix_Users_Guide.pdf";
    const bool made = !QFile::exists(path);
    GuideBesideProgram() {
        if (made)
            writeFile(path, "%PDF-1.4\n");
    }
    ~GuideBesideProgram() {
        if (made)
            QFile::remove(path);
    }
};

} // namespace

TEST_F(WindowTest, StartsReadyWithTheLayoutsControls) {
    auto w = start();
    EXPECT_EQ(w->windowTitle(), "Tavrix");
    EXPECT_EQ(w->size(), QSize(964, 678));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_TRUE(w->addressField->text().isEmpty());
    EXPECT_TRUE(w->titleField->text().isEmpty());
    EXPECT_TRUE(w->qualityList->currentText().isEmpty());
    EXPECT_EQ(w->statusLine->text(), "STATUS: READY");
    EXPECT_TRUE(w->stepLabel->isHidden());
    EXPECT_TRUE(w->checkingLabel->isHidden());
    EXPECT_FALSE(w->busyBar->isAnimating());
    EXPECT_EQ(w->progressBar->value(), 0);
    EXPECT_EQ(w->progressBar->maximum(), 100);
    EXPECT_FALSE(w->downloadButton->isEnabled());
    EXPECT_TRUE(w->checkUrlButton->isEnabled());
    EXPECT_TRUE(w->videoOptions->isEnabled());
    EXPECT_FALSE(w->audioOptions->isEnabled());

    EXPECT_EQ(w->banner->geometry(), QRect(234, 32, 495, 63));
    EXPECT_EQ(w->addressField->geometry(), QRect(48, 195, 782, 24));
    EXPECT_EQ(w->downloadButton->geometry(), QRect(832, 24, 88, 25));
    EXPECT_EQ(w->videoFormatList->geometry(), QRect(90, 6, 300, 24));
    EXPECT_EQ(w->statusLine->geometry(), QRect(112, 517, 716, 19));
    EXPECT_EQ(w->saveLogButton->geometry(), QRect(802, 680, 154, 25));
    EXPECT_EQ(w->logView->geometry(), QRect(16, 680, 776, 0));
    EXPECT_EQ(w->folderMarker->geometry(), QRect(926, 481, 28, 28));

    EXPECT_EQ(w->kindList->itemText(0), "Video ");
    EXPECT_EQ(w->kindList->itemText(1), "Audio only ");
    EXPECT_EQ(w->videoFormatList->count(), 9);
    EXPECT_EQ(w->audioFormatList->count(), 12);
    EXPECT_EQ(w->audioFormatList->itemText(3), "MP3  96   (Low Quality)");
    EXPECT_EQ(w->kindLabel->text(), "4. Select Download Format:     (Video or Audio only)");
    EXPECT_EQ(w->versionLabel->text(), "Ver.  1.10");
    EXPECT_EQ(w->progressLabel->text(), "6. Progress Download::");
}

// Run also with DejaVu's faces only (ctest gui_captions_dejavu_only), wider
// than the faces the layout was drawn for.
TEST_F(WindowTest, NoCaptionIsClipped) {
    if (qEnvironmentVariable("FONTCONFIG_FILE").endsWith("dejavu-only.conf")) {
        const QStringList families = QFontDatabase::families();
        EXPECT_TRUE(families.contains("DejaVu Sans"));
        EXPECT_TRUE(families.filter("Liberation").isEmpty()) << families.join(',').toStdString();
    }
    auto w = start();
    for (QLabel *label : w->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    }
    for (QPushButton *b : w->findChildren<QPushButton *>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
            << b->text().toStdString();
    EXPECT_LE(w->normalizeBox->sizeHint().width(), w->normalizeBox->width());
    // Captions end before their lists, and a long entry shows its start.
    EXPECT_LT(w->videoFormatLabel->geometry().right(), w->videoFormatList->x());
    EXPECT_LT(w->audioFormatLabel->geometry().right(), w->audioFormatList->x());
    for (QComboBox *list : {w->videoFormatList, w->audioFormatList, w->kindList}) {
        list->setCurrentIndex(1);
        EXPECT_EQ(list->lineEdit()->cursorPosition(), 0) << list->currentText().toStdString();
    }
}

TEST_F(WindowTest, FirstStartCreatesTheSettingsFileWithDefaults) {
    auto w = start();
    QTest::qWait(300); // the folder marker follows at the first reset after the settings
    const QString folder = home.path() + "/Downloads";
    EXPECT_EQ(readFile(cfg()), (folder + "\r\n0\r\n0\r\n0\r\n1\r\n").toUtf8());
    EXPECT_EQ(w->folderField->text(), folder);
    EXPECT_EQ(w->kindList->currentText(), "Video ");
    EXPECT_EQ(w->videoFormatList->currentText(), "Without Convert (Same as Downloaded)");
    EXPECT_EQ(w->audioFormatList->currentText(), "MP3  320 (Best Quality) ");
    EXPECT_TRUE(w->normalizeBox->isChecked());
    EXPECT_TRUE(w->folderMarker->isOn());
}

TEST_F(WindowTest, SettingsLinesApplyOrKeepDefaults) {
    struct Case {
        const char *name;
        QByteArray content;
        int kind, video, audio;
        bool normalize;
    } cases[] = {
        {"one line", "/srv/videos\r\n", 0, 0, 0, true},
        {"audio kind", "/srv/videos\r\n1\r\n2\r\n4\r\n1\r\n", 1, 2, 4, true},
        {"index past the list", "/srv/videos\r\n0\r\n12\r\n10\r\n0\r\n", 0, 0, 10, false},
        {"garbage", "/srv/videos\r\n-1\r\nx\r\n 3\r\nyes\r\n", 0, 0, 0, false},
        {"LF only", "/srv/videos\n1\n8\n9\n1\n", 1, 8, 9, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(cfg(), c.content);
        auto w = start();
        EXPECT_EQ(w->folderField->text(), "/srv/videos");
        EXPECT_EQ(w->kindList->currentIndex(), c.kind);
        EXPECT_EQ(w->videoFormatList->currentIndex(), c.video);
        EXPECT_EQ(w->audioFormatList->currentIndex(), c.audio);
        EXPECT_EQ(w->normalizeBox->isChecked(), c.normalize);
        EXPECT_EQ(w->audioOptions->isEnabled(), c.kind == 1);
        EXPECT_EQ(w->videoOptions->isEnabled(), c.kind == 0);
        EXPECT_FALSE(w->folderMarker->isOn()); // /srv/videos does not exist here
    }
}

TEST_F(WindowTest, CloseWritesTheFiveSettings) {
    auto w = start();
    w->show();
    w->kindList->setCurrentIndex(1);
    w->videoFormatList->setCurrentIndex(3);
    w->audioFormatList->setCurrentIndex(9);
    w->normalizeBox->setChecked(false);
    w->folderField->setText(home.path());
    w->close();
    EXPECT_EQ(readFile(cfg()), (home.path() + "\r\n1\r\n3\r\n9\r\n0\r\n").toUtf8());

    // A list whose text was typed by hand has no selected entry.
    auto again = start();
    again->show();
    again->audioFormatList->setEditText("my own");
    again->close();
    EXPECT_TRUE(readFile(cfg()).contains("\r\n-1\r\n"));
    auto third = start();
    EXPECT_EQ(third->audioFormatList->currentIndex(), 0); // -1 keeps the default
}

TEST_F(WindowTest, UnwritableSettingsDoNotKeepTheWindowFromClosing) {
    auto w = start();
    w->show();
    // A folder where the file should be: it exists but cannot be rewritten.
    QFile::remove(cfg());
    QDir().mkpath(cfg());
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowTest, UnreadableSettingsAreNamedInTheLogAndDefaultsApply) {
    QDir().mkpath(cfg()); // a folder where the file should be
    auto w = start();
    EXPECT_TRUE(w->logView->toPlainText().contains("cannot read the settings file " + cfg() + ": "))
        << w->logView->toPlainText().toStdString();
    EXPECT_EQ(w->folderField->text(), downloads());
}

TEST_F(WindowTest, MarkersFollowTheirRows) {
    auto w = start();
    QTest::qWait(300);
    EXPECT_FALSE(w->addressMarker->isOn());
    EXPECT_FALSE(w->titleMarker->isOn());
    EXPECT_TRUE(w->formatMarker->isOn());
    EXPECT_FALSE(w->qualityMarker->isOn());
    EXPECT_TRUE(w->folderMarker->isOn());
    w->addressField->setText("http://x/watch?v=1");
    w->titleField->setText("Clip");
    w->qualityList->setEditText("720p - MP4");
    w->folderField->setText(home.path() + "/none");
    w->updateMarkers();
    EXPECT_TRUE(w->addressMarker->isOn());
    EXPECT_TRUE(w->titleMarker->isOn());
    EXPECT_TRUE(w->qualityMarker->isOn());
    EXPECT_FALSE(w->folderMarker->isOn());
}

TEST_F(WindowTest, DownloadWithARedMarkerStartsNothing) {
    auto w = start();
    w->show();
    w->downloadButton->setEnabled(true);
    w->addressField->setText("http://127.0.0.1:9/watch?v=1");
    QTest::mouseClick(w->downloadButton, Qt::LeftButton);
    EXPECT_EQ(w->statusLine->text(), "STATUS: Errors. See Red markers and correct ...");
    EXPECT_TRUE(w->checkUrlButton->isEnabled());
}

TEST_F(WindowTest, CancelWhileReadyResetsAndSetsCanceladoLater) {
    auto w = start();
    w->show();
    QTest::qWait(300); // the start-up reset's one-shot timer has fired
    w->cancelResetDone = false;
    w->addressField->setText("something");
    QTest::mouseClick(w->cancelButton, Qt::LeftButton);
    EXPECT_TRUE(w->addressField->text().isEmpty());
    EXPECT_EQ(w->statusLine->text(), "STATUS: Download Cancelled...");
    EXPECT_TRUE(w->commandCancelled());
    EXPECT_FALSE(w->cancelResetDone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->cancelResetDone; }, 1000));
    // The confirmation stays readable a moment longer, then READY.
    EXPECT_EQ(w->statusLine->text(), "STATUS: Download Cancelled...");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->statusLine->text() == "STATUS: READY"; }, 3000));
    EXPECT_FALSE(w->cancelReset.isActive()); // fires once, then stays off
}

TEST_F(WindowTest, KindSwitchesTheOptionGroups) {
    auto w = start();
    w->kindList->setCurrentIndex(1);
    EXPECT_FALSE(w->videoOptions->isEnabled());
    EXPECT_TRUE(w->audioOptions->isEnabled());
    w->kindList->setCurrentIndex(0);
    EXPECT_TRUE(w->videoOptions->isEnabled());
    EXPECT_FALSE(w->audioOptions->isEnabled());
}

TEST_F(WindowTest, AnErrorShowsTheRedStatusAndRecoversWithCancel) {
    auto w = start();
    w->show();
    // All markers on, but the quality text was typed by hand: no entry to download.
    w->addressField->setText("http://127.0.0.1:9/watch?v=1");
    w->titleField->setText("Clip");
    w->qualityList->setEditText("typed - MP4");
    w->downloadButton->setEnabled(true);
    QTest::mouseClick(w->downloadButton, Qt::LeftButton);
    EXPECT_EQ(w->statusLine->text(), "STATUS: ERROR: no quality entry is selected");
    EXPECT_EQ(w->statusLine->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w->checkUrlButton->isEnabled());
    EXPECT_TRUE(w->downloadButton->isEnabled());
    EXPECT_FALSE(w->commandCancelled());
    QTest::mouseClick(w->cancelButton, Qt::LeftButton);
    EXPECT_EQ(w->statusLine->text(), "STATUS: Download Cancelled...");
    EXPECT_EQ(w->statusLine->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(WindowTest, FailedCheckShowsNoVideoAndDropsOldQualities) {
    auto w = start();
    w->show();
    w->qualityList->addItems({"720p - MP4"});
    w->qualities = {Mp4At("http://old/stream")};
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(w->addressField->text(), "not an address");
    EXPECT_EQ(w->titleField->text(), "No video Found");
    EXPECT_EQ(w->statusLine->text(), "STATUS: No videos Found...");
    EXPECT_EQ(w->qualityList->count(), 0);
    EXPECT_TRUE(w->qualities.isEmpty());
    EXPECT_FALSE(w->qualityMarker->isOn());
    EXPECT_TRUE(w->checkingLabel->isHidden());
    EXPECT_FALSE(w->busyBar->isAnimating());
}

// While the page server holds its answer the window stays live: its timers
// fire and it repaints, and a second Check Url starts nothing. Cancel
// returns it to ready at once, and nothing of the check shows afterwards.
TEST_F(WindowTest, ACheckKeepsTheWindowLiveAndCancelEndsItAtOnce) {
    DemoSite site;
    ASSERT_TRUE(site.listen());
    site.setDelayMs(1500);
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived, &site,
                     [&](const QByteArray &, const QByteArray &target) {
                         pageRequests += target.startsWith("/watch") ? 1 : 0;
                     });
    auto w = start();
    w->show();
    QTest::qWait(300); // the start-up reset's one-shot timer has fired
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(w->checkUrlButton, Qt::LeftButton);
    // The press has returned while the check waits for the page.
    ASSERT_TRUE(w->pageCheck->running());
    EXPECT_TRUE(w->busyBar->isAnimating());
    EXPECT_EQ(w->statusLine->text(), "STATUS : Checking URL...");

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    w->statusLine->installEventFilter(&counter);
    w->statusLine->setText("STATUS : Checking URL... ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3 && counter.paints > 0; }, 1000));
    EXPECT_TRUE(w->pageCheck->running()); // all of it before the page came

    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/other");
    QTest::mouseClick(w->checkUrlButton, Qt::LeftButton); // a check runs: ignored
    EXPECT_EQ(w->addressField->text(), site.watchUrl());

    QTest::mouseClick(w->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(w->pageCheck->running());
    EXPECT_FALSE(w->busyBar->isAnimating());
    EXPECT_TRUE(w->checkUrlButton->isEnabled());
    EXPECT_EQ(w->statusLine->text(), "STATUS: Download Cancelled...");
    // Past the time the page would have come: no outcome, no second run.
    QTest::qWait(2000);
    EXPECT_EQ(w->statusLine->text(), "STATUS: READY");
    EXPECT_TRUE(w->titleField->text().isEmpty());
    EXPECT_EQ(w->qualityList->count(), 0);
    EXPECT_FALSE(w->busyBar->isAnimating());
    EXPECT_EQ(pageRequests, 1);

    // The window is ready again: a Check Url of another page runs to its end.
    site.setDelayMs(0);
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(w->statusLine->text(), "STATUS: No videos Found...");
}

// An error shown while a check runs (the log cannot be saved) must not cut
// the check off from Cancel.
TEST_F(WindowTest, AnErrorDuringACheckLeavesItToCancel) {
    DemoSite site;
    ASSERT_TRUE(site.listen());
    site.setDelayMs(1500);
    auto w = start();
    w->show();
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(w->checkUrlButton, Qt::LeftButton);
    ASSERT_TRUE(w->pageCheck->running());
    w->folderField->setText(home.path() + "/missing");
    w->saveLogButton->click();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: cannot save the log"));
    EXPECT_FALSE(w->commandCancelled());
    QTest::mouseClick(w->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(w->pageCheck->running());
    EXPECT_TRUE(w->commandCancelled());
    EXPECT_EQ(w->statusLine->text(), "STATUS: Download Cancelled...");
}

TEST_F(WindowTest, TabReachesSaveLogAndSpaceSavesIt) {
    auto w = start();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->folderField->setText(home.path());
    QTest::keyClick(w->logToggle, Qt::Key_Space); // the log and its button show
    w->log("first line");
    w->log("second");
    w->helpButton->setFocus();
    for (int i = 0; i < 40 && QApplication::focusWidget() != w->saveLogButton; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->saveLogButton);
    QTest::keyClick(w->saveLogButton, Qt::Key_Space);
    EXPECT_EQ(readFile(home.path() + "/log.txt"), "first line\r\nsecond\r\n");
}

TEST_F(WindowTest, SaveLogPathsAndErrors) {
    auto w = start();
    w->show();
    w->folderField->setText(home.path() + "/");
    w->saveLogButton->click();
    EXPECT_TRUE(QFile::exists(home.path() + "/log.txt"));
    EXPECT_EQ(readFile(home.path() + "/log.txt"), ""); // an empty log gives an empty file
    w->folderField->setText(home.path() + "/missing");
    w->saveLogButton->click();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: cannot save the log"));
}

TEST_F(WindowTest, SecondStartRaisesTheFirstAndExits) {
    const QString program = QStringLiteral(TAVRIX_BINARY_DIR) + "/src/app/tavrix";
    ASSERT_TRUE(QFile::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("TMPDIR", home.path() + "/tmp");
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance listens once its window exists and its settings are written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(cfg()); }, 10000));
    QTest::qWait(500);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

// Receives what the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST_F(WindowTest, HelpAndDonateOpenTheGuideAndTheDonationPage) {
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("http", &opened, "open");
    QDesktopServices::setUrlHandler("file", &opened, "open");
    const GuideBesideProgram guideFile;
    const QString guide = guideFile.path;
    auto w = start();
    w->show();
    QTest::mouseClick(w->helpButton, Qt::LeftButton);
    QTest::mouseClick(w->donatePicture, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(guide));
    EXPECT_EQ(opened.urls[1], QUrl("http://127.0.0.1:9/paypal/paypal_en.html"));
}

// Text typed into a list that names none of its entries starts no job.
TEST_F(WindowTest, ATypedFormatIsRefusedAtDownload) {
    struct Case {
        const char *name;
        int kind;
        QComboBox *MainWindow::*list;
        const char *typed;
    } cases[] = {
        {"kind", 0, &MainWindow::kindList, "Audio"},
        {"video format", 0, &MainWindow::videoFormatList, "MKV please"},
        {"audio format", 1, &MainWindow::audioFormatList, "MP5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = start();
        w->show();
        w->addressField->setText("http://127.0.0.1:9/watch?v=1");
        w->titleField->setText("Clip");
        w->qualityList->addItem("720p - MP4");
        w->qualities = {Mp4At("http://127.0.0.1:9/stream")};
        w->kindList->setCurrentIndex(c.kind);
        ((*w).*(c.list))->setEditText(c.typed);
        w->downloadButton->setEnabled(true);
        QTest::mouseClick(w->downloadButton, Qt::LeftButton);
        // The cause is named on the window: no transfer ever ran.
        EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: \"" + QString(c.typed) + "\""))
            << heardStatus(*w).toStdString();
        EXPECT_EQ(w->statusLine->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_TRUE(w->checkUrlButton->isEnabled());
        EXPECT_TRUE(w->logView->document()->lastBlock().text().contains(c.typed));
        EXPECT_FALSE(w->logView->toPlainText().contains("Empezamos"));
        EXPECT_FALSE(w->jobRunning());
        EXPECT_TRUE(w->queue->items().isEmpty());
    }
}

// A typed text that is exactly an entry's counts as that entry.
TEST_F(WindowTest, ATypedEntryNameSelectsThatEntry) {
    auto w = start();
    w->audioFormatList->setEditText("WAV");
    EXPECT_EQ(SelectedRow(w->audioFormatList), 4);
    w->audioFormatList->setEditText("wav");
    EXPECT_EQ(SelectedRow(w->audioFormatList), -1);
}

TEST_F(WindowTest, SaveLogAsksBeforeReplacingAnExistingFile) {
    auto w = start();
    w->show();
    w->folderField->setText(home.path());
    const QString file = home.path() + "/log.txt";
    writeFile(file, "kept\r\n");
    w->log("new line");

    const auto no = answerBoxes(QMessageBox::No, [&] { w->saveLogButton->click(); });
    ASSERT_EQ(no.size(), 1);
    EXPECT_TRUE(no[0].plain);
    EXPECT_TRUE(no[0].text.contains(file)) << no[0].text.toStdString();
    EXPECT_EQ(readFile(file), "kept\r\n");

    const auto yes = answerBoxes(QMessageBox::Yes, [&] { w->saveLogButton->click(); });
    EXPECT_EQ(yes.size(), 1);
    EXPECT_EQ(readFile(file), "new line\r\n");
    EXPECT_EQ(w->statusLine->text(), "STATUS: READY");
}

// Offscreen there is neither a PDF viewer nor a browser: the user is told,
// with the place of what could not be opened.
TEST_F(WindowTest, HelpAndDonateSayWhenNothingCouldOpenThem) {
    const GuideBesideProgram guideFile;
    const QString guide = guideFile.path;
    auto w = start();
    w->show();
    const auto help =
        answerBoxes(QMessageBox::Ok, [&] { QTest::mouseClick(w->helpButton, Qt::LeftButton); });
    const auto donate =
        answerBoxes(QMessageBox::Ok, [&] { QTest::mouseClick(w->donatePicture, Qt::LeftButton); });
    ASSERT_EQ(help.size(), 1);
    EXPECT_TRUE(help[0].text.contains(guide)) << help[0].text.toStdString();
    ASSERT_EQ(donate.size(), 1);
    EXPECT_TRUE(donate[0].text.contains("http://127.0.0.1:9/paypal/paypal_en.html"))
        << donate[0].text.toStdString();
    EXPECT_TRUE(help[0].plain && donate[0].plain);
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    auto w = start();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->folderField->setText(home.path());
    w->toggleLog();
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        QFile::remove(home.path() + "/log.txt");
        w->saveLogButton->setFocus();
        QTest::keyClick(w->saveLogButton, key);
        EXPECT_TRUE(QFile::exists(home.path() + "/log.txt")) << key;
    }
    // Escape outside a check or a job does nothing.
    w->addressField->setText("kept");
    QTest::keyClick(w->addressField, Qt::Key_Escape);
    EXPECT_EQ(w->addressField->text(), "kept");
}

// Addresses and folders as people paste and type them.
TEST_F(WindowTest, PastedAddressesAndTypedFoldersAreTakenAsMeant) {
    auto w = start();
    w->show();
    const struct {
        const char *pasted, *address;
    } addresses[] = {
        {"  \t http://127.0.0.1:9/watch?v=1\r\n", "http://127.0.0.1:9/watch?v=1"},
        {"\r\n127.0.0.1:9/watch?v=2  ", "https://127.0.0.1:9/watch?v=2"},
        {"HTTP://127.0.0.1:9/x", "HTTP://127.0.0.1:9/x"},
        {"not an address", "not an address"},
    };
    for (const auto &a : addresses) {
        QGuiApplication::clipboard()->setText(a.pasted);
        checkUrl(*w);
        EXPECT_EQ(w->addressField->text(), a.address) << a.pasted;
    }

    const struct {
        QString typed, folder;
    } folders[] = {
        {"relout", home.path() + "/relout"},
        {"~", home.path()},
        {"~/Videos/", home.path() + "/Videos"},
        {" " + downloads() + " ", downloads()},
    };
    for (const auto &f : folders) {
        w->folderField->setText(f.typed);
        emit w->folderField->editingFinished();
        EXPECT_EQ(w->folderField->text(), f.folder) << f.typed.toStdString();
        EXPECT_EQ(w->folderMarker->isOn(), QFileInfo(f.folder).isDir()) << f.typed.toStdString();
    }
    // A relative folder never lands in the working folder.
    w->toggleLog();
    w->folderField->setText("relout");
    QDir().mkpath(home.path() + "/relout");
    w->saveLogButton->click();
    EXPECT_TRUE(QFile::exists(home.path() + "/relout/log.txt"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/relout/log.txt"));
}

#include "window_test.moc"
