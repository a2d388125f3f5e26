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
        {w->addressField, "1. YouTube URL:"},
        {w->titleField, "2. Title:"},
        {w->qualityList, "3. Select Download Quality:"},
        {w->kindList, "4. Select Download Format:     (Video or Audio only)"},
        {w->videoFormatList, "Video Convert"},
        {w->audioFormatList, "Format"},
        {w->folderField, "5. Download to:"},
        {w->progressBar, "6. Progress Download::"},
    };
    for (const auto &f : fields)
        EXPECT_EQ(captionOf(f.widget), f.name);
    EXPECT_EQ(nameOf(w->addressField), "1. YouTube URL:");
    EXPECT_EQ(face(w->progressBar)->role(), QAccessible::ProgressBar);
}

TEST_F(WindowTest, MarkersReadAsCheckBoxesWithTheirRowAndState) {
    auto w = start();
    w->show();
    w->folderField->setText(home.path() + "/none");
    w->updateMarkers();
    const struct {
        ValidationMarker *marker;
        const char *row;
    } markers[] = {{w->addressMarker, "Address"},
                   {w->titleMarker, "Title"},
                   {w->qualityMarker, "Quality"},
                   {w->formatMarker, "Format"},
                   {w->folderMarker, "Folder"}};
    for (const auto &m : markers) {
        QAccessibleInterface *marker = face(m.marker);
        ASSERT_EQ(marker->role(), QAccessible::CheckBox) << m.row;
        const bool on = m.marker->isOn();
        EXPECT_EQ(marker->state().checked, on) << m.row;
        EXPECT_EQ(marker->text(QAccessible::Name),
                  QString(m.row) + (on ? ": correct" : ": missing"));
    }
    w->addressField->setText("http://x/watch?v=1");
    w->updateMarkers();
    EXPECT_EQ(nameOf(w->addressMarker), "Address: correct");
    EXPECT_TRUE(face(w->addressMarker)->state().checked);
}

TEST_F(WindowTest, BusyBarAndDonatePictureHaveTheirRoles) {
    auto w = start();
    w->show();
    QAccessibleInterface *busy = face(w->busyBar);
    EXPECT_EQ(busy->role(), QAccessible::ProgressBar);
    EXPECT_FALSE(busy->state().busy);
    w->busyBar->setAnimating(true);
    EXPECT_TRUE(busy->state().busy);
    w->busyBar->setAnimating(false);
    EXPECT_FALSE(nameOf(w->busyBar).isEmpty());

    QAccessibleInterface *donate = face(w->donatePicture);
    EXPECT_EQ(donate->role(), QAccessible::Button);
    EXPECT_EQ(donate->text(QAccessible::Name), "Donate");
    QAccessibleActionInterface *action = donate->actionInterface();
    ASSERT_NE(action, nullptr);
    QSignalSpy clicked(w->donatePicture, &ClickLabel::clicked);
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
    w->qualityList->addItems({"720p - MP4"});
    const struct {
        QComboBox *list;
        const char *name;
    } lists[] = {
        {w->qualityList, "Select Download Quality"},
        {w->kindList, "Select Download Format (Video or Audio only)"},
        {w->videoFormatList, "Video Convert"},
        {w->audioFormatList, "Format"},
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
    EXPECT_EQ(face(w->statusLine)->role(), QAccessible::StatusBar);
    EXPECT_EQ(nameOf(w->statusLine), "STATUS: READY");

    w->titleField->setFocus();
    fillForm(*w, "..", downloads());
    w->downloadButton->click();
    EXPECT_TRUE(nameOf(w->statusLine).contains("the title leaves no file name"));
    EXPECT_EQ(QApplication::focusWidget(), w->titleField);
    w->cancelButton->click();
    EXPECT_EQ(nameOf(w->statusLine), "STATUS: Download Cancelled...");

    for (ValidationMarker *marker : w->findChildren<ValidationMarker *>()) {
        EXPECT_TRUE(face(marker)->state().readOnly);
        EXPECT_FALSE(face(marker)->state().focusable);
    }
}

// A red folder marker says why, to the eye (tooltip) and to a screen reader.
TEST_F(WindowTest, ARedFolderMarkerSaysWhy) {
    auto w = start();
    w->show();
    w->folderField->setText(home.path() + "/nowhere");
    w->updateMarkers();
    EXPECT_FALSE(w->folderMarker->isOn());
    const QString why = face(w->folderMarker)->text(QAccessible::Description);
    EXPECT_TRUE(why.contains(home.path() + "/nowhere")) << why.toStdString();
    EXPECT_TRUE(why.contains("No such file or directory")) << why.toStdString();
    EXPECT_EQ(w->folderMarker->toolTip(), why);
    w->folderField->setText(downloads());
    w->updateMarkers();
    EXPECT_TRUE(w->folderMarker->isOn());
    EXPECT_TRUE(w->folderMarker->toolTip().isEmpty());
}

// The log, once shown, is read-only text a keyboard user can reach.
TEST_F(WindowTest, TheShownLogIsReadOnlyTextInTheTabOrder) {
    auto w = start();
    w->show();
    w->toggleLog();
    QAccessibleInterface *log = face(w->logView);
    EXPECT_EQ(nameOf(w->logView), "Log");
    EXPECT_TRUE(log->state().readOnly);
    EXPECT_TRUE(log->state().focusable);
    EXPECT_NE(log->textInterface(), nullptr);
}
