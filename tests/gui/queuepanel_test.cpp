// The queue panel alone: what it shows of rows and what its buttons ask for.
#include "app/queuepanel.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QueueRow Row(qint64 id, const QString &state) {
    QueueRow r;
    r.id = id;
    r.title = QStringLiteral("Clip %1").arg(id);
    r.format = QStringLiteral("720p - MP4");
    r.state = state;
    return r;
}

} // namespace

// A row replaced by id stays in its place; the buttons follow the selected
// row's state, and each asks for the selected item by its id.
TEST(QueuePanel, ButtonsActOnTheSelectedItem) {
    QueuePanel panel;
    panel.show();
    QueueRow running = Row(7, "downloading 42 %");
    running.percent = 42;
    running.canCancel = true;
    QueueRow failed = Row(8, "failed");
    failed.cause = "Connection refused";
    failed.canRetry = true;
    QueueRow done = Row(9, "done");
    done.path = "/tmp/Clip 9.MP4";
    done.finished = true;
    QueueRow paused = Row(10, "paused");
    paused.canResume = true;
    for (const QueueRow &r : {running, failed, done, paused})
        panel.model()->setRow(r);
    running.percent = 50;
    panel.model()->setRow(running);
    ASSERT_EQ(panel.model()->rowCount(), 4);
    EXPECT_EQ(panel.model()->row(0).percent, 50);
    EXPECT_EQ(panel.model()->index(0, QueueModel::Progress).data().toString(), "50 %");
    EXPECT_EQ(panel.model()->index(1, QueueModel::Cause).data().toString(), "Connection refused");

    // Nothing selected: only what acts on the whole list.
    EXPECT_FALSE(control<QPushButton>(panel, "cancelItemButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(panel, "removeItemButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(panel, "resumeAllButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(panel, "clearFinishedButton")->isEnabled());

    const struct {
        qint64 id;
        QPushButton *enabled;
        void (QueuePanel::*signal)(qint64);
    } cases[] = {
        {7, control<QPushButton>(panel, "cancelItemButton"), &QueuePanel::cancelRequested},
        {8, control<QPushButton>(panel, "retryButton"), &QueuePanel::retryRequested},
        {9, control<QPushButton>(panel, "openFolderButton"), &QueuePanel::openFolderRequested},
        {10, control<QPushButton>(panel, "resumeButton"), &QueuePanel::resumeRequested},
    };
    const QList<QPushButton *> perItem{control<QPushButton>(panel, "cancelItemButton"),
                                       control<QPushButton>(panel, "retryButton"),
                                       control<QPushButton>(panel, "openFolderButton"),
                                       control<QPushButton>(panel, "resumeButton")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        panel.select(c.id);
        EXPECT_EQ(panel.selectedId(), c.id);
        for (QPushButton *b : perItem)
            EXPECT_EQ(b->isEnabled(), b == c.enabled) << b->text().toStdString();
        EXPECT_TRUE(control<QPushButton>(panel, "removeItemButton")->isEnabled());
        QSignalSpy asked(&panel, c.signal);
        QTest::mouseClick(c.enabled, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).at(0).toLongLong(), c.id);
    }

    // A state change reaches the buttons without a new selection.
    failed.canRetry = false;
    failed.state = "waiting";
    panel.model()->setRow(failed);
    panel.select(8);
    EXPECT_FALSE(control<QPushButton>(panel, "retryButton")->isEnabled());
    panel.model()->removeId(8);
    EXPECT_EQ(panel.model()->indexOf(8), -1);
    EXPECT_EQ(panel.model()->indexOf(9), 1);
}

// A screen reader hears the list by its caption and its columns by their names.
TEST(QueuePanel, ListIsNamedAndItsColumnsToo) {
    QueuePanel panel;
    panel.show();
    panel.model()->setRow(Row(1, "waiting"));
    EXPECT_EQ(control<QLabel>(panel, "queueCaption")->buddy(),
              control<QTableView>(panel, "queueView"));
    QAccessibleInterface *list =
        QAccessible::queryAccessibleInterface(control<QTableView>(panel, "queueView"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->text(QAccessible::Name), "Downloads");
    EXPECT_EQ(list->role(), QAccessible::Table);
    const QStringList columns{"Title", "Format", "State", "Progress", "Cause"};
    for (int c = 0; c < columns.size(); ++c)
        EXPECT_EQ(panel.model()->headerData(c, Qt::Horizontal).toString(), columns[c]);
    for (QPushButton *b : panel.findChildren<QPushButton *>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
            << b->text().toStdString();
}
