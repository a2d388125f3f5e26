#include "app/clicklabel.h"
#include "controls/validationmarker.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QtMath>

namespace {

// Every entry of an open list is in view, without scrolling.
bool showsAllEntries(QComboBox *box) {
    box->showPopup();
    QAbstractItemView *view = box->view();
    const QRect inView = view->viewport()->rect();
    bool all = view->isVisible();
    for (int row = 0; row < box->count(); ++row)
        all = all && inView.contains(view->visualRect(view->model()->index(row, 0)));
    box->hidePopup();
    return all;
}

} // namespace

TEST_F(WindowTest, OpenListsShowTheirEntries) {
    auto w = start();
    w->show();
    control<QComboBox>(*w, "qualityList")
        ->addItems({"720p - MP4", "Medium - MP4", "WebM 360p - WebM", "360p - FLV",
                    "Mobile Medium Quality - 3GP"});
    control<QComboBox>(*w, "kindList")
        ->setCurrentIndex(1); // the audio list is enabled with its kind
    for (QComboBox *box :
         {control<QComboBox>(*w, "qualityList"), control<QComboBox>(*w, "kindList"),
          control<QComboBox>(*w, "videoFormatList"), control<QComboBox>(*w, "audioFormatList")}) {
        SCOPED_TRACE(box->currentText().toStdString());
        EXPECT_GE(box->maxVisibleItems(), box->count());
        EXPECT_TRUE(showsAllEntries(box));
    }
}

// A screen smaller than the form: the window fits it, the panel below the
// form and its controls scrolling; back on a large screen the panel is
// beside the form again, which shows whole.
TEST_F(WindowTest, OnASmallScreenTheWindowFitsAndScrolls) {
    QScreen *small = screenNamed("small");
    QScreen *large = screenNamed("large");
    ASSERT_TRUE(small && large) << "run with tests/gui/screens.json";
    auto w = start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *scroller = w->findChild<QScrollArea *>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());

    w->windowHandle()->setScreen(small);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() <= 800; }, 2000));
    EXPECT_TRUE(small->availableGeometry().contains(w->frameGeometry()));
    EXPECT_EQ(control<QWidget>(*w, "client")->size(),
              QSize(964, 678)); // the controls keep their places
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return scroller->horizontalScrollBar()->isVisible() &&
               scroller->verticalScrollBar()->isVisible();
    }));
    // The last row of buttons can be scrolled into view.
    scroller->ensureWidgetVisible(control<QPushButton>(*w, "helpButton"));
    EXPECT_FALSE(control<QPushButton>(*w, "helpButton")->visibleRegion().isEmpty());
    picture(*w, "small-screen");

    w->windowHandle()->setScreen(large);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() > 964; }, 2000));
    EXPECT_TRUE(large->availableGeometry().contains(w->frameGeometry()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scroller->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
}

// Under a dark desktop theme the window keeps its own light face: white
// fields with black text, light buttons, black captions.
TEST_F(WindowTest, ADarkThemeLeavesTheWindowsColours) {
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(53, 53, 53), QColor(42, 42, 42));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    auto w = start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    control<QLineEdit>(*w, "addressField")->setText("http://127.0.0.1:9/watch?v=1");
    const QImage image = picture(*w, "dark-theme");
    QApplication::setPalette(before);

    const QPalette field = control<QLineEdit>(*w, "addressField")->palette();
    EXPECT_EQ(field.color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(field.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->palette().color(QPalette::Base),
              QColor(Qt::white));
    EXPECT_EQ(control<QPushButton>(*w, "checkUrlButton")->palette().color(QPalette::ButtonText),
              QColor(Qt::black));
    EXPECT_GT(
        control<QPushButton>(*w, "checkUrlButton")->palette().color(QPalette::Button).lightness(),
        200);
    EXPECT_EQ(control<QLabel>(*w, "addressLabel")->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(212, 208, 199));
    // And on screen: the face around the controls, a white field.
    EXPECT_EQ(image.pixelColor(5, 300), QColor(212, 208, 199));
    const QRect field_ = control<QLineEdit>(*w, "addressField")->geometry();
    EXPECT_EQ(image.pixelColor(field_.right() - 10, field_.center().y()), QColor(Qt::white));
}

// The built-in pictures are drawn for the screen's density. At 1x they are
// the drawn pictures pixel for pixel; at 1.25, 1.5 and 2 (QT_SCALE_FACTOR, the
// ctest entries gui_pictures_at_*) they hold ratio times the pixels, so
// nothing stretches them when painted, and a marker's disc sits whole in the
// middle of its control.
TEST_F(WindowTest, PicturesAreDrawnAtTheScreensPixelRatio) {
    auto w = start();
    w->show();
    const qreal ratio = w->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    const struct {
        QLabel *label;
        const char *name;
    } pictures[] = {{control<QLabel>(*w, "logo"), "logo"},
                    {control<QLabel>(*w, "banner"), "banner"},
                    {control<ClickLabel>(*w, "donatePicture"), "donate"}};
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.name);
        const QPixmap shown = p.label->pixmap();
        const QSize drawn = QImage(QStringLiteral(":/images/") + p.name + ".png").size();
        EXPECT_EQ(shown.size(), QSize(qCeil(drawn.width() * ratio), qCeil(drawn.height() * ratio)));
        EXPECT_EQ(shown.devicePixelRatio(), ratio);
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), drawn);
    }
    if (ratio == 1.0) {
        // Compared premultiplied, as the pixmap holds them: undoing the
        // premultiplication rounds differently on each processor's SIMD path.
        EXPECT_EQ(control<QLabel>(*w, "logo")
                      ->pixmap()
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  QImage(":/images/logo.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // The Donate picture's magenta ground is transparent, also where scaling blends edges.
    const QImage donate = control<ClickLabel>(*w, "donatePicture")->pixmap().toImage();
    int magenta = 0;
    for (int y = 0; y < donate.height(); ++y)
        for (int x = 0; x < donate.width(); ++x) {
            const QColor c = donate.pixelColor(x, y);
            magenta += c.alpha() > 0 && c.red() > 200 && c.blue() > 200 && c.green() < 60;
        }
    EXPECT_EQ(magenta, 0);

    // The green disc of a marker (radius 12 of 28) is whole and centred.
    control<QLineEdit>(*w, "addressField")->setText("http://example.org/watch?v=1");
    w->updateMarkers();
    const QImage marker = control<ValidationMarker>(*w, "addressMarker")->grab().toImage();
    ASSERT_EQ(marker.size(), QSize(qCeil(28 * ratio), qCeil(28 * ratio)));
    int left = 0, right = 0;
    for (int y = 0; y < marker.height(); ++y)
        for (int x = 0; x < marker.width(); ++x) {
            const QColor c = marker.pixelColor(x, y);
            if (c.green() > c.red() + 40 && c.green() > c.blue() + 40)
                (x < marker.width() / 2 ? left : right)++;
        }
    const double disc = M_PI * 12 * 12 * ratio * ratio;
    EXPECT_NEAR(left + right, disc, disc * 0.2);
    EXPECT_NEAR(left, right, disc * 0.1);
}
