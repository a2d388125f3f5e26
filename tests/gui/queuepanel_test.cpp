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

// A button that turns itself off by what it did hands the focus to the list,
// on the row it acted on, never to the next button (Remove, Clear finished).
TEST(QueuePanel, FocusGoesToTheRowAButtonActedOn) {
    QueuePanel panel;
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    auto *view = control<QTableView>(panel, "queueView");
    QueueRow running = Row(1, "downloading 10 %");
    running.canCancel = true;
    QueueRow failed = Row(2, "failed");
    failed.canRetry = true;
    QueueRow paused = Row(3, "paused, 4.8 MB kept");
    paused.canResume = true;
    paused.canCancel = true;
    QueueRow done = Row(4, "done");
    done.finished = true;
    done.path = "/tmp/Clip 4.MP4";
    // What the window does on each request: the row's new state, or its end.
    const auto settle = [&](qint64 id, const char *state) {
        QueueRow r = Row(id, QString::fromLatin1(state));
        panel.model()->setRow(r);
    };
    QObject::connect(&panel, &QueuePanel::cancelRequested,
                     [&](qint64 id) { settle(id, "cancelled"); });
    QObject::connect(&panel, &QueuePanel::retryRequested,
                     [&](qint64 id) { settle(id, "waiting"); });
    QObject::connect(&panel, &QueuePanel::resumeRequested,
                     [&](qint64 id) { settle(id, "waiting"); });
    QObject::connect(&panel, &QueuePanel::removeRequested,
                     [&](qint64 id) { panel.model()->removeId(id); });
    QObject::connect(&panel, &QueuePanel::resumeAllRequested, [&] { settle(3, "waiting"); });
    QObject::connect(&panel, &QueuePanel::clearFinishedRequested,
                     [&] { panel.model()->removeId(4); });
    const struct {
        const char *button;
        qint64 id;  // selected before; 0: none
        qint64 row; // selected after
    } cases[] = {
        {"cancelItemButton", 1, 1}, {"retryButton", 2, 2},         {"resumeButton", 3, 3},
        {"resumeAllButton", 0, 0},  {"clearFinishedButton", 0, 0}, {"removeItemButton", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        for (const QueueRow &r : {running, failed, paused, done})
            panel.model()->setRow(r);
        view->clearSelection();
        if (c.id)
            panel.select(c.id);
        auto *button = control<QPushButton>(panel, c.button);
        ASSERT_TRUE(button->isEnabled());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        if (button->isEnabled())
            continue; // still of use: the focus may stay
        EXPECT_EQ(QApplication::focusWidget(), view);
        if (c.row)
            EXPECT_EQ(panel.selectedId(), c.row);
    }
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
