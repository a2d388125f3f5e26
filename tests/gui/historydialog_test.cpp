#include "app/historydialog.h"
#include "app/historymodel.h"
#include "history/downloadhistory.h"
#include "pipelines/downloadqueue.h"
#include "pipelines/formattable.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDesktopServices>
#include <QTreeView>
#include <QUrl>

namespace {

// What the desktop is asked to open.
class Launcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Fills the history: "Old clip" and one of a title beyond ASCII first (so
// that they are beyond the first page of the newest), then filler downloads, then a song whose file
// is gone and, newest, a line of an imported yt-dlp archive.
struct FilledHistory {
    // Two pages and a bit: the second page read leaves the oldest unread.
    static constexpr int kFillers = 2 * HistoryModel::kPageSize + 50;
    QString oldClip;
    QString oldClipFolder;

    explicit FilledHistory(const QString &folder) {
        oldClipFolder = folder;
        oldClip = folder + "/Old clip.mp4";
        writeFile(oldClip, "clip");
        QString cause;
        auto history = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
        EXPECT_TRUE(history) << cause.toStdString();
        if (!history)
            return;
        const auto add = [&](const QString &title, const QString &page, const QString &format,
                             const QString &path) {
            HistoryEntry e;
            e.title = title;
            e.page = page;
            e.format = format;
            e.path = path;
            e.size = 4;
            EXPECT_TRUE(history->record(e));
        };
        add("Old clip", "http://127.0.0.1:9/watch?v=old", "Without Convert (Same as Downloaded)",
            oldClip);
        add("Ärger im Büro", "http://127.0.0.1:9/watch?v=umlaut", "WAV", folder + "/x.wav");
        for (int i = 0; i < kFillers; ++i)
            add(QString("Filler %1").arg(i), QString("http://127.0.0.1:9/watch?v=f%1").arg(i),
                "WAV", folder + QString("/Filler %1.wav").arg(i));
        add("Gone song", "http://127.0.0.1:9/watch?v=gone", "MP3  320 (Best Quality)",
            folder + "/Gone song.mp3");
        EXPECT_EQ(history->importArchive("youtube abc123\n"), 1);
    }
};

QTreeView *WaitForList(QWidget *dialog) {
    auto *list = control<QTreeView>(*dialog, "historyList");
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 0; }, 5000));
    return list;
}

QString ShownTitle(QTreeView *list, int row) {
    return list->model()->index(row, HistoryModel::Title).data().toString();
}

} // namespace

// By keyboard alone: the newest first, a page at a time as the list is
// scrolled; the search finds an entry not loaded yet; Enter opens the file,
// Show in folder its folder, Delete forgets the entry in the database; a
// gone file can be neither opened nor shown.
TEST_F(WindowTest, TheHistoryWindowSearchesOpensAndForgetsByKeyboard) {
    // No session bus: Show in folder opens the folder.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const FilledHistory filled(downloads());
    Launcher launcher;
    QDesktopServices::setUrlHandler("file", &launcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

    HistoryDialog dialog(DownloadHistory::defaultPath());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTreeView *list = WaitForList(&dialog);
    // Every control Tab reaches has a name for a screen reader.
    for (QWidget *w : dialog.findChildren<QWidget *>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            EXPECT_FALSE(
                QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
    EXPECT_EQ(list->model()->rowCount(), HistoryModel::kPageSize);
    EXPECT_EQ(ShownTitle(list, 0), "youtube abc123");
    EXPECT_EQ(list->model()->index(0, HistoryModel::File).data().toString(), "yt-dlp's archive");
    EXPECT_EQ(ShownTitle(list, 1), "Gone song");
    EXPECT_EQ(list->model()->index(1, HistoryModel::File).data().toString(), "gone");
    EXPECT_EQ(list->model()->index(1, HistoryModel::Format).data().toString(),
              "MP3  320 (Best Quality)");

    // The gone song: Download again, but no Open or Show in folder.
    ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(dialog, "historySearch"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(ShownTitle(list, list->currentIndex().row()), "Gone song");
    EXPECT_FALSE(control<QPushButton>(dialog, "historyOpenButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "historyFolderButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(dialog, "historyAgainButton")->isEnabled());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(launcher.opened.isEmpty());
    ASSERT_TRUE(dialog.isVisible());

    // A download ends meanwhile: it comes on top, the selection stays.
    {
        QString cause;
        auto history = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
        ASSERT_TRUE(history);
        HistoryEntry e;
        e.title = "Just now";
        e.page = "http://127.0.0.1:9/watch?v=now";
        ASSERT_TRUE(history->record(e));
    }
    dialog.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownTitle(list, 0) == "Just now"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ShownTitle(list, list->currentIndex().row()) == "Gone song"; }, 5000));

    // End reaches the loaded end: the next page is read.
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->model()->rowCount() == 2 * HistoryModel::kPageSize; }, 5000));

    // The search, from the field's mnemonic, finds the oldest entries, not
    // read yet, case folded beyond ASCII too.
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(dialog, "historySearch"));
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Adiaeresis, "ä",
                        Qt::NoModifier);
    QTest::keyClicks(QApplication::focusWidget(), "rger IM");
    const auto found = [&](const QString &title) {
        return QTest::qWaitFor(
            [&] {
                return dialog.settled() && list->model()->rowCount() == 1 &&
                       ShownTitle(list, 0) == title;
            },
            5000);
    };
    ASSERT_TRUE(found("Ärger im Büro"));
    control<QLineEdit>(dialog, "historySearch")->clear();
    QTest::keyClicks(QApplication::focusWidget(), "OLD CL");
    ASSERT_TRUE(found("Old clip"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(filled.oldClip)});
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 2; }, 5000));
    EXPECT_EQ(launcher.opened.last(), QUrl::fromLocalFile(filled.oldClipFolder));

    // Delete forgets it: gone from the list and from the database, the file kept.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 0; }, 5000));
    QString cause;
    const auto history = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->search("Old clip").isEmpty());
    EXPECT_EQ(history->search().size(), FilledHistory::kFillers + 4);
    EXPECT_TRUE(QFileInfo::exists(filled.oldClip));
}

// Ctrl+H opens the history from the window (its tool row has the button
// too); Download again queues the entry's page in its own format row, in
// the form's folder.
TEST_F(WindowTest, CtrlHOpensTheHistoryAndDownloadAgainQueuesTheEntry) {
    const FilledHistory filled(downloads());
    auto w = start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    control<QLineEdit>(*w, "folderField")->setText(downloads());
    EXPECT_NE(w->findChild<QWidget *>("historyButton"), nullptr);
    QTest::keyClick(w.get(), Qt::Key_H, Qt::ControlModifier);
    auto *dialog = w->findChild<HistoryDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTreeView *list = WaitForList(dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // the gone song
    const int before = int(w->downloads()->items().size());
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return int(w->downloads()->items().size()) == before + 1; }, 5000));
    const QueueItem &item = w->downloads()->items().last();
    EXPECT_EQ(item.pageUrl, "http://127.0.0.1:9/watch?v=gone");
    EXPECT_EQ(item.kind, DownloadKind::Audio);
    EXPECT_EQ(QString::fromUtf8(AudioRow(item.row).itemText).trimmed(), "MP3  320 (Best Quality)");
    EXPECT_EQ(item.folder, downloads());
    // A second Ctrl+H brings the same window back.
    QTest::keyClick(w.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w->findChildren<HistoryDialog *>().size(), 1);
}

#include "historydialog_test.moc"
