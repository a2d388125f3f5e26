// The window on the screens of today's laptops and desktops: the form whole
// and unscrolled, the downloads panel beside or below it with rows to see,
// nothing off screen. Run with tests/gui/fitscreens.json at 1x and 1.5x
// (ctest gui_screens_at_1 and gui_screens_at_1.5).
#include "app/queuepanel.h"
#include "windowfixture.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

// Shows w on screen and waits until it has fitted itself there.
bool showOn(MainWindow &w, QScreen *screen) {
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.move(screen->geometry().topLeft());
    w.windowHandle()->setScreen(screen);
    return QTest::qWaitFor([&] { return screen->availableGeometry().contains(w.frameGeometry()); },
                           2000);
}

// The rows of the downloads list in view, whole.
int rowsInView(MainWindow &w) {
    auto *view = control<QTableView>(w, "queueView");
    const int height = view->viewport()->height();
    int whole = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect place = view->visualRect(view->model()->index(row, 0));
        whole += place.top() >= 0 && place.bottom() < height;
    }
    return whole;
}

bool wholeInWindow(MainWindow &w, const QWidget *widget) {
    return widget->isVisible() &&
           QRect(QPoint(), w.size()).contains(QRect(widget->mapTo(&w, QPoint()), widget->size()));
}

} // namespace

TEST_F(WindowTest, TheWindowFitsEachScreen) {
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    const struct {
        const char *screen;
        bool beside; // at 1x
        int rows;    // of downloads in view, at least (at 1x)
    } cases[] = {
        {"short", true, 3},  // 1280 x 720
        {"laptop", true, 3}, // 1366 x 768
        {"hd", true, 8},     // 1920 x 1080
        {"large", true, 8},  // 1280 x 1024
        {"small", false, 2}, // 800 x 600: the form scrolls
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(QLatin1String(c.screen));
        if (!screen)
            GTEST_SKIP() << "run with tests/gui/fitscreens.json";
        auto w = start();
        auto *panel = control<QueuePanel>(*w, "queuePanel");
        for (int id = 1; id <= 40; ++id) {
            QueueRow row;
            row.id = id;
            row.title = QStringLiteral("Clip %1").arg(id);
            row.state = QStringLiteral("waiting");
            panel->model()->setRow(row);
        }
        ASSERT_TRUE(showOn(*w, screen));
        QTest::qWait(50);
        picture(*w, QStringLiteral("screen-%1-at-%2").arg(c.screen).arg(scale));

        EXPECT_TRUE(screen->availableGeometry().contains(w->frameGeometry()));
        EXPECT_GE(w->maximumWidth(), w->width());
        EXPECT_LE(w->maximumSize().width(), screen->availableGeometry().width());
        EXPECT_LE(w->maximumSize().height(), screen->availableGeometry().height());
        // Every button of the panel and its list in the window, whole.
        for (QWidget *stop : panel->focusChain())
            EXPECT_TRUE(wholeInWindow(*w, stop)) << stop->objectName().toStdString();
        auto *scroller = w->findChild<QScrollArea *>();
        const bool unscaledRoom = scale == 1.0 && screen->availableGeometry().width() >= 1280 &&
                                  screen->availableGeometry().height() >= 720;
        if (unscaledRoom) {
            EXPECT_EQ(control<QSplitter>(*w, "panelSplitter")->orientation(),
                      c.beside ? Qt::Horizontal : Qt::Vertical);
            EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
            EXPECT_EQ(control<QWidget>(*w, "client")->visibleRegion().boundingRect().size(),
                      QSize(964, 678));
            EXPECT_GE(rowsInView(*w), c.rows);
        } else {
            // The form scrolls; what it scrolls to is all there.
            scroller->ensureWidgetVisible(control<QPushButton>(*w, "helpButton"));
            EXPECT_FALSE(control<QPushButton>(*w, "helpButton")->visibleRegion().isEmpty());
            scroller->ensureWidgetVisible(control<QPushButton>(*w, "checkUrlButton"));
            EXPECT_EQ(
                control<QPushButton>(*w, "checkUrlButton")->visibleRegion().boundingRect().size(),
                QSize(88, 25));
            EXPECT_GE(rowsInView(*w), 2);
        }
        // The list grows with the window.
        if (w->maximumHeight() > w->height() + 100 && w->maximumWidth() > w->width()) {
            const int before = rowsInView(*w);
            w->resize(w->width(), w->height() + 100);
            QTest::qWait(50);
            EXPECT_GT(rowsInView(*w), before);
        }
    }
}

// The splitter and the window's size as the user left them come back at the
// next start; cfg.txt keeps its five lines.
TEST_F(WindowTest, ThePanelsPlaceIsRemembered) {
    QScreen *screen = screenNamed(QStringLiteral("large"));
    ASSERT_TRUE(screen) << "run with tests/gui/screens.json";
    QList<int> sizes;
    QSize size;
    {
        auto w = start();
        ASSERT_TRUE(showOn(*w, screen));
        w->resize(1200, 900);
        auto *splitter = control<QSplitter>(*w, "panelSplitter");
        splitter->setSizes({700, 1200 - 700 - splitter->handleWidth()});
        QTest::qWait(50);
        sizes = splitter->sizes();
        size = w->size();
        w->close();
    }
    auto w = start();
    ASSERT_TRUE(showOn(*w, screen));
    QTest::qWait(50);
    EXPECT_EQ(w->size(), size);
    EXPECT_EQ(control<QSplitter>(*w, "panelSplitter")->sizes(), sizes);
    EXPECT_EQ(readFile(cfg()).count("\r\n"), 5);
}
