// The window's queue: downloads started one after another, the followed one
// on the status line, Close while they run, and a restart that resumes them.
#include "app/queuepanel.h"
#include "canary.h"
#include "demosite.h"
#include "fifoguard.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pipelines/downloadjob.h"
#include "watchpage.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>

#include <sys/stat.h>

namespace {

QList<ItemState> States(const DownloadQueue &queue) {
    QList<ItemState> states;
    for (const QueueItem &item : queue.items())
        states << item.state;
    return states;
}

// Counts the resizes of the widget it watches.
class ResizeCounter : public QObject {
public:
    int resizes = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        resizes += event->type() == QEvent::Resize;
        return false;
    }
};

} // namespace

class QueueTest : public WindowTest {
protected:
    QTemporaryDir media;
    DemoSite site;
    std::unique_ptr<MainWindow> w;
    QString slowUrl; // the watch page whose streams come at 8 kB/s

    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(site.listen());
        ASSERT_TRUE(site.prepareMedia(media.path()));
        QByteArray page = DemoWatchPage(site.baseUrl());
        const QByteArray id = "%26id%3DDMSdemo0001";
        ASSERT_GT(page.count(id), 1);
        site.addPage("/slow", page.replace(id, id + "%26rate%3D8000"));
        slowUrl = site.baseUrl() + "/slow";
        w = start();
        w->show();
        control<QLineEdit>(*w, "folderField")->setText(downloads());
    }

    // Check Url on address, then Download under title.
    void download(const QString &address, const QString &title) {
        QGuiApplication::clipboard()->setText(address);
        checkUrl(*w);
        ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
        control<QLineEdit>(*w, "titleField")->setText(title);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(w->jobRunning());
        // Free at once for the next address.
        EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    }

    bool allEnded(int ms = 120000) {
        return QTest::qWaitFor(
            [&] {
                for (const QueueItem &item : w->downloads()->items())
                    if (IsRunning(item.state) || item.state == ItemState::Waiting)
                        return false;
                return !w->downloads()->items().isEmpty();
            },
            ms);
    }

    QByteArray clip() const { return readFile(media.filePath("clip.mp4")); }
};

// One address, one download: the window never resizes; the status line says
// where the file went before it is ready again, and the list keeps the
// finished item, selected, for Open and Show in folder.
TEST_F(QueueTest, OneDownloadSaysWhereItWent) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(20); // fitted again to the frame the window has now
    ResizeCounter counter;
    w->installEventFilter(&counter);
    QStringList shown;
    QObject::connect(w.get(), &MainWindow::statusShown,
                     [&](const QString &text) { shown << text; });
    download(site.watchUrl(), "Only");
    ASSERT_TRUE(allEnded());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control<QLabel>(*w, "statusLine")->text() == "STATUS: READY"; }, 5000));
    const QString path = downloads() + "/Only.MP4";
    EXPECT_EQ(readFile(path), clip());
    const qsizetype saved = shown.indexOf("STATUS: Saved: " + path);
    ASSERT_GE(saved, 0) << shown.join('|').toStdString();
    EXPECT_EQ(shown.mid(saved + 1), QStringList{"STATUS: READY"});
    EXPECT_EQ(counter.resizes, 0);
    auto *panel = control<QueuePanel>(*w, "queuePanel");
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->model()->rowCount(), 1);
    EXPECT_EQ(panel->model()->row(0).path, path);
    EXPECT_EQ(panel->selectedId(), panel->model()->row(0).id);
    EXPECT_TRUE(control<QPushButton>(*w, "openFileButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "openFolderButton")->isEnabled());
}

// The panel's tool row: the settings, yt-dlp's update and a download's own
// options, in a dialog whose OK holds only a choice that names something;
// the next item keeps what it said.
TEST_F(QueueTest, TheToolRowsOptionsGoWithTheItem) {
    EXPECT_TRUE(control<QToolButton>(*w, "settingsButton")->isEnabled());
    EXPECT_TRUE(control<QToolButton>(*w, "updateYtdlpButton")->isEnabled());
    control<QToolButton>(*w, "downloadOptionsButton")->click();
    auto *dialog = control<QDialog>(*w, "downloadOptionsDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    auto *languages = control<QLineEdit>(*dialog, "subtitleLanguages");
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::keyClicks(languages, ";");
    EXPECT_FALSE(ok->isEnabled());
    languages->clear();
    QTest::keyClicks(languages, "en");
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    EXPECT_FALSE(dialog->isVisible());

    download(site.watchUrl(), "With subtitles");
    ASSERT_EQ(w->downloads()->items().size(), 1);
    EXPECT_EQ(w->downloads()->items().first().extras.subtitles, QStringList{"en"});
    // A classic watch page offers none: the video arrives all the same.
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(readFile(downloads() + "/With subtitles.MP4"), clip());
}

// Three addresses checked and added one after another while the first
// downloads: two run at once (the default), all three arrive, the panel lists
// them, and the window ends on the last one started, as after one download.
TEST_F(QueueTest, ThreeDownloadsStartedWhileTheFirstRunsAllArrive) {
    int mostRunning = 0;
    QObject::connect(w->downloads(), &DownloadQueue::itemChanged, [&] {
        int running = 0;
        for (const QueueItem &item : w->downloads()->items())
            running += IsRunning(item.state);
        mostRunning = qMax(mostRunning, running);
    });
    download(slowUrl, "First");
    download(site.watchUrl() + "&n=2", "Second");
    const QueueItem *first = w->downloads()->item(w->downloads()->items().first().id);
    ASSERT_TRUE(first && first->state != ItemState::Done); // still under way
    download(site.watchUrl() + "&n=3", "Third");
    EXPECT_TRUE(control<QueuePanel>(*w, "queuePanel")->isVisible());
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->rowCount(), 3);

    ASSERT_TRUE(allEnded());
    EXPECT_EQ(States(*w->downloads()), QList<ItemState>(3, ItemState::Done));
    EXPECT_LE(mostRunning, 2);
    for (const char *title : {"First", "Second", "Third"})
        EXPECT_EQ(readFile(downloads() + "/" + title + ".MP4"), clip()) << title;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control<QLabel>(*w, "statusLine")->text() == "STATUS: READY"; }, 5000));
    EXPECT_TRUE(control<QLineEdit>(*w, "addressField")->text().isEmpty());
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->row(0).state, "done");
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->row(0).path,
              downloads() + "/First.MP4");

    // Clear finished empties the list.
    QTest::mouseClick(control<QPushButton>(*w, "clearFinishedButton"), Qt::LeftButton);
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->rowCount(), 0);
}

// The next address checked while a download runs stays in the form when
// that download ends; the list says how it ended.
TEST_F(QueueTest, ADownloadEndingAfterTheNextCheckLeavesTheFormAlone) {
    download(slowUrl, "Earlier");
    QGuiApplication::clipboard()->setText(site.watchUrl());
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    ASSERT_TRUE(allEnded());
    QTest::qWait(300); // past any reset the end could have started
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), site.watchUrl());
    EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    EXPECT_TRUE(control<QueuePanel>(*w, "queuePanel")->isVisible());
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->row(0).state, "done");
    EXPECT_EQ(readFile(downloads() + "/Earlier.MP4"), clip());
}

// Cancel stops the download the window follows (the last one started), and
// only that one: the other goes on and arrives.
TEST_F(QueueTest, CancelStopsTheFollowedDownloadOnly) {
    download(slowUrl, "Earlier");
    download(slowUrl, "Followed");
    const qint64 followed = w->followedId();
    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    EXPECT_FALSE(w->jobRunning());
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(w->downloads()->item(followed)->state, ItemState::Cancelled);
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{"Earlier.MP4"});
    EXPECT_EQ(readFile(downloads() + "/Earlier.MP4"), clip());
    // A cancelled item can be tried again from the list.
    control<QueuePanel>(*w, "queuePanel")->select(followed);
    ASSERT_TRUE(control<QPushButton>(*w, "retryButton")->isEnabled());
    QTest::mouseClick(control<QPushButton>(*w, "retryButton"), Qt::LeftButton);
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(readFile(downloads() + "/Followed.MP4"), clip());
}

// Close while a download runs asks first: No keeps the window and the
// download; Yes closes, keeping what was fetched. The next start shows the
// download paused, and Resume all brings the whole file.
TEST_F(QueueTest, CloseAsksAndTheNextStartResumesWhatWasLeft) {
    download(slowUrl, "Resumed");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control<QProgressBar>(*w, "progressBar")->value() > 0; }, 60000));
    QList<ShownBox> asked = answerBoxes(QMessageBox::No, [&] { w->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.startsWith("A download is running. Stop and close?"))
        << asked[0].text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->jobRunning());
    asked = answerBoxes(QMessageBox::Yes, [&] { w->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(QDir(downloads()).isEmpty());
    w.reset();

    w = start();
    w->show();
    ASSERT_TRUE(control<QueuePanel>(*w, "queuePanel")->isVisible());
    ASSERT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->rowCount(), 1);
    const QueueRow paused = control<QueuePanel>(*w, "queuePanel")->model()->row(0);
    EXPECT_EQ(paused.title, "Resumed");
    EXPECT_TRUE(paused.state.startsWith("paused")) << paused.state.toStdString();
    // What the first run fetched is kept for the next, not fetched again.
    EXPECT_TRUE(QRegularExpression("^paused, \\d+\\.\\d MB kept$").match(paused.state).hasMatch())
        << paused.state.toStdString();
    EXPECT_TRUE(paused.canResume);
    // Removing it would lose those bytes: it asks first, and No keeps it.
    control<QueuePanel>(*w, "queuePanel")->select(paused.id);
    const QList<ShownBox> removal = answerBoxes(QMessageBox::No, [&] {
        QTest::mouseClick(control<QPushButton>(*w, "removeItemButton"), Qt::LeftButton);
    });
    ASSERT_EQ(removal.size(), 1);
    EXPECT_TRUE(removal.first().text.startsWith("Remove \"Resumed\"?\nThe "))
        << removal.first().text.toStdString();
    EXPECT_TRUE(removal.first().text.endsWith(" MB fetched so far are deleted."));
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->rowCount(), 1);
    ASSERT_TRUE(control<QPushButton>(*w, "resumeAllButton")->isEnabled());
    QTest::mouseClick(control<QPushButton>(*w, "resumeAllButton"), Qt::LeftButton);
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(States(*w->downloads()), QList<ItemState>{ItemState::Done});
    EXPECT_EQ(readFile(downloads() + "/Resumed.MP4"), clip());
    // The queue's own end is in the list; the form stays as it was.
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: READY");
}

// A page of several videos: the ticked ones, or all of them, go to the
// downloads with the chosen kind and format, each under its own title.
TEST_F(QueueTest, VideosOfAPageAreAddedTickedOrAll) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QGuiApplication::clipboard()->setText(site.baseUrl() + "/several");
    checkUrl(*w);
    ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    ASSERT_EQ(control<QListWidget>(*w, "videosList")->count(), 3);
    EXPECT_TRUE(control<QPushButton>(*w, "addCheckedButton")->isVisible());

    // Nothing ticked: nothing added, and the status says why.
    QTest::mouseClick(control<QPushButton>(*w, "addCheckedButton"), Qt::LeftButton);
    EXPECT_TRUE(w->downloads()->items().isEmpty());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: No video is ticked in the list");

    // Video 3 ticked by keyboard (Space), then Add ticked.
    control<QListWidget>(*w, "videosList")->setFocus();
    control<QListWidget>(*w, "videosList")->setCurrentRow(2);
    QTest::keyClick(control<QListWidget>(*w, "videosList"), Qt::Key_Space);
    QTest::mouseClick(control<QPushButton>(*w, "addCheckedButton"), Qt::LeftButton);
    ASSERT_EQ(w->downloads()->items().size(), 1);
    EXPECT_EQ(w->downloads()->items().at(0).entry, 2);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: 1 videos added to the downloads");

    QTest::mouseClick(control<QPushButton>(*w, "addAllButton"), Qt::LeftButton);
    ASSERT_EQ(w->downloads()->items().size(), 4);
    EXPECT_TRUE(control<QueuePanel>(*w, "queuePanel")->isVisible());
    ASSERT_TRUE(allEnded());
    EXPECT_EQ(States(*w->downloads()), QList<ItemState>(4, ItemState::Done))
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    // Each under the title its check found. The third, added twice, is found
    // in the history by its second item when the first has ended by then,
    // else (the two side by side) arrives again as (1).
    QStringList files = QDir(downloads()).entryList(QDir::Files);
    const QueueItem &again = w->downloads()->items().at(3);
    const bool skipped = again.cause.startsWith("already downloaded: ");
    EXPECT_EQ(files.size(), skipped ? 3 : 4) << files.join(',').toStdString();
    if (skipped)
        EXPECT_EQ(again.path, w->downloads()->items().at(0).path);
    for (const QueueItem &item : w->downloads()->items())
        EXPECT_TRUE(QFileInfo(item.path).fileName().startsWith(item.title))
            << item.path.toStdString();
    EXPECT_EQ(readFile(w->downloads()->items().at(1).path), clip());
}

// The normalise box reaches the followed download while it runs, when its
// format normalises: not a video, even with the form switched to audio since.
TEST_F(QueueTest, TheNormaliseBoxReachesTheFollowedDownload) {
    const struct {
        const char *name;
        int kind;
        bool follows;
    } cases[] = {{"MP3 320", 1, true}, {"video", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(slowUrl);
        checkUrl(*w);
        control<QComboBox>(*w, "kindList")->setCurrentIndex(c.kind);
        control<QComboBox>(*w, "audioFormatList")
            ->setCurrentIndex(0); // MP3 320: one that normalises
        control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QueueItem *item = w->downloads()->item(w->followedId());
                return item && item->state == ItemState::Downloading;
            },
            60000));
        control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
        const auto normalizes = [&] { return w->downloads()->item(w->followedId())->normalize; };
        control<QCheckBox>(*w, "normalizeBox")->setChecked(false);
        EXPECT_FALSE(normalizes());
        control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
        EXPECT_EQ(normalizes(), c.follows);
        DownloadJob *job = w->downloads()->runningJob(w->followedId());
        ASSERT_TRUE(job);
        EXPECT_EQ(job->normalizes(), c.follows);
        QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
        ASSERT_TRUE(allEnded());
    }
}

// A damaged queue file is not read as an empty queue in silence: the window
// says so in red, naming where the file was kept aside.
TEST_F(WindowTest, ADamagedQueueFileIsReportedAtStart) {
    const QString saved = home.path() + "/.local/state/Tavrix/queue.json";
    writeFile(saved, "{\"items\": [ not json");
    auto w = start();
    w->show();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: the saved queue was damaged"))
        << heardStatus(*w).toStdString();
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText), kErrorRed);
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_EQ(QDir(home.path() + "/.local/state/Tavrix")
                  .entryList({"queue.json.damaged-*"}, QDir::Files)
                  .size(),
              1);
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->model()->rowCount(), 0);
}

// Links planted in the state folder lead nowhere at the window's start: the
// folder they point to keeps its content and modes, the state folder is a
// private folder again.
TEST_F(WindowTest, LinksInTheStateFolderLeadNowhereAtStart) {
    const QString state = home.path() + "/.local/state/Tavrix";
    for (const QString &link : {state, state + "/partial", state + "/partial/12345"}) {
        SCOPED_TRACE(link.toStdString());
        QDir(state).removeRecursively();
        QFile::remove(state);
        const Canary canary(home.path() + "/canary");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(canary.path(), link));
        start().reset();
        EXPECT_EQ(canary.changes(), "");
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(state).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700);
    }
}

// A saved queue that is a FIFO does not keep the window from starting: it
// is set aside and reported like a damaged file.
TEST_F(WindowTest, AQueueFileThatIsAFifoIsSetAsideAtStart) {
    const QString state = home.path() + "/.local/state/Tavrix";
    ASSERT_TRUE(QDir().mkpath(state));
    const FifoGuard fifo(state + "/queue.json", 10000);
    ASSERT_TRUE(fifo.made());
    auto w = start();
    EXPECT_FALSE(fifo.hung());
    w->show();
    EXPECT_TRUE(heardStatus(*w).startsWith(
        "STATUS: ERROR: the saved queue was damaged (it is a FIFO); it was kept as " + state +
        "/queue.json.damaged-"))
        << heardStatus(*w).toStdString();
}
