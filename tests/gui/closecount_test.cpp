// The window's Close question counts the downloads that run, not the ones
// that wait behind them (whose pages the queue may be reading ahead).
#include "demosite.h"
#include "watchpage.h"
#include "windowfixture.h"

class CloseCountTest : public WindowTest {};

TEST_F(CloseCountTest, TheQuestionCountsOnlyTheRunningDownloads) {
    QTemporaryDir media;
    DemoSite site;
    ASSERT_TRUE(site.listen());
    ASSERT_TRUE(site.prepareMedia(media.path()));
    // The demo watch page with streams at 8 kB/s: two downloads stay running.
    QByteArray page = DemoWatchPage(site.baseUrl());
    const QByteArray id = "%26id%3DDMSdemo0001";
    site.addPage("/slow", page.replace(id, id + "%26rate%3D8000"));
    std::unique_ptr<MainWindow> w = start();
    w->show();
    DownloadQueue &queue = *w->downloads();
    ASSERT_EQ(queue.maxRunning(), 2);
    for (int n = 1; n <= 12; ++n) {
        QueueItem item;
        item.pageUrl = site.baseUrl() + "/slow?n=" + QString::number(n);
        item.title = "Item " + QString::number(n);
        item.folder = downloads();
        queue.add(item);
    }
    auto count = [&](ItemState state) {
        return std::count_if(queue.items().begin(), queue.items().end(),
                             [state](const QueueItem &item) { return item.state == state; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(ItemState::Downloading) == 2; }, 60000));
    // The pages of the waiting ones are read meanwhile; they still wait.
    QTest::qWait(500);
    EXPECT_EQ(count(ItemState::Waiting), 10);

    QList<ShownBox> asked = answerBoxes(QMessageBox::No, [&] { w->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.startsWith("2 downloads are running. Stop and close?"))
        << asked[0].text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(count(ItemState::Downloading), 2);

    // Yes stops the two; they and the waiting ones are kept, paused.
    asked = answerBoxes(QMessageBox::Yes, [&] { w->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(count(ItemState::Paused), 12);
}
