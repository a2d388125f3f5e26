// The per-download options widget, driven by keyboard as a user would.
#include "app/downloadoptions.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The lookup matches both the type T and the object name, at any depth below the widget. It uses
// EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function that
// returns one; a miss is recorded as a failure and null comes back.
template <typename T> T *child(DownloadOptions &options, const char *name) {
    T *found = options.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

} // namespace

// Typed languages and ticked boxes make the choice; boxes that mean nothing
// without languages are disabled; text that names no languages gives no
// choice and says why.
TEST(DownloadOptionsTest, KeyboardMakesTheChoice) {
    DownloadOptions options;
    options.show();
    options.activateWindow();
    // Focus is only reported in an active window, so the hasFocus checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    QSignalSpy changed(&options, &DownloadOptions::changed);
    auto *languages = child<QLineEdit>(options, "subtitleLanguages");
    auto *automatic = child<QCheckBox>(options, "automaticCaptions");
    auto *only = child<QCheckBox>(options, "subtitlesOnly");
    auto *split = child<QCheckBox>(options, "splitChapters");
    // An empty result means the fields hold something invalid, so it is tested before it is
    // dereferenced.
    ASSERT_TRUE(options.choice());
    EXPECT_EQ(*options.choice(), ExtrasChoice{});
    EXPECT_FALSE(automatic->isEnabled());

    languages->setFocus();
    QTest::keyClicks(languages, "en, de");
    EXPECT_TRUE(automatic->isEnabled());
    // Qt's Tab order skips disabled widgets, so this step lands on the captions box only because
    // the typed languages have just enabled it.
    QTest::keyClick(languages, Qt::Key_Tab);
    EXPECT_TRUE(automatic->hasFocus());
    QTest::keyClick(automatic, Qt::Key_Space);
    // On through beside, only and chapters to the split box.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Four Tabs from the captions box pass beside, only and chapters. The only box must still be
    // enabled here to take one of them; ticking split is what disables it.
    EXPECT_TRUE(split->hasFocus());
    QTest::keyClick(split, Qt::Key_Space);
    ExtrasChoice want;
    want.subtitles = {"en", "de"};
    want.automaticCaptions = true;
    want.splitChapters = true;
    ASSERT_TRUE(options.choice());
    EXPECT_EQ(*options.choice(), want);
    EXPECT_FALSE(only->isEnabled()); // subtitles alone cannot be split
    EXPECT_GT(changed.count(), 0);

    // The keys go straight to the widget, focused or not, and make the text "en, de;".
    QTest::keyClicks(languages, ";");
    EXPECT_FALSE(options.choice());
    auto *note = child<QLabel>(options, "subtitleLanguagesNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->text().isEmpty());

    auto *section = child<QLineEdit>(options, "section");
    // With the languages emptied, a missing choice below can only come from the section.
    languages->clear();
    section->setFocus();
    // The end, 225 seconds, lies before the start, 90 seconds.
    QTest::keyClicks(section, "3:45-1:30");
    EXPECT_FALSE(options.choice());
    EXPECT_TRUE(child<QLabel>(options, "sectionNote")->isVisible());
    section->clear();
    QTest::keyClicks(section, "1:30-end");
    ASSERT_TRUE(options.choice());
    // 1:30 is 60 + 30 = 90 seconds, and an open end is held as -1.
    EXPECT_EQ(options.choice()->section, (Section{90, -1}));

    want.section = Section{90, 225};
    // The languages field was cleared above, so "en, de" can only return through setChoice; 225
    // seconds is written back as 3:45.
    options.setChoice(want);
    EXPECT_EQ(section->text(), "1:30-3:45");
    EXPECT_EQ(languages->text(), "en, de");
    EXPECT_TRUE(split->isChecked());
    EXPECT_FALSE(note->isVisible());
}

// Sponsor segments are chosen by keyboard after the section: off by
// default, their categories asked only once they are on and checked.
TEST(DownloadOptionsTest, SponsorSegmentsByKeyboard) {
    DownloadOptions options;
    options.show();
    options.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    auto *section = child<QLineEdit>(options, "section");
    auto *mode = child<QComboBox>(options, "sponsorSegments");
    auto *categories = child<QLineEdit>(options, "sponsorCategories");
    EXPECT_FALSE(options.choice()->sponsor.on());
    EXPECT_FALSE(categories->isEnabled());

    section->setFocus();
    QTest::keyClick(section, Qt::Key_Tab);
    ASSERT_TRUE(mode->hasFocus());
    QTest::keyClick(mode, Qt::Key_Down);
    QTest::keyClick(mode, Qt::Key_Down);
    // The categories field starts disabled, so Tab reaches it only once a mode is picked.
    QTest::keyClick(mode, Qt::Key_Tab);
    ASSERT_TRUE(categories->hasFocus());
    categories->selectAll();
    QTest::keyClicks(categories, "intro, ads");
    EXPECT_FALSE(options.choice());
    EXPECT_TRUE(child<QLabel>(options, "sponsorCategoriesNote")->isVisible());
    // Three presses remove "ads" and leave "intro, ", ready for the next word.
    QTest::keyClick(categories, Qt::Key_Backspace);
    QTest::keyClick(categories, Qt::Key_Backspace);
    QTest::keyClick(categories, Qt::Key_Backspace);
    QTest::keyClicks(categories, "sponsor");
    ASSERT_TRUE(options.choice());
    EXPECT_EQ(options.choice()->sponsor.mode, SponsorChoice::Mode::Cut);
    // Typed as intro then sponsor, the categories come back in a different order.
    EXPECT_EQ(options.choice()->sponsor.categories, QStringList({"sponsor", "intro"}));

    // The settings' address goes with the choice.
    ExtrasChoice saved;
    saved.sponsor.mode = SponsorChoice::Mode::Mark;
    saved.sponsor.api = "http://127.0.0.1:1/";
    options.setChoice(saved);
    EXPECT_EQ(options.choice()->sponsor, saved.sponsor);
}

// A screen reader finds every control by a name of its own.
TEST(DownloadOptionsTest, ControlsAreNamed) {
    DownloadOptions options;
    options.show();
    for (const char *name :
         {"subtitleLanguages", "automaticCaptions", "subtitlesBeside", "subtitlesOnly",
          "embedChapters", "splitChapters", "section", "sponsorSegments", "sponsorCategories"}) {
        QWidget *widget = options.findChild<QWidget *>(QString::fromLatin1(name));
        // A missing control ends the test here because the next lines dereference it, while a
        // failed name or focus check lets the loop go on.
        ASSERT_TRUE(widget) << name;
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
            << name;
        // This reads the focus policy, not the enabled state, so controls that start disabled are
        // covered too.
        EXPECT_NE(widget->focusPolicy() & Qt::TabFocus, 0) << name;
    }
}
