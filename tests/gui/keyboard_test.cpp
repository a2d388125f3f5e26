#include "app/clicklabel.h"
#include "controls/validationmarker.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>

namespace {

// The widgets Tab visits from start, once round.
QList<QWidget *> tabStops(QWidget *start) {
    QList<QWidget *> stops{start};
    start->setFocus();
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == start || !now)
            break;
        stops << now;
    }
    return stops;
}

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b) {
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast between a control drawn with and without the focus,
// pixel by pixel: what the eye has to find the focus by. The focus comes by
// Tab, as a keyboard user's does (styles draw the ring for that).
double focusContrast(QWidget *widget, QWidget *elsewhere) {
    elsewhere->setFocus(Qt::TabFocusReason);
    const QImage plain = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    const QImage focused = widget->grab().toImage();
    double best = 1;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            best = std::max(best, contrast(plain.pixelColor(x, y), focused.pixelColor(x, y)));
    return best;
}

} // namespace

class KeyboardTest : public WindowTest {
protected:
    std::unique_ptr<MainWindow> w;

    void SetUp() override {
        WindowTest::SetUp();
        w = start();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
};

// Tab follows the rows from top to bottom, each with its button, then the
// buttons at the foot; no marker and nothing hidden or disabled is a stop.
TEST_F(KeyboardTest, TabFollowsTheRowsThenTheButtons) {
    const QList<QWidget *> form{control<QLineEdit>(*w, "addressField"),
                                control<QPushButton>(*w, "checkUrlButton"),
                                control<QLineEdit>(*w, "titleField"),
                                control<QComboBox>(*w, "qualityList"),
                                control<QComboBox>(*w, "kindList"),
                                control<QComboBox>(*w, "videoFormatList"),
                                control<QLineEdit>(*w, "folderField"),
                                control<QPushButton>(*w, "selectFolderButton"),
                                control<QPushButton>(*w, "logToggle"),
                                control<ClickLabel>(*w, "donatePicture"),
                                control<QPushButton>(*w, "cancelButton"),
                                control<QPushButton>(*w, "closeButton"),
                                control<QPushButton>(*w, "helpButton"),
                                control<QToolButton>(*w, "settingsButton"),
                                control<QToolButton>(*w, "historyButton"),
                                control<QToolButton>(*w, "updateYtdlpButton"),
                                control<QToolButton>(*w, "downloadOptionsButton"),
                                control<QWidget>(*w, "queueView")};
    EXPECT_EQ(tabStops(control<QLineEdit>(*w, "addressField")), form);

    // Audio only: its options take the video list's place; with the log
    // shown, the log and Save log come after the downloads. Download joins once it can act.
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    w->toggleLog();
    control<QPushButton>(*w, "downloadButton")->setEnabled(true);
    QList<QWidget *> audio = form;
    audio.replace(audio.indexOf(control<QComboBox>(*w, "videoFormatList")),
                  control<QComboBox>(*w, "audioFormatList"));
    audio.insert(audio.indexOf(control<QComboBox>(*w, "audioFormatList")) + 1,
                 control<QCheckBox>(*w, "normalizeBox"));
    audio.insert(audio.indexOf(control<ClickLabel>(*w, "donatePicture")),
                 control<QPushButton>(*w, "downloadButton"));
    audio << control<QPlainTextEdit>(*w, "logView") << control<QPushButton>(*w, "saveLogButton");
    EXPECT_EQ(tabStops(control<QLineEdit>(*w, "addressField")), audio);
}

// The markers only show state: a click or Space on one changes nothing (the
// Title marker stays red over an empty title), and none takes the focus.
TEST_F(KeyboardTest, MarkersAreReadOnly) {
    for (ValidationMarker *marker : w->findChildren<ValidationMarker *>()) {
        const bool was = marker->isOn();
        QTest::mouseClick(marker, Qt::LeftButton);
        QTest::keyClick(marker, Qt::Key_Space);
        EXPECT_EQ(marker->isOn(), was) << marker->accessibleName().toStdString();
        EXPECT_FALSE(marker->hasFocus());
        EXPECT_EQ(marker->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_FALSE(control<ValidationMarker>(*w, "titleMarker")->isOn());
}

// The focus shows at better than 3:1 against the unfocused look, on every
// kind of stop, the Donate picture included; Space on Donate presses it.
TEST_F(KeyboardTest, TheFocusRingStandsOutAndDonateIsAButton) {
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    for (QWidget *widget : QList<QWidget *>{
             control<QPushButton>(*w, "checkUrlButton"), control<QLineEdit>(*w, "addressField"),
             control<QComboBox>(*w, "qualityList"), control<QCheckBox>(*w, "normalizeBox"),
             control<ClickLabel>(*w, "donatePicture")}) {
        QWidget *elsewhere = widget == control<QLineEdit>(*w, "titleField")
                                 ? control<QLineEdit>(*w, "folderField")
                                 : control<QLineEdit>(*w, "titleField");
        EXPECT_GE(focusContrast(widget, elsewhere), 3.0) << widget->metaObject()->className();
    }
    QSignalSpy pressed(control<ClickLabel>(*w, "donatePicture"), &ClickLabel::clicked);
    control<ClickLabel>(*w, "donatePicture")->setFocus();
    answerBoxes(QMessageBox::Ok,
                [&] { QTest::keyClick(control<ClickLabel>(*w, "donatePicture"), Qt::Key_Space); });
    EXPECT_EQ(pressed.count(), 1);
}
