#include "app/clicklabel.h"
#include "controls/jvswitch.h"
#include "controls/tzorvwait.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLineEdit>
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
        {w->txtLink, "1. YouTube URL:"},
        {w->txtVideoTitle, "2. Title:"},
        {w->ComboBox1, "3. Select Download Quality:"},
        {w->ComboBox2, "4. Select Download Format:     (Video or Audio only)"},
        {w->ComboBox4, "Video Convert"},
        {w->ComboBox3, "Format"},
        {w->downloadto, "5. Download to:"},
        {w->ProgressBar1, "6. Progress Download::"},
    };
    for (const auto &f : fields)
        EXPECT_EQ(captionOf(f.widget), f.name);
    EXPECT_EQ(nameOf(w->txtLink), "1. YouTube URL:");
    EXPECT_EQ(face(w->ProgressBar1)->role(), QAccessible::ProgressBar);
}

TEST_F(WindowTest, MarkersReadAsCheckBoxesWithTheirRowAndState) {
    auto w = start();
    w->show();
    w->downloadto->setText(home.path() + "/none");
    w->CheckBoxes();
    const struct {
        TJvSwitch *marker;
        const char *row;
    } markers[] = {{w->jv1, "Address"},
                   {w->jv2, "Title"},
                   {w->jv4, "Quality"},
                   {w->jv3, "Format"},
                   {w->jv5, "Folder"}};
    for (const auto &m : markers) {
        QAccessibleInterface *marker = face(m.marker);
        ASSERT_EQ(marker->role(), QAccessible::CheckBox) << m.row;
        const bool on = m.marker->StateOn();
        EXPECT_EQ(marker->state().checked, on) << m.row;
        EXPECT_EQ(marker->text(QAccessible::Name),
                  QString(m.row) + (on ? ": correct" : ": missing"));
    }
    w->txtLink->setText("http://x/watch?v=1");
    w->CheckBoxes();
    EXPECT_EQ(nameOf(w->jv1), "Address: correct");
    EXPECT_TRUE(face(w->jv1)->state().checked);
}

TEST_F(WindowTest, BusyBarAndDonatePictureHaveTheirRoles) {
    auto w = start();
    w->show();
    QAccessibleInterface *busy = face(w->mw1);
    EXPECT_EQ(busy->role(), QAccessible::ProgressBar);
    EXPECT_FALSE(busy->state().busy);
    w->mw1->setActivo(true);
    EXPECT_TRUE(busy->state().busy);
    w->mw1->setActivo(false);
    EXPECT_FALSE(nameOf(w->mw1).isEmpty());

    QAccessibleInterface *donate = face(w->Image2);
    EXPECT_EQ(donate->role(), QAccessible::Button);
    EXPECT_EQ(donate->text(QAccessible::Name), "Donate");
    QAccessibleActionInterface *action = donate->actionInterface();
    ASSERT_NE(action, nullptr);
    QSignalSpy clicked(w->Image2, &ClickLabel::clicked);
    // Pressed through the interface it opens the page like a click; offscreen
    // that ends in the notice that no browser could be started.
    answerBoxes(QMessageBox::Ok,
                [&] { action->doAction(QAccessibleActionInterface::pressAction()); });
    EXPECT_EQ(clicked.count(), 1);
}
