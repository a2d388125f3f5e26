// The window on a page only yt-dlp reads: Check Url, then Download.
#include "controls/busybar.h"
#include "media/ffmpegrunner.h"
#include "pageanalysis/ytdlpprogram.h"
#include "windowfixture.h"
#include "ytdlpfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The HTML5 page's qualities and title fill the fields as a stream-map check
// does, and Download brings the chosen source byte for byte.
TEST_F(WindowTest, Html5PageChecksAndDownloadsThroughYtdlp) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    MediaServer server;
    const QString media = ServeYtdlpSite(server);
    ASSERT_FALSE(media.isEmpty());
    const std::unique_ptr<MainWindow> w = start();
    w->show();
    w->folderField->setText(downloads());

    QGuiApplication::clipboard()->setText(server.base() + "/html5.html");
    checkUrl(*w);
    ASSERT_EQ(w->statusLine->text(), "STATUS: Ready to Download ...");
    EXPECT_EQ(w->titleField->text(), "Test Card-Sources & Tone (1)");
    ASSERT_EQ(w->qualityList->count(), 3);
    EXPECT_EQ(w->qualityList->itemText(1), "240p - MP4");
    EXPECT_TRUE(w->downloadButton->isEnabled());

    w->qualityList->setCurrentIndex(1);
    QTest::mouseClick(w->downloadButton, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w->jobRunning() && w->stepLabel->isHidden(); }, 60000));
    EXPECT_EQ(w->statusLine->text(), "STATUS: READY");
    const QString result = downloads() + "/Test Card-Sources & Tone (1).MP4";
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{QFileInfo(result).fileName()});
    EXPECT_EQ(readFile(result), readFile(media + "/clip240.mp4"));
}
