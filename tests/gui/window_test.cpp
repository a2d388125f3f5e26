#include "app/clicklabel.h"
#include "controls/jvswitch.h"
#include "controls/tzorvwait.h"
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

    EXPECT_TRUE(w->txtLink->text().isEmpty());
    EXPECT_TRUE(w->txtVideoTitle->text().isEmpty());
    EXPECT_TRUE(w->ComboBox1->currentText().isEmpty());
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_TRUE(w->step->isHidden());
    EXPECT_TRUE(w->Label9->isHidden());
    EXPECT_FALSE(w->mw1->activo());
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);
    EXPECT_FALSE(w->bffd3->isEnabled());
    EXPECT_TRUE(w->bffd1->isEnabled());
    EXPECT_TRUE(w->gvc->isEnabled());
    EXPECT_FALSE(w->gac->isEnabled());

    EXPECT_EQ(w->Image3->geometry(), QRect(234, 32, 495, 63));
    EXPECT_EQ(w->txtLink->geometry(), QRect(48, 195, 782, 24));
    EXPECT_EQ(w->bffd3->geometry(), QRect(832, 24, 88, 25));
    EXPECT_EQ(w->ComboBox4->geometry(), QRect(90, 6, 300, 24));
    EXPECT_EQ(w->Label5->geometry(), QRect(112, 517, 716, 19));
    EXPECT_EQ(w->Button1->geometry(), QRect(802, 680, 154, 25));
    EXPECT_EQ(w->Memo1->geometry(), QRect(16, 680, 776, 0));
    EXPECT_EQ(w->jv5->geometry(), QRect(926, 481, 28, 28));

    EXPECT_EQ(w->ComboBox2->itemText(0), "Video ");
    EXPECT_EQ(w->ComboBox2->itemText(1), "Audio only ");
    EXPECT_EQ(w->ComboBox4->count(), 9);
    EXPECT_EQ(w->ComboBox3->count(), 11);
    EXPECT_EQ(w->ComboBox3->itemText(3), "MP3  96   (Low Quality)");
    EXPECT_EQ(w->Label3->text(), "4. Select Download Format:     (Video or Audio only)");
    EXPECT_EQ(w->Label12->text(), "Ver.  1.10");
    EXPECT_EQ(w->Label7->text(), "6. Progress Download::");
}

TEST_F(WindowTest, NoCaptionIsClipped) {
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
    EXPECT_LE(w->CheckBox1->sizeHint().width(), w->CheckBox1->width());
}

TEST_F(WindowTest, FirstStartCreatesTheSettingsFileWithDefaults) {
    auto w = start();
    QTest::qWait(300); // the folder marker follows at the first reset after the settings
    const QString folder = home.path() + "/Downloads";
    EXPECT_EQ(readFile(cfg()), (folder + "\r\n0\r\n0\r\n0\r\n1\r\n").toUtf8());
    EXPECT_EQ(w->downloadto->text(), folder);
    EXPECT_EQ(w->ComboBox2->currentText(), "Video ");
    EXPECT_EQ(w->ComboBox4->currentText(), "Without Convert (Same as Downloaded)");
    EXPECT_EQ(w->ComboBox3->currentText(), "MP3  320 (Best Quality) ");
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->jv5->StateOn());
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
        EXPECT_EQ(w->downloadto->text(), "/srv/videos");
        EXPECT_EQ(w->ComboBox2->currentIndex(), c.kind);
        EXPECT_EQ(w->ComboBox4->currentIndex(), c.video);
        EXPECT_EQ(w->ComboBox3->currentIndex(), c.audio);
        EXPECT_EQ(w->CheckBox1->isChecked(), c.normalize);
        EXPECT_EQ(w->gac->isEnabled(), c.kind == 1);
        EXPECT_EQ(w->gvc->isEnabled(), c.kind == 0);
        EXPECT_FALSE(w->jv5->StateOn()); // /srv/videos does not exist here
    }
}

TEST_F(WindowTest, CloseWritesTheFiveSettings) {
    auto w = start();
    w->show();
    w->ComboBox2->setCurrentIndex(1);
    w->ComboBox4->setCurrentIndex(3);
    w->ComboBox3->setCurrentIndex(9);
    w->CheckBox1->setChecked(false);
    w->downloadto->setText(home.path());
    w->close();
    EXPECT_EQ(readFile(cfg()), (home.path() + "\r\n1\r\n3\r\n9\r\n0\r\n").toUtf8());

    // A list whose text was typed by hand has no selected entry.
    auto again = start();
    again->show();
    again->ComboBox3->setEditText("my own");
    again->close();
    EXPECT_TRUE(readFile(cfg()).contains("\r\n-1\r\n"));
    auto third = start();
    EXPECT_EQ(third->ComboBox3->currentIndex(), 0); // -1 keeps the default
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
    EXPECT_TRUE(w->Memo1->toPlainText().contains("cannot read the settings file " + cfg() + ": "))
        << w->Memo1->toPlainText().toStdString();
    EXPECT_EQ(w->downloadto->text(), downloads());
}

TEST_F(WindowTest, MarkersFollowTheirRows) {
    auto w = start();
    QTest::qWait(300);
    EXPECT_FALSE(w->jv1->StateOn());
    EXPECT_FALSE(w->jv2->StateOn());
    EXPECT_TRUE(w->jv3->StateOn());
    EXPECT_FALSE(w->jv4->StateOn());
    EXPECT_TRUE(w->jv5->StateOn());
    w->txtLink->setText("http://x/watch?v=1");
    w->txtVideoTitle->setText("Clip");
    w->ComboBox1->setEditText("720p - MP4");
    w->downloadto->setText(home.path() + "/none");
    w->CheckBoxes();
    EXPECT_TRUE(w->jv1->StateOn());
    EXPECT_TRUE(w->jv2->StateOn());
    EXPECT_TRUE(w->jv4->StateOn());
    EXPECT_FALSE(w->jv5->StateOn());
}

TEST_F(WindowTest, DownloadWithARedMarkerStartsNothing) {
    auto w = start();
    w->show();
    w->bffd3->setEnabled(true);
    w->txtLink->setText("http://127.0.0.1:9/watch?v=1");
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    EXPECT_EQ(w->Label5->text(), "STATUS: Errors. See Red markers and correct ...");
    EXPECT_TRUE(w->bffd1->isEnabled());
}

TEST_F(WindowTest, CancelWhileReadyResetsAndSetsCanceladoLater) {
    auto w = start();
    w->show();
    QTest::qWait(300); // the start-up reset's one-shot timer has fired
    w->Cancelado = false;
    w->txtLink->setText("something");
    QTest::mouseClick(w->bffd2, Qt::LeftButton);
    EXPECT_TRUE(w->txtLink->text().isEmpty());
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_TRUE(w->FCancel());
    EXPECT_FALSE(w->Cancelado);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Cancelado; }, 1000));
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    QTest::qWait(300);
    EXPECT_FALSE(w->cancelar.isActive()); // fires once, then stays off
}

TEST_F(WindowTest, KindSwitchesTheOptionGroups) {
    auto w = start();
    w->ComboBox2->setCurrentIndex(1);
    EXPECT_FALSE(w->gvc->isEnabled());
    EXPECT_TRUE(w->gac->isEnabled());
    w->ComboBox2->setCurrentIndex(0);
    EXPECT_TRUE(w->gvc->isEnabled());
    EXPECT_FALSE(w->gac->isEnabled());
    w->CheckBox1->setChecked(false);
    EXPECT_FALSE(w->State.normalize);
    w->CheckBox1->setChecked(true);
    EXPECT_TRUE(w->State.normalize);
}

TEST_F(WindowTest, AnErrorShowsTheRedStatusAndRecoversWithCancel) {
    auto w = start();
    w->show();
    // All markers on, but the quality text was typed by hand: no entry to download.
    w->txtLink->setText("http://127.0.0.1:9/watch?v=1");
    w->txtVideoTitle->setText("Clip");
    w->ComboBox1->setEditText("typed - MP4");
    w->bffd3->setEnabled(true);
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    EXPECT_EQ(w->Label5->text(), "STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
    EXPECT_EQ(w->Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(w->bffd1->isEnabled());
    EXPECT_TRUE(w->bffd3->isEnabled());
    EXPECT_FALSE(w->FCancel());
    QTest::mouseClick(w->bffd2, Qt::LeftButton);
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_EQ(w->Label5->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(WindowTest, FailedCheckShowsNoVideoAndDropsOldQualities) {
    auto w = start();
    w->show();
    w->ComboBox1->addItems({"720p - MP4"});
    w->Urls = {"http://old/stream"};
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(w->txtLink->text(), "not an address");
    EXPECT_EQ(w->txtVideoTitle->text(), "No video Found");
    EXPECT_EQ(w->Label5->text(), "STATUS: No videos Found...");
    EXPECT_EQ(w->ComboBox1->count(), 0);
    EXPECT_TRUE(w->Urls.isEmpty());
    EXPECT_FALSE(w->jv4->StateOn());
    EXPECT_TRUE(w->Label9->isHidden());
    EXPECT_FALSE(w->mw1->activo());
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
    QTest::mouseClick(w->bffd1, Qt::LeftButton);
    // The press has returned while the check waits for the page.
    ASSERT_TRUE(w->Youtube->running());
    EXPECT_TRUE(w->mw1->activo());
    EXPECT_EQ(w->Label5->text(), "STATUS : Checking URL...");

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
    w->Label5->installEventFilter(&counter);
    w->Label5->setText("STATUS : Checking URL... ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3 && counter.paints > 0; }, 1000));
    EXPECT_TRUE(w->Youtube->running()); // all of it before the page came

    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/other");
    QTest::mouseClick(w->bffd1, Qt::LeftButton); // a check runs: ignored
    EXPECT_EQ(w->txtLink->text(), site.watchUrl());

    QTest::mouseClick(w->bffd2, Qt::LeftButton);
    EXPECT_FALSE(w->Youtube->running());
    EXPECT_FALSE(w->mw1->activo());
    EXPECT_TRUE(w->bffd1->isEnabled());
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    // Past the time the page would have come: no outcome, no second run.
    QTest::qWait(2000);
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_TRUE(w->txtVideoTitle->text().isEmpty());
    EXPECT_EQ(w->ComboBox1->count(), 0);
    EXPECT_FALSE(w->mw1->activo());
    EXPECT_EQ(pageRequests, 1);

    // The window is ready again: a Check Url of another page runs to its end.
    site.setDelayMs(0);
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(w->Label5->text(), "STATUS: No videos Found...");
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
    QTest::mouseClick(w->bffd1, Qt::LeftButton);
    ASSERT_TRUE(w->Youtube->running());
    w->downloadto->setText(home.path() + "/missing");
    w->Button1->click();
    EXPECT_EQ(w->Label5->text(), "STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
    EXPECT_FALSE(w->FCancel());
    QTest::mouseClick(w->bffd2, Qt::LeftButton);
    EXPECT_FALSE(w->Youtube->running());
    EXPECT_TRUE(w->FCancel());
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
}

TEST_F(WindowTest, TabReachesSaveLogAndSpaceSavesIt) {
    auto w = start();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->downloadto->setText(home.path());
    w->log("first line");
    w->log("second");
    w->Button5->setFocus();
    for (int i = 0; i < 40 && QApplication::focusWidget() != w->Button1; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->Button1);
    QTest::keyClick(w->Button1, Qt::Key_Space);
    EXPECT_EQ(readFile(home.path() + "/log.txt"), "first line\r\nsecond\r\n");
}

TEST_F(WindowTest, SaveLogPathsAndErrors) {
    auto w = start();
    w->show();
    w->downloadto->setText(home.path() + "/");
    w->Button1->click();
    EXPECT_TRUE(QFile::exists(home.path() + "/log.txt"));
    EXPECT_EQ(readFile(home.path() + "/log.txt"), ""); // an empty log gives an empty file
    w->downloadto->setText(home.path() + "/missing");
    w->Button1->click();
    EXPECT_EQ(w->Label5->text(), "STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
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
    QTest::mouseClick(w->Button5, Qt::LeftButton);
    QTest::mouseClick(w->Image2, Qt::LeftButton);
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
        QComboBox *TForm1::*list;
        const char *typed;
    } cases[] = {
        {"kind", 0, &TForm1::ComboBox2, "Audio"},
        {"video format", 0, &TForm1::ComboBox4, "MKV please"},
        {"audio format", 1, &TForm1::ComboBox3, "MP5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = start();
        w->show();
        w->txtLink->setText("http://127.0.0.1:9/watch?v=1");
        w->txtVideoTitle->setText("Clip");
        w->ComboBox1->addItem("720p - MP4");
        w->Urls = {"http://127.0.0.1:9/stream"};
        w->ComboBox2->setCurrentIndex(c.kind);
        ((*w).*(c.list))->setEditText(c.typed);
        w->bffd3->setEnabled(true);
        QTest::mouseClick(w->bffd3, Qt::LeftButton);
        EXPECT_EQ(w->Label5->text(),
                  "STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
        EXPECT_EQ(w->Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_TRUE(w->bffd1->isEnabled());
        EXPECT_TRUE(w->Memo1->document()->lastBlock().text().contains(c.typed));
        EXPECT_FALSE(w->Memo1->toPlainText().contains("Empezamos"));
        EXPECT_FALSE(w->Runner->running());
    }
}

// A typed text that is exactly an entry's counts as that entry.
TEST_F(WindowTest, ATypedEntryNameSelectsThatEntry) {
    auto w = start();
    w->ComboBox3->setEditText("WAV");
    EXPECT_EQ(ItemIndex(w->ComboBox3), 4);
    w->ComboBox3->setEditText("wav");
    EXPECT_EQ(ItemIndex(w->ComboBox3), -1);
}

TEST_F(WindowTest, SaveLogAsksBeforeReplacingAnExistingFile) {
    auto w = start();
    w->show();
    w->downloadto->setText(home.path());
    const QString file = home.path() + "/log.txt";
    writeFile(file, "kept\r\n");
    w->log("new line");

    const auto no = answerBoxes(QMessageBox::No, [&] { w->Button1->click(); });
    ASSERT_EQ(no.size(), 1);
    EXPECT_TRUE(no[0].plain);
    EXPECT_TRUE(no[0].text.contains(file)) << no[0].text.toStdString();
    EXPECT_EQ(readFile(file), "kept\r\n");

    const auto yes = answerBoxes(QMessageBox::Yes, [&] { w->Button1->click(); });
    EXPECT_EQ(yes.size(), 1);
    EXPECT_EQ(readFile(file), "new line\r\n");
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
}

// Offscreen there is neither a PDF viewer nor a browser: the user is told,
// with the place of what could not be opened.
TEST_F(WindowTest, HelpAndDonateSayWhenNothingCouldOpenThem) {
    const GuideBesideProgram guideFile;
    const QString guide = guideFile.path;
    auto w = start();
    w->show();
    const auto help =
        answerBoxes(QMessageBox::Ok, [&] { QTest::mouseClick(w->Button5, Qt::LeftButton); });
    const auto donate =
        answerBoxes(QMessageBox::Ok, [&] { QTest::mouseClick(w->Image2, Qt::LeftButton); });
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
    w->downloadto->setText(home.path());
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        QFile::remove(home.path() + "/log.txt");
        w->Button1->setFocus();
        QTest::keyClick(w->Button1, key);
        EXPECT_TRUE(QFile::exists(home.path() + "/log.txt")) << key;
    }
    // Escape outside a check or a job does nothing.
    w->txtLink->setText("kept");
    QTest::keyClick(w->txtLink, Qt::Key_Escape);
    EXPECT_EQ(w->txtLink->text(), "kept");
}

#include "window_test.moc"
