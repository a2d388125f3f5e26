#include "app/clicklabel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>

namespace {

QAccessibleInterface *face(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QString nameOf(QWidget *widget) {
    return face(widget)->text(QAccessible::Name);
}

// The caption a field is labelled by (AT-SPI's "labelled-by"; a list's own
// name is its text).
QString captionOf(QWidget *widget) {
    const auto labels = face(widget)->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

} // namespace

// What a screen reader learns of the window through Qt's accessibility interface.
TEST_F(WindowTest, FieldsAreLabelledByTheirCaptions) {
    auto w = start();
    w->show();
    const struct {
        QWidget *widget;
        const char *name;
    } fields[] = {
        {control<QLineEdit>(*w, "addressField"), "1. YouTube URL:"},
        {control<QLineEdit>(*w, "titleField"), "2. Title:"},
        {control<QComboBox>(*w, "qualityList"), "3. Select Download Quality:"},
        {control<QComboBox>(*w, "kindList"),
         "4. Select Download Format:     (Video or Audio only)"},
        {control<QComboBox>(*w, "videoFormatList"), "Video Convert"},
        {control<QComboBox>(*w, "audioFormatList"), "Format"},
        {control<QLineEdit>(*w, "folderField"), "5. Download to:"},
        {control<QProgressBar>(*w, "progressBar"), "6. Progress Download::"},
    };
    for (const auto &f : fields)
        EXPECT_EQ(captionOf(f.widget), f.name);
    EXPECT_EQ(nameOf(control<QLineEdit>(*w, "addressField")), "1. YouTube URL:");
    EXPECT_EQ(face(control<QProgressBar>(*w, "progressBar"))->role(), QAccessible::ProgressBar);
}

TEST_F(WindowTest, MarkersReadAsCheckBoxesWithTheirRowAndState) {
    auto w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/none");
    w->updateMarkers();
    const struct {
        ValidationMarker *marker;
        const char *row;
    } markers[] = {{control<ValidationMarker>(*w, "addressMarker"), "Address"},
                   {control<ValidationMarker>(*w, "titleMarker"), "Title"},
                   {control<ValidationMarker>(*w, "qualityMarker"), "Quality"},
                   {control<ValidationMarker>(*w, "formatMarker"), "Format"},
                   {control<ValidationMarker>(*w, "folderMarker"), "Folder"}};
    for (const auto &m : markers) {
        QAccessibleInterface *marker = face(m.marker);
        ASSERT_EQ(marker->role(), QAccessible::CheckBox) << m.row;
        const bool on = m.marker->isOn();
        EXPECT_EQ(marker->state().checked, on) << m.row;
        EXPECT_EQ(marker->text(QAccessible::Name),
                  QString(m.row) + (on ? ": correct" : ": missing"));
    }
    control<QLineEdit>(*w, "addressField")->setText("http://x/watch?v=1");
    w->updateMarkers();
    EXPECT_EQ(nameOf(control<ValidationMarker>(*w, "addressMarker")), "Address: correct");
    EXPECT_TRUE(face(control<ValidationMarker>(*w, "addressMarker"))->state().checked);
}

TEST_F(WindowTest, BusyBarAndDonatePictureHaveTheirRoles) {
    auto w = start();
    w->show();
    QAccessibleInterface *busy = face(control<BusyBar>(*w, "busyBar"));
    EXPECT_EQ(busy->role(), QAccessible::ProgressBar);
    EXPECT_FALSE(busy->state().busy);
    control<BusyBar>(*w, "busyBar")->setAnimating(true);
    EXPECT_TRUE(busy->state().busy);
    control<BusyBar>(*w, "busyBar")->setAnimating(false);
    EXPECT_FALSE(nameOf(control<BusyBar>(*w, "busyBar")).isEmpty());

    QAccessibleInterface *donate = face(control<ClickLabel>(*w, "donatePicture"));
    EXPECT_EQ(donate->role(), QAccessible::Button);
    EXPECT_EQ(donate->text(QAccessible::Name), "Donate");
    QAccessibleActionInterface *action = donate->actionInterface();
    ASSERT_NE(action, nullptr);
    QSignalSpy clicked(control<ClickLabel>(*w, "donatePicture"), &ClickLabel::clicked);
    // Pressed through the interface it opens the page like a click; offscreen
    // that ends in the notice that no browser could be started.
    answerBoxes(QMessageBox::Ok,
                [&] { action->doAction(QAccessibleActionInterface::pressAction()); });
    EXPECT_EQ(clicked.count(), 1);
}

// The lists are named by their captions, not by their current entry.
TEST_F(WindowTest, ListsAreNamedByTheirCaptions) {
    auto w = start();
    w->show();
    control<QComboBox>(*w, "qualityList")->addItems({"720p - MP4"});
    const struct {
        QComboBox *list;
        const char *name;
    } lists[] = {
        {control<QComboBox>(*w, "qualityList"), "Select Download Quality"},
        {control<QComboBox>(*w, "kindList"), "Select Download Format (Video or Audio only)"},
        {control<QComboBox>(*w, "videoFormatList"), "Video Convert"},
        {control<QComboBox>(*w, "audioFormatList"), "Format"},
    };
    for (const auto &l : lists) {
        EXPECT_EQ(nameOf(l.list), l.name);
        EXPECT_EQ(face(l.list)->text(QAccessible::Value), l.list->currentText()) << l.name;
    }
}

// The status line is a status bar named by its whole text, which changes
// (and so is announced) without the focus moving; the window is a frame; the
// markers are read-only check boxes outside the tab order.
TEST_F(WindowTest, TheStatusLineIsAStatusBarAndTheWindowAFrame) {
    auto w = start();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(face(w.get())->role(), QAccessible::Window);
    EXPECT_EQ(face(control<QLabel>(*w, "statusLine"))->role(), QAccessible::StatusBar);
    EXPECT_EQ(nameOf(control<QLabel>(*w, "statusLine")), "STATUS: READY");

    control<QLineEdit>(*w, "titleField")->setFocus();
    fillForm(*w, "..", downloads());
    control<QPushButton>(*w, "downloadButton")->click();
    EXPECT_TRUE(
        nameOf(control<QLabel>(*w, "statusLine")).contains("the title leaves no file name"));
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(*w, "titleField"));
    control<QPushButton>(*w, "cancelButton")->click();
    EXPECT_EQ(nameOf(control<QLabel>(*w, "statusLine")), "STATUS: Download Cancelled...");

    for (ValidationMarker *marker : w->findChildren<ValidationMarker *>()) {
        EXPECT_TRUE(face(marker)->state().readOnly);
        EXPECT_FALSE(face(marker)->state().focusable);
    }
}

// A red folder marker says why, to the eye (tooltip) and to a screen reader.
TEST_F(WindowTest, ARedFolderMarkerSaysWhy) {
    auto w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/nowhere");
    w->updateMarkers();
    EXPECT_FALSE(control<ValidationMarker>(*w, "folderMarker")->isOn());
    const QString why =
        face(control<ValidationMarker>(*w, "folderMarker"))->text(QAccessible::Description);
    EXPECT_TRUE(why.contains(home.path() + "/nowhere")) << why.toStdString();
    EXPECT_TRUE(why.contains("No such file or directory")) << why.toStdString();
    EXPECT_EQ(control<ValidationMarker>(*w, "folderMarker")->toolTip(), why);
    control<QLineEdit>(*w, "folderField")->setText(downloads());
    w->updateMarkers();
    EXPECT_TRUE(control<ValidationMarker>(*w, "folderMarker")->isOn());
    EXPECT_TRUE(control<ValidationMarker>(*w, "folderMarker")->toolTip().isEmpty());
}

// The log, once shown, is read-only text a keyboard user can reach.
TEST_F(WindowTest, TheShownLogIsReadOnlyTextInTheTabOrder) {
    auto w = start();
    w->show();
    w->toggleLog();
    QAccessibleInterface *log = face(control<QPlainTextEdit>(*w, "logView"));
    EXPECT_EQ(nameOf(control<QPlainTextEdit>(*w, "logView")), "Log");
    EXPECT_TRUE(log->state().readOnly);
    EXPECT_TRUE(log->state().focusable);
    EXPECT_NE(log->textInterface(), nullptr);
}
