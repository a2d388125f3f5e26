// The window on a page only yt-dlp reads: Check Url, then Download.
#include "../unit/media/audiometer.h"
#include "app/queuemodel.h"
#include "app/queuepanel.h"
#include "controls/busybar.h"
#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "mediacheck.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "windowfixture.h"
#include "ytdlpfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The yt-dlp test pages served on loopback and a shown window saving into
// the test's download folder; skipped without a yt-dlp to run.
class YtdlpWindowTest : public WindowTest {
protected:
    MediaServer server;
    QString media;
    std::unique_ptr<MainWindow> w;

    void SetUp() override {
        WindowTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
        w = start();
        w->show();
        control<QLineEdit>(*w, "folderField")->setText(downloads());
    }
    // The window goes while the test's home and temporary folder are still its own.
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }
};

// The HTML5 page's qualities and title fill the fields as a stream-map check
// does, and Download brings the chosen source byte for byte.
TEST_F(YtdlpWindowTest, Html5PageChecksAndDownloadsThroughYtdlp) {

    QGuiApplication::clipboard()->setText(server.base() + "/html5.html");
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    EXPECT_EQ(control<QLineEdit>(*w, "titleField")->text(), "Test Card-Sources & Tone (1)");
    ASSERT_EQ(control<QComboBox>(*w, "qualityList")->count(), 3);
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->itemText(1), "240p - MP4");
    EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());

    control<QComboBox>(*w, "qualityList")->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w->jobRunning() && control<QLabel>(*w, "stepLabel")->isHidden(); }, 60000));
    EXPECT_TRUE(savedThenReady(*w));
    const QString result = downloads() + "/Test Card-Sources & Tone (1).MP4";
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{QFileInfo(result).fileName()});
    EXPECT_EQ(readFile(result), readFile(media + "/clip240.mp4"));
}

// "Audio only " from the demo site's HTML5 page: the normalised MP3 arrives
// with the page's title and its poster as the cover, scaled to 1200 px.
TEST_F(WindowTest, Html5AudioArrivesWithThePosterAsCover) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir media;
    DemoSite site;
    ASSERT_TRUE(site.listen());
    ASSERT_TRUE(site.prepareMedia(media.path()) && site.prepareYtdlpMedia(media.path()));
    const std::unique_ptr<MainWindow> w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(downloads());

    QGuiApplication::clipboard()->setText(site.baseUrl() + DemoHtml5Path());
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
    control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w->jobRunning() && control<QLabel>(*w, "stepLabel")->isHidden(); }, 60000));
    const QStringList files = QDir(downloads()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1)
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    const QString result = downloads() + "/" + files.first();
    EXPECT_TRUE(result.endsWith(".mp3")) << result.toStdString();
    EXPECT_TRUE(ProbeTag(result, "title").startsWith(DemoHtml5Title()));
    EXPECT_EQ(AttachedPicture(result), QSize(1200, 675));
    EXPECT_TRUE(
        control<QPlainTextEdit>(*w, "logView")->toPlainText().contains("Cover art embedded"));
}

// An address with a password, on a site that answers only with it: the
// result's tags, the window's log and the log.txt it saves, the status line
// and every file left under the home carry the address without it.
TEST_F(WindowTest, APasswordInTheAddressShowsNowhere) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QByteArray password = "Pa55-w0rd";
    QTemporaryDir media;
    DemoSite site;
    ASSERT_TRUE(site.listen());
    ASSERT_TRUE(site.prepareMedia(media.path()) && site.prepareYtdlpMedia(media.path()));
    site.requireBasicAuth("tavrix:" + password);
    const QString shown = site.baseUrl() + DemoHtml5Path();
    const QString address = QString(shown).replace("http://", "http://tavrix:" + password + "@");
    const std::unique_ptr<MainWindow> w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(downloads());

    QGuiApplication::clipboard()->setText(address);
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...")
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w->jobRunning() && control<QLabel>(*w, "stepLabel")->isHidden(); }, 60000));
    const QStringList files = QDir(downloads()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1)
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    EXPECT_EQ(ProbeTag(downloads() + "/" + files.first(), "comment").toStdString(),
              shown.toStdString());
    control<QPushButton>(*w, "saveLogButton")->click();
    const QByteArray saved = readFile(downloads() + "/log.txt");
    EXPECT_TRUE(saved.contains("\r\n"));

    const QByteArrayList secrets = {password, ("tavrix:" + password).toBase64()};
    QStringList found;
    for (const QByteArray &secret : secrets) {
        if (control<QPlainTextEdit>(*w, "logView")
                ->toPlainText()
                .contains(QString::fromUtf8(secret)))
            found << "the log";
        if (control<QLabel>(*w, "statusLine")->text().contains(QString::fromUtf8(secret)))
            found << "the status line";
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString file = it.next(); readFile(file).contains(secret))
                found << file;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// A page of two players: the window names both videos in the panel and
// lists the first one's qualities; choosing the second by keyboard lists its
// own, and Download brings that one.
TEST_F(YtdlpWindowTest, PageOfTwoVideosLetsTheUserChooseWhichOne) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(20); // fitted again to the frame the window has now
    const QSize before = w->size();

    QGuiApplication::clipboard()->setText(server.base() + "/two.html");
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    ASSERT_TRUE(control<QListWidget>(*w, "videosList")->isVisible());
    ASSERT_EQ(control<QListWidget>(*w, "videosList")->count(), 2);
    EXPECT_EQ(control<QListWidget>(*w, "videosList")->item(0)->text(), "1. Two Cards (1)");
    EXPECT_EQ(control<QListWidget>(*w, "videosList")->item(1)->text(), "2. Two Cards (2)");
    EXPECT_EQ(control<QListWidget>(*w, "videosList")->currentRow(), 0);
    EXPECT_EQ(control<QLabel>(*w, "videosLabel")->text(),
              "The page holds 2 videos; the qualities are those of video 1:");
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->itemText(0), "360p - MP4");
    EXPECT_EQ(w->size(), before);
    const QRect list(control<QListWidget>(*w, "videosList")->mapTo(w.get(), QPoint()),
                     control<QListWidget>(*w, "videosList")->size());
    EXPECT_TRUE(w->rect().contains(list));
    EXPECT_GT(list.left(), control<QWidget>(*w, "client")->geometry().right());

    // Keyboard only: the list is a tab stop; Down, then Enter checks video 2.
    control<QListWidget>(*w, "videosList")->setFocus();
    QTest::keyClick(control<QListWidget>(*w, "videosList"), Qt::Key_Down);
    QTest::keyClick(control<QListWidget>(*w, "videosList"), Qt::Key_Return);
    EXPECT_FALSE(control<QPushButton>(*w, "checkVideoButton")
                     ->isEnabled()); // a second press does not queue a check
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !control<BusyBar>(*w, "busyBar")->isAnimating(); }, 150000));
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    EXPECT_EQ(control<QListWidget>(*w, "videosList")->currentRow(), 1);
    EXPECT_EQ(control<QLabel>(*w, "videosLabel")->text(),
              "The page holds 2 videos; the qualities are those of video 2:");
    EXPECT_EQ(control<QLineEdit>(*w, "titleField")->text(), "Two Cards (2)");
    ASSERT_EQ(control<QComboBox>(*w, "qualityList")->count(), 1);

    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w->jobRunning() && control<QLabel>(*w, "stepLabel")->isHidden(); }, 60000));
    const QStringList files = QDir(downloads()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readFile(downloads() + "/" + files.first()), readFile(media + "/clip240.mp4"));
    // The ready form holds no address: the list of its videos went with it.
    EXPECT_FALSE(control<QListWidget>(*w, "videosList")->isVisible());
    EXPECT_EQ(w->size(), before);
}

// ytdlp.cfg written while the window runs counts at the next check: its
// cookies reach yt-dlp, and a line it refuses is named in the log.
TEST_F(YtdlpWindowTest, YtdlpCfgCountsAtTheNextCheck) {
    const QString args = home.path() + "/args";
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv record("YTDLP_STANDIN_ARGS", args.toUtf8());
    QFile cfg(configDir() + "ytdlp.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("--cookies cookies.txt\n--exec rm x\n");
    cfg.close();

    QGuiApplication::clipboard()->setText(server.base() + "/watch?v=standin0001");
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...")
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    const QStringList seen = QString::fromUtf8(readFile(args)).split('\n');
    EXPECT_EQ(seen.mid(seen.indexOf("--cookies"), 2),
              QStringList({"--cookies", configDir() + "cookies.txt"}));
    EXPECT_FALSE(seen.contains("--exec"));
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                    ->toPlainText()
                    .contains("ytdlp.cfg, line 2 ignored"));
}

// The downloads list says what an item keeps besides: the subtitles and
// the sponsor segments chosen in the download options, and the chapters
// the check found (three in the stand-in's answer).
TEST_F(YtdlpWindowTest, TheDownloadsListSaysWhatAnItemCarries) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "extras.json");
    control<QToolButton>(*w, "downloadOptionsButton")->click();
    auto *dialog = control<QDialog>(*w, "downloadOptionsDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTest::keyClicks(control<QLineEdit>(*dialog, "subtitleLanguages"), "en, de");
    control<QComboBox>(*dialog, "sponsorSegments")->setCurrentIndex(2);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    QGuiApplication::clipboard()->setText(server.base() + "/watch?v=extras0001");
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w->jobRunning() && control<QLabel>(*w, "stepLabel")->isHidden(); }, 60000));
    QueueModel *model = control<QueuePanel>(*w, "queuePanel")->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QString format = model->index(0, QueueModel::Format).data().toString();
    EXPECT_TRUE(format.endsWith(" · subtitles en, de · 3 chapters · sponsor segments cut"))
        << format.toStdString();
}
