/*
 * Drives the main window the way a user would and checks what it shows and what it leaves on disk.
 * A typical test gets a window from the fixture's start(), finds controls by object name, fills
 * fields or the clipboard, presses a button, then reads labels, markers, state or files back.
 * Settings are read while the window starts, so a test that needs certain settings writes the file
 * before start(). Checks, downloads and the reset after Cancel finish later, which is why such
 * tests run the event loop with qWait or qWaitFor before looking. A few tests reach into the
 * window through WindowInternals, and one starts the built program twice as separate processes.
 */
#include "app/clicklabel.h"
#include "app/queuepanel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "pipelines/formattable.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// A user's guide in the test's own data folder: each test has a home of its
// own, so tests running at once never remove each other's (one beside the
// program was shared by every test process).
struct GuideInDataFolder {
    // Worked out when the object is built, from the home folder in force at that moment, so build
    // it inside a test body and not as a static.
    const QString path = QDir::homePath() + "/.local/share/tavrix/Tavrix_Users_Guide.pdf";
    GuideInDataFolder() {
        // mkpath makes the whole chain of folders and also succeeds when they are already there,
        // so the order with other set-up in the home does not matter.
        QDir().mkpath(QFileInfo(path).path());
        // A header line is enough: the tests that use the guide compare its path and do not read
        // its content.
        writeFile(path, "%PDF-1.4\n");
    }
};

} // namespace

TEST_F(WindowTest, StartsReadyWithTheLayoutsControls) {
    auto w = start();
    EXPECT_EQ(w->windowTitle(), "Tavrix");
    // Resizable, the panel beside the form on this 1280 x 1024 screen.
    EXPECT_EQ(w->height(), 678);
    // The form is 964 wide, so a width above 1244 leaves the panel more than 280 pixels beside it.
    EXPECT_GT(w->width(), 964 + 280);
    EXPECT_LT(w->minimumSize().width(), w->maximumSize().width());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_TRUE(control<QLineEdit>(*w, "addressField")->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(*w, "titleField")->text().isEmpty());
    EXPECT_TRUE(control<QComboBox>(*w, "qualityList")->currentText().isEmpty());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: READY");
    // isHidden() rather than !isVisible(): the window is not shown in this test, so no control in
    // it is visible and the second form would pass for controls that were not hidden on purpose.
    EXPECT_TRUE(control<QLabel>(*w, "stepLabel")->isHidden());
    EXPECT_TRUE(control<QLabel>(*w, "checkingLabel")->isHidden());
    EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
    EXPECT_EQ(control<QProgressBar>(*w, "progressBar")->value(), 0);
    EXPECT_EQ(control<QProgressBar>(*w, "progressBar")->maximum(), 100);
    // Download starts disabled, and a press on a disabled button does nothing. Tests that press it
    // without a check or fillForm therefore enable it by hand first.
    EXPECT_FALSE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(*w, "videoOptions")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>(*w, "audioOptions")->isEnabled());

    // geometry() is relative to the control's own parent, so these positions cannot be compared
    // with one another when the parents differ. ThePanelsPartsKeepTheirOrder maps to window
    // coordinates for that.
    EXPECT_EQ(control<QLabel>(*w, "banner")->geometry(), QRect(234, 32, 495, 63));
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->geometry(), QRect(48, 195, 782, 24));
    EXPECT_EQ(control<QPushButton>(*w, "downloadButton")->geometry(), QRect(832, 24, 88, 25));
    EXPECT_EQ(control<QComboBox>(*w, "videoFormatList")->geometry(), QRect(90, 6, 300, 24));
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->geometry(), QRect(112, 517, 716, 19));
    EXPECT_EQ(control<ValidationMarker>(*w, "folderMarker")->geometry(), QRect(926, 481, 28, 28));

    // The blank at the end belongs to the entry's text. Texts are compared exactly, so dropping it
    // in the list breaks this line and the default-settings test.
    EXPECT_EQ(control<QComboBox>(*w, "kindList")->itemText(0), "Video ");
    EXPECT_EQ(control<QComboBox>(*w, "kindList")->itemText(1), "Audio only ");
    EXPECT_EQ(control<QComboBox>(*w, "videoFormatList")->count(), 9);
    // The twelve rows of old, then the four modern ones.
    EXPECT_EQ(control<QComboBox>(*w, "audioFormatList")->count(), 16);
    EXPECT_EQ(control<QComboBox>(*w, "audioFormatList")->itemText(3), "MP3  96   (Low Quality)");
    EXPECT_EQ(control<QLabel>(*w, "kindLabel")->text(),
              "4. Select Download Format:     (Video or Audio only)");
    EXPECT_EQ(control<QLabel>(*w, "versionLabel")->text(), "Ver.  1.10");
    EXPECT_EQ(control<QLabel>(*w, "progressLabel")->text(), "6. Progress Download::");
}

// Every control has a name of its own, by which tests and tools find it.
TEST_F(WindowTest, EveryControlIsNamed) {
    auto w = start();
    QStringList names;
    // The casts also accept subclasses, so QPushButton and QCheckBox pass as QAbstractButton. A
    // new kind of control that derives from none of these classes is skipped silently until it is
    // added here.
    const auto isControl = [](const QWidget *widget) {
        return qobject_cast<const QAbstractButton *>(widget) ||
               qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
               qobject_cast<const QAbstractItemView *>(widget) ||
               qobject_cast<const QPlainTextEdit *>(widget) ||
               qobject_cast<const QProgressBar *>(widget) || qobject_cast<const QLabel *>(widget) ||
               qobject_cast<const QGroupBox *>(widget) ||
               qobject_cast<const ValidationMarker *>(widget) ||
               qobject_cast<const BusyBar *>(widget);
    };
    for (const QWidget *widget : w->findChildren<QWidget *>()) {
        // The parts of a list or a view are its own, as are its popups.
        if (!isControl(widget) || isControl(widget->parentWidget()) || widget->window() != w.get())
            continue;
        EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
        names << widget->objectName();
    }
    // Guards against an empty search: with no control found, the loop above and the uniqueness
    // test below would both pass without checking anything.
    EXPECT_TRUE(names.contains("statusLine") && names.contains("clearFinishedButton"));
    // A set drops duplicates, so the two sizes agree only when no name occurs twice. On failure
    // the whole list is printed to show which one does.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(',').toStdString();
}

// The panel beside the form is laid out, one part under the other: the
// downloads, then the log once shown; the form keeps its places.
TEST_F(WindowTest, ThePanelsPartsKeepTheirOrder) {
    auto w = start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Gives a control's rectangle in window coordinates, so that controls with different parents
    // can be compared. It measures at the moment of the call; take a place again after anything
    // that can move the layout.
    const auto place = [&](const char *name) {
        auto *widget = control<QWidget>(*w, name);
        return QRect(widget->mapTo(w.get(), QPoint()), widget->size());
    };
    EXPECT_EQ(place("client"), QRect(0, 0, 964, 678));
    w->toggleLog();
    fillForm(*w, "One", downloads());
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    const int panelLeft = place("panel").left();
    // The form covers columns 0 to 963, so a left edge beyond 964 leaves at least one free column
    // between form and panel.
    EXPECT_GT(panelLeft, 964);
    EXPECT_EQ(place("queueView").left(), panelLeft + 8);
    // QRect::right() is left + width - 1, so the window's last column is width() - 1 and a margin
    // of 8 ends the view at width() - 1 - 8. For a window 1280 wide that is column 1271.
    EXPECT_EQ(place("queueView").right(), w->width() - 1 - 8);
    EXPECT_LT(place("queueView").bottom(), place("cancelItemButton").top());
    EXPECT_LT(place("clearFinishedButton").bottom(), place("logView").top());
    // The panel is narrow here: Save log under the log, both of its width.
    EXPECT_EQ(place("logView").right(), w->width() - 1 - 8);
    EXPECT_GT(place("saveLogButton").top(), place("logView").bottom());
    EXPECT_EQ(place("saveLogButton").left(), panelLeft + 8);
    EXPECT_LE(place("saveLogButton").bottom(), w->height() - 8);
}

// Run also with DejaVu's faces only (ctest gui_captions_dejavu_only), wider
// than the faces the layout was drawn for.
TEST_F(WindowTest, NoCaptionIsClipped) {
    // Proves that the special run really sees the narrowed font set. Without this, a font
    // configuration that failed to apply would let the run measure the usual faces and pass. In an
    // ordinary run the variable does not end this way and the block is skipped.
    if (qEnvironmentVariable("FONTCONFIG_FILE").endsWith("dejavu-only.conf")) {
        const QStringList families = QFontDatabase::families();
        EXPECT_TRUE(families.contains("DejaVu Sans"));
        EXPECT_TRUE(families.filter("Liberation").isEmpty()) << families.join(',').toStdString();
    }
    auto w = start();
    for (QLabel *label : w->findChildren<QLabel *>()) {
        // A label without text has no caption to measure. Hidden labels are measured too, since
        // findChildren() takes no notice of visibility.
        if (label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
    }
    // A button needs 8 pixels beyond its caption: downloadButton, 88 wide, can carry a caption of
    // at most 80 in the current font.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
            << b->text().toStdString();
    // A check box also draws its square and a gap before the text, so its size hint is compared
    // instead of the bare text width.
    EXPECT_LE(control<QCheckBox>(*w, "normalizeBox")->sizeHint().width(),
              control<QCheckBox>(*w, "normalizeBox")->width());
    // Captions end before their lists, and a long entry shows its start.
    EXPECT_LT(control<QLabel>(*w, "videoFormatLabel")->geometry().right(),
              control<QComboBox>(*w, "videoFormatList")->x());
    EXPECT_LT(control<QLabel>(*w, "audioFormatLabel")->geometry().right(),
              control<QComboBox>(*w, "audioFormatList")->x());
    for (QComboBox *list :
         {control<QComboBox>(*w, "videoFormatList"), control<QComboBox>(*w, "audioFormatList"),
          control<QComboBox>(*w, "kindList")}) {
        // Choosing a row puts its text into the list's line edit. With the cursor left at the end,
        // a text longer than the field would be scrolled and its start cut off, so the cursor has
        // to be back at 0.
        list->setCurrentIndex(1);
        EXPECT_EQ(list->lineEdit()->cursorPosition(), 0) << list->currentText().toStdString();
    }
}

TEST_F(WindowTest, FirstStartCreatesTheSettingsFileWithDefaults) {
    auto w = start();
    QTest::qWait(300); // the folder marker follows at the first reset after the settings
    const QString folder = home.path() + "/Downloads";
    // The file has five lines, each closed by CR LF: folder, kind row, video format row, audio
    // format row, and 1 or 0 for normalize. The order is the format itself, as the lines carry no
    // names.
    EXPECT_EQ(readFile(cfg()), (folder + "\r\n0\r\n0\r\n0\r\n1\r\n").toUtf8());
    EXPECT_EQ(control<QLineEdit>(*w, "folderField")->text(), folder);
    EXPECT_EQ(control<QComboBox>(*w, "kindList")->currentText(), "Video ");
    EXPECT_EQ(control<QComboBox>(*w, "videoFormatList")->currentText(),
              "Without Convert (Same as Downloaded)");
    EXPECT_EQ(control<QComboBox>(*w, "audioFormatList")->currentText(), "MP3  320 (Best Quality) ");
    EXPECT_TRUE(control<QCheckBox>(*w, "normalizeBox")->isChecked());
    EXPECT_TRUE(control<ValidationMarker>(*w, "folderMarker")->isOn());
}

TEST_F(WindowTest, SettingsLinesApplyOrKeepDefaults) {
    // One settings file and what the window must make of it. The name goes into the failure trace;
    // kind, video and audio are the rows expected in the three lists.
    struct Case {
        const char *name;
        QByteArray content;
        int kind, video, audio;
        bool normalize;
    } cases[] = {
        {"one line", "/srv/videos\r\n", 0, 0, 0, true},
        {"audio kind", "/srv/videos\r\n1\r\n2\r\n4\r\n1\r\n", 1, 2, 4, true},
        {"index past the list", "/srv/videos\r\n0\r\n12\r\n10\r\n0\r\n", 0, 0, 10, false},
        {"garbage", "/srv/videos\r\n-1\r\nx\r\n 3\r\nyes\r\n", 0, 0, 0, false},
        {"LF only", "/srv/videos\n1\n8\n9\n1\n", 1, 8, 9, true},
    };
    // A row outside its list falls back to 0: 12 is past the nine video formats, while 10 is
    // within the sixteen audio formats and stays. "-1", "x" and " 3" also give 0. For normalize a
    // missing line keeps the default true, but a line that is present and not "1", such as "yes",
    // gives false.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before start(), because the window reads its settings while it is being set up.
        // Each round replaces the file, so nothing carries over from the case before.
        writeFile(cfg(), c.content);
        auto w = start();
        EXPECT_EQ(control<QLineEdit>(*w, "folderField")->text(), "/srv/videos");
        EXPECT_EQ(control<QComboBox>(*w, "kindList")->currentIndex(), c.kind);
        EXPECT_EQ(control<QComboBox>(*w, "videoFormatList")->currentIndex(), c.video);
        EXPECT_EQ(control<QComboBox>(*w, "audioFormatList")->currentIndex(), c.audio);
        EXPECT_EQ(control<QCheckBox>(*w, "normalizeBox")->isChecked(), c.normalize);
        EXPECT_EQ(control<QGroupBox>(*w, "audioOptions")->isEnabled(), c.kind == 1);
        EXPECT_EQ(control<QGroupBox>(*w, "videoOptions")->isEnabled(), c.kind == 0);
        EXPECT_FALSE(control<ValidationMarker>(*w, "folderMarker")
                         ->isOn()); // /srv/videos does not exist here
    }
}

TEST_F(WindowTest, CloseWritesTheFiveSettings) {
    auto w = start();
    w->show();
    // The values 1, 3, 9 and 0 differ from the defaults 0, 0, 0 and 1 and from one another, so a
    // setting that was not written, or two lines that changed places, would show in the file.
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    control<QComboBox>(*w, "videoFormatList")->setCurrentIndex(3);
    control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(9);
    control<QCheckBox>(*w, "normalizeBox")->setChecked(false);
    control<QLineEdit>(*w, "folderField")->setText(home.path());
    w->close();
    EXPECT_EQ(readFile(cfg()), (home.path() + "\r\n1\r\n3\r\n9\r\n0\r\n").toUtf8());

    // A list whose text was typed by hand has no selected entry.
    auto again = start();
    again->show();
    control<QComboBox>(*again, "audioFormatList")->setEditText("my own");
    again->close();
    // The line ends on both sides make this match a whole line holding -1 and not part of another
    // value.
    EXPECT_TRUE(readFile(cfg()).contains("\r\n-1\r\n"));
    auto third = start();
    EXPECT_EQ(control<QComboBox>(*third, "audioFormatList")->currentIndex(),
              0); // -1 keeps the default
}

TEST_F(WindowTest, UnwritableSettingsDoNotKeepTheWindowFromClosing) {
    auto w = start();
    w->show();
    // A folder where the file should be: it exists but cannot be rewritten.
    QFile::remove(cfg());
    // The file has to be removed first: mkpath cannot make a folder where a file of that name
    // stands.
    QDir().mkpath(cfg());
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowTest, UnreadableSettingsAreNamedInTheLogAndDefaultsApply) {
    QDir().mkpath(cfg()); // a folder where the file should be
    auto w = start();
    // The comparison stops after the colon, since the reason that follows comes from the system
    // and may be worded differently elsewhere.
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                    ->toPlainText()
                    .contains("cannot read the settings file " + cfg() + ": "))
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    EXPECT_EQ(control<QLineEdit>(*w, "folderField")->text(), downloads());
}

TEST_F(WindowTest, MarkersFollowTheirRows) {
    auto w = start();
    QTest::qWait(300);
    EXPECT_FALSE(control<ValidationMarker>(*w, "addressMarker")->isOn());
    EXPECT_FALSE(control<ValidationMarker>(*w, "titleMarker")->isOn());
    // The format marker is on from the start because the format lists begin with an entry
    // selected, whereas address, title and quality begin empty.
    EXPECT_TRUE(control<ValidationMarker>(*w, "formatMarker")->isOn());
    EXPECT_FALSE(control<ValidationMarker>(*w, "qualityMarker")->isOn());
    EXPECT_TRUE(control<ValidationMarker>(*w, "folderMarker")->isOn());
    control<QLineEdit>(*w, "addressField")->setText("http://x/watch?v=1");
    control<QLineEdit>(*w, "titleField")->setText("Clip");
    control<QComboBox>(*w, "qualityList")->setEditText("720p - MP4");
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/none");
    // Refreshes the markers at once instead of waiting for the window to do so. Typed text is
    // enough for the quality marker here; that it names no entry is found out only at Download, as
    // AnErrorShowsTheRedStatusAndRecoversWithCancel shows.
    w->updateMarkers();
    EXPECT_TRUE(control<ValidationMarker>(*w, "addressMarker")->isOn());
    EXPECT_TRUE(control<ValidationMarker>(*w, "titleMarker")->isOn());
    EXPECT_TRUE(control<ValidationMarker>(*w, "qualityMarker")->isOn());
    EXPECT_FALSE(control<ValidationMarker>(*w, "folderMarker")->isOn());
}

TEST_F(WindowTest, DownloadWithARedMarkerStartsNothing) {
    auto w = start();
    w->show();
    // No check has run, so the button is enabled by hand. Title and quality stay empty, and their
    // markers are what must stop the download.
    control<QPushButton>(*w, "downloadButton")->setEnabled(true);
    control<QLineEdit>(*w, "addressField")->setText("http://127.0.0.1:9/watch?v=1");
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(),
              "STATUS: Errors. See Red markers and correct ...");
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
}

TEST_F(WindowTest, CancelWhileReadyResetsAndSetsCanceladoLater) {
    auto w = start();
    w->show();
    QTest::qWait(300); // the start-up reset's one-shot timer has fired
    // Start-up sets the flag as well. It is cleared here so that the wait below sees the reset
    // that belongs to this Cancel and not the earlier one.
    WindowInternals::cancelResetDone(*w) = false;
    control<QLineEdit>(*w, "addressField")->setText("something");
    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_TRUE(control<QLineEdit>(*w, "addressField")->text().isEmpty());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    EXPECT_TRUE(w->commandCancelled());
    // Cancel works in two steps: the form is cleared and the status set during the press, while
    // this flag follows from a timer. Straight after the press it must therefore still be false.
    EXPECT_FALSE(WindowInternals::cancelResetDone(*w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowInternals::cancelResetDone(*w); }, 1000));
    // The confirmation stays readable a moment longer, then READY.
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return control<QLabel>(*w, "statusLine")->text() == "STATUS: READY"; }, 3000));
    EXPECT_FALSE(WindowInternals::cancelReset(*w).isActive()); // fires once, then stays off
}

TEST_F(WindowTest, KindSwitchesTheOptionGroups) {
    auto w = start();
    // Starts with row 1 because row 0 is the default; selecting 0 first would change nothing and
    // test nothing.
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    EXPECT_FALSE(control<QGroupBox>(*w, "videoOptions")->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(*w, "audioOptions")->isEnabled());
    control<QComboBox>(*w, "kindList")->setCurrentIndex(0);
    EXPECT_TRUE(control<QGroupBox>(*w, "videoOptions")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>(*w, "audioOptions")->isEnabled());
}

TEST_F(WindowTest, AnErrorShowsTheRedStatusAndRecoversWithCancel) {
    auto w = start();
    w->show();
    // All markers on, but the quality text was typed by hand: no entry to download.
    control<QLineEdit>(*w, "addressField")->setText("http://127.0.0.1:9/watch?v=1");
    control<QLineEdit>(*w, "titleField")->setText("Clip");
    control<QComboBox>(*w, "qualityList")->setEditText("typed - MP4");
    control<QPushButton>(*w, "downloadButton")->setEnabled(true);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(),
              "STATUS: ERROR: no quality entry is selected");
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText), kErrorRed);
    // After the error both buttons can be used again without Cancel, and the command does not
    // count as cancelled: a failure and a cancel are kept apart.
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    EXPECT_FALSE(w->commandCancelled());
    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText),
              QColor(Qt::black));
}

// A check that finds nothing, a download that fails, and Cancel after it.
TEST_F(WindowTest, TheFormStatesOfFailures) {
    using State = MainWindow::State;
    auto w = start();
    w->show();
    // Check Url takes its address from the clipboard, so the text is put there and not into the
    // address field.
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(w->state(), State::NotFound);
    fillForm(*w, "Clip", downloads());
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    // The press returns while the job is still running, so the state must be Following here and
    // can become Failed only once the event loop runs in the wait below.
    EXPECT_EQ(w->state(), State::Following);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->jobRunning(); }, 30000));
    EXPECT_EQ(w->state(), State::Failed);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText), kErrorRed);
    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(w->state(), State::Ready);
}

TEST_F(WindowTest, FailedCheckShowsNoVideoAndDropsOldQualities) {
    auto w = start();
    w->show();
    control<QComboBox>(*w, "qualityList")->addItems({"720p - MP4"});
    // The list and the stored qualities are two records of the same thing. Both get an old entry,
    // and a failed check has to empty both, or a later Download could pair a row with a stale
    // address.
    WindowInternals::qualities(*w) = {Mp4At("http://old/stream")};
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), "not an address");
    EXPECT_EQ(control<QLineEdit>(*w, "titleField")->text(), "No video Found");
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: No videos Found...");
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->count(), 0);
    EXPECT_TRUE(WindowInternals::qualities(*w).isEmpty());
    EXPECT_FALSE(control<ValidationMarker>(*w, "qualityMarker")->isOn());
    EXPECT_TRUE(control<QLabel>(*w, "checkingLabel")->isHidden());
    EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
}

// While the page server holds its answer the window stays live: its timers
// fire and it repaints, and a second Check Url starts nothing. Cancel
// returns it to ready at once, and nothing of the check shows afterwards.
TEST_F(WindowTest, ACheckKeepsTheWindowLiveAndCancelEndsItAtOnce) {
    // Declared before the window, so it is destroyed after it and the server outlives the client
    // that talks to it.
    DemoSite site;
    ASSERT_TRUE(site.listen());
    // Has to outlast what is done up to the Cancel. The longest wait on the way is 1000 ms, which
    // leaves the page unanswered while the test looks at the running check.
    site.setDelayMs(1500);
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived, &site,
                     [&](const QByteArray &, const QByteArray &target) {
                         // Counts requests for the watch page and leaves out other targets the
                         // site may be asked for.
                         pageRequests += target.startsWith("/watch") ? 1 : 0;
                     });
    auto w = start();
    w->show();
    QTest::qWait(300); // the start-up reset's one-shot timer has fired
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"), Qt::LeftButton);
    // The press has returned while the check waits for the page.
    ASSERT_TRUE(w->checkRunning());
    EXPECT_TRUE(control<BusyBar>(*w, "busyBar")->isAnimating());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS : Checking URL...");

    // Ticks can grow only while the event loop runs, so three of them at 10 ms show that the check
    // does not block the window's thread.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            // Counts paint events and lets them through: returning true would swallow the event
            // and the label would not be drawn.
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    control<QLabel>(*w, "statusLine")->installEventFilter(&counter);
    // The blank at the end makes the text differ from the one shown. Setting the same text again
    // would change nothing, and no repaint would be due.
    control<QLabel>(*w, "statusLine")->setText("STATUS : Checking URL... ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3 && counter.paints > 0; }, 1000));
    EXPECT_TRUE(w->checkRunning()); // all of it before the page came

    // A different address on purpose: if the second press were taken, the address field would
    // change to this one.
    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/other");
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"),
                      Qt::LeftButton); // a check runs: ignored
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), site.watchUrl());

    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(w->checkRunning());
    EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    // Past the time the page would have come: no outcome, no second run.
    QTest::qWait(2000);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: READY");
    EXPECT_TRUE(control<QLineEdit>(*w, "titleField")->text().isEmpty());
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->count(), 0);
    EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
    // One request in all: the cancelled check was neither repeated nor started afresh by the reset
    // to ready.
    EXPECT_EQ(pageRequests, 1);

    // The window is ready again: a Check Url of another page runs to its end.
    site.setDelayMs(0);
    QGuiApplication::clipboard()->setText("not an address");
    checkUrl(*w);
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: No videos Found...");
}

// An error shown while a check runs (the log cannot be saved) must not cut
// the check off from Cancel.
TEST_F(WindowTest, AnErrorDuringACheckLeavesItToCancel) {
    DemoSite site;
    ASSERT_TRUE(site.listen());
    site.setDelayMs(1500);
    auto w = start();
    w->show();
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"), Qt::LeftButton);
    ASSERT_TRUE(w->checkRunning());
    // The folder does not exist, so saving the log fails and shows its error while the check still
    // waits for its page.
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/missing");
    // click() is called on the button itself because the log part of the panel has not been opened
    // here; a simulated mouse press is meant for a control on screen.
    control<QPushButton>(*w, "saveLogButton")->click();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: cannot save the log"));
    EXPECT_FALSE(w->commandCancelled());
    QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(w->checkRunning());
    EXPECT_TRUE(w->commandCancelled());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
}

TEST_F(WindowTest, TabReachesSaveLogAndSpaceSavesIt) {
    auto w = start();
    w->show();
    // Key focus needs an active window. Without this, focusWidget() may be null and the key
    // presses below would have no target.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    control<QLineEdit>(*w, "folderField")->setText(home.path());
    QTest::keyClick(control<QPushButton>(*w, "logToggle"),
                    Qt::Key_Space); // the log and its button show
    w->log("first line");
    w->log("second");
    control<QPushButton>(*w, "helpButton")->setFocus();
    // At most 40 steps, so a tab order that does not lead to the button ends in the failed
    // assertion below and not in an endless loop.
    for (int i = 0;
         i < 40 && QApplication::focusWidget() != control<QPushButton>(*w, "saveLogButton"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(*w, "saveLogButton"));
    QTest::keyClick(control<QPushButton>(*w, "saveLogButton"), Qt::Key_Space);
    EXPECT_EQ(readFile(home.path() + "/log.txt"), "first line\r\nsecond\r\n");
}

TEST_F(WindowTest, SaveLogPathsAndErrors) {
    auto w = start();
    w->show();
    // With a slash at the end of the folder the file must still be log.txt directly inside it.
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/");
    control<QPushButton>(*w, "saveLogButton")->click();
    EXPECT_TRUE(QFile::exists(home.path() + "/log.txt"));
    EXPECT_EQ(readFile(home.path() + "/log.txt"), ""); // an empty log gives an empty file
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/missing");
    control<QPushButton>(*w, "saveLogButton")->click();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: cannot save the log"));
}

TEST_F(WindowTest, SecondStartRaisesTheFirstAndExits) {
    const QString program = QStringLiteral(TAVRIX_BINARY_DIR) + "/src/app/tavrix";
    ASSERT_TRUE(QFile::exists(program));
    // Both processes get the same home, configuration and temporary folders, taken from this
    // test's own home, so they act as two starts by one user and stay apart from tests running
    // beside them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("TMPDIR", home.path() + "/tmp");
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first instance listens once its window exists and its settings are written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(cfg()); }, 10000));
    // The settings file can be there before the first instance listens, so its existence alone is
    // too early a sign and a further moment is allowed.
    QTest::qWait(500);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second must end by itself with code 0 while the first keeps running; an exit of both
    // would also satisfy the two checks above.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

// Receives what the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Kept in the order of arrival, so a test can match the entries to its presses by index.
    QList<QUrl> urls;
public slots:
    // Has to be a slot: setUrlHandler is given the name "open" as text and finds it through the
    // meta-object. That is also why the class has Q_OBJECT and the moc file is included at the
    // end.
    void open(const QUrl &url) { urls << url; }
};

TEST_F(WindowTest, HelpAndDonateOpenTheGuideAndTheDonationPage) {
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("http", &opened, "open");
    QDesktopServices::setUrlHandler("file", &opened, "open");
    const GuideInDataFolder guideFile;
    const QString guide = guideFile.path;
    auto w = start();
    w->show();
    QTest::mouseClick(control<QPushButton>(*w, "helpButton"), Qt::LeftButton);
    QTest::mouseClick(control<ClickLabel>(*w, "donatePicture"), Qt::LeftButton);
    // The handlers belong to the whole process and point at a local object. They are removed
    // before the ASSERT, which can leave the test early, so that no later test reaches a destroyed
    // receiver.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(guide));
    EXPECT_EQ(opened.urls[1], QUrl("http://127.0.0.1:9/paypal/paypal_en.html"));
}

// Text typed into a list that names none of its entries starts no job.
TEST_F(WindowTest, ATypedFormatIsRefusedAtDownload) {
    // The kind row to select, the list to type into and the text typed. The kind matters for the
    // last case: with 1 the audio list is the one in use.
    struct Case {
        const char *name;
        int kind;
        const char *list;
        const char *typed;
    } cases[] = {
        {"kind", 0, "kindList", "Audio"},
        {"video format", 0, "videoFormatList", "MKV please"},
        {"audio format", 1, "audioFormatList", "MP5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = start();
        w->show();
        control<QLineEdit>(*w, "addressField")->setText("http://127.0.0.1:9/watch?v=1");
        control<QLineEdit>(*w, "titleField")->setText("Clip");
        control<QComboBox>(*w, "qualityList")->addItem("720p - MP4");
        // One row in the list and one matching quality, so the download gets past the check for a
        // selected quality and the typed text is what is left to refuse.
        WindowInternals::qualities(*w) = {Mp4At("http://127.0.0.1:9/stream")};
        control<QComboBox>(*w, "kindList")->setCurrentIndex(c.kind);
        // Typed after the kind has been chosen, because choosing a row writes that row's text into
        // the list and could replace a text typed before.
        control<QComboBox>(*w, c.list)->setEditText(c.typed);
        control<QPushButton>(*w, "downloadButton")->setEnabled(true);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        // The cause is named on the window: no transfer ever ran.
        EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: \"" + QString(c.typed) + "\""))
            << heardStatus(*w).toStdString();
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText),
                  kErrorRed);
        EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
        // The refusal must be the log's last line, so nothing may be logged after it.
        EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                        ->document()
                        ->lastBlock()
                        .text()
                        .contains(c.typed));
        EXPECT_FALSE(control<QPlainTextEdit>(*w, "logView")->toPlainText().contains("Empezamos"));
        EXPECT_FALSE(w->jobRunning());
        EXPECT_TRUE(w->downloads()->items().isEmpty());
    }
}

// A typed text that is exactly an entry's counts as that entry.
TEST_F(WindowTest, ATypedEntryNameSelectsThatEntry) {
    auto w = start();
    control<QComboBox>(*w, "audioFormatList")->setEditText("WAV");
    EXPECT_EQ(SelectedRow(control<QComboBox>(*w, "audioFormatList")), 4);
    // Case counts: "WAV" is row 4, but "wav" equals no entry and gives -1, the value for no
    // selection.
    control<QComboBox>(*w, "audioFormatList")->setEditText("wav");
    EXPECT_EQ(SelectedRow(control<QComboBox>(*w, "audioFormatList")), -1);
}

TEST_F(WindowTest, SaveLogAsksBeforeReplacingAnExistingFile) {
    auto w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(home.path());
    const QString file = home.path() + "/log.txt";
    writeFile(file, "kept\r\n");
    w->log("new line");

    // The press is handed over as an action so that the question it raises can be answered while
    // the press is still under way. What comes back describes the boxes that appeared, and their
    // number is asserted before the first is read.
    const auto no =
        answerBoxes(QMessageBox::No, [&] { control<QPushButton>(*w, "saveLogButton")->click(); });
    ASSERT_EQ(no.size(), 1);
    EXPECT_TRUE(no[0].plain);
    EXPECT_TRUE(no[0].text.contains(file)) << no[0].text.toStdString();
    EXPECT_EQ(readFile(file), "kept\r\n");

    const auto yes =
        answerBoxes(QMessageBox::Yes, [&] { control<QPushButton>(*w, "saveLogButton")->click(); });
    EXPECT_EQ(yes.size(), 1);
    // Yes replaces the file and does not append: the old line is gone.
    EXPECT_EQ(readFile(file), "new line\r\n");
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: READY");
}

// Offscreen there is neither a PDF viewer nor a browser: the user is told,
// with the place of what could not be opened.
TEST_F(WindowTest, HelpAndDonateSayWhenNothingCouldOpenThem) {
    // The guide exists here, so the message can only be about opening it and not about a guide
    // that was not found.
    const GuideInDataFolder guideFile;
    const QString guide = guideFile.path;
    auto w = start();
    w->show();
    const auto help = answerBoxes(QMessageBox::Ok, [&] {
        QTest::mouseClick(control<QPushButton>(*w, "helpButton"), Qt::LeftButton);
    });
    const auto donate = answerBoxes(QMessageBox::Ok, [&] {
        QTest::mouseClick(control<ClickLabel>(*w, "donatePicture"), Qt::LeftButton);
    });
    ASSERT_EQ(help.size(), 1);
    // Shown whole, however long the checkout's path: it can be copied from the box.
    EXPECT_TRUE(help[0].shown.contains(guide)) << help[0].shown.toStdString();
    EXPECT_TRUE(help[0].selectable);
    ASSERT_EQ(donate.size(), 1);
    EXPECT_TRUE(donate[0].text.contains("http://127.0.0.1:9/paypal/paypal_en.html"))
        << donate[0].text.toStdString();
    EXPECT_TRUE(help[0].plain && donate[0].plain);
    EXPECT_TRUE(donate[0].shown.contains("http://127.0.0.1:9/paypal/paypal_en.html"));
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    auto w = start();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    control<QLineEdit>(*w, "folderField")->setText(home.path());
    w->toggleLog();
    // Qt has two key codes here, Key_Return for the main key and Key_Enter for the one on the
    // keypad, and a button has to answer both.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Removed before each key, so the file's existence proves that this key saved it, and no
        // question about replacing it comes up.
        QFile::remove(home.path() + "/log.txt");
        control<QPushButton>(*w, "saveLogButton")->setFocus();
        QTest::keyClick(control<QPushButton>(*w, "saveLogButton"), key);
        EXPECT_TRUE(QFile::exists(home.path() + "/log.txt")) << key;
    }
    // Escape outside a check or a job does nothing.
    control<QLineEdit>(*w, "addressField")->setText("kept");
    QTest::keyClick(control<QLineEdit>(*w, "addressField"), Qt::Key_Escape);
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), "kept");
}

// Addresses and folders as people paste and type them.
TEST_F(WindowTest, PastedAddressesAndTypedFoldersAreTakenAsMeant) {
    auto w = start();
    w->show();
    const struct {
        const char *pasted, *address;
    } addresses[] = {
        {"  \t http://127.0.0.1:9/watch?v=1\r\n", "http://127.0.0.1:9/watch?v=1"},
        {"\r\n127.0.0.1:9/watch?v=2  ", "https://127.0.0.1:9/watch?v=2"},
        {"HTTP://127.0.0.1:9/x", "HTTP://127.0.0.1:9/x"},
        {"not an address", "not an address"},
    };
    for (const auto &a : addresses) {
        QGuiApplication::clipboard()->setText(a.pasted);
        checkUrl(*w);
        EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), a.address) << a.pasted;
    }

    const struct {
        QString typed, folder;
    } folders[] = {
        {"relout", home.path() + "/relout"},
        {"~", home.path()},
        {"~/Videos/", home.path() + "/Videos"},
        {" " + downloads() + " ", downloads()},
    };
    // A relative name is taken from the home folder, "~" stands for the home, a slash at the end
    // is dropped and blanks around the path are removed.
    for (const auto &f : folders) {
        control<QLineEdit>(*w, "folderField")->setText(f.typed);
        // setText() does not emit this signal, which normally comes with Enter or when the field
        // loses focus, so the test sends it to have the folder resolved.
        emit control<QLineEdit>(*w, "folderField")->editingFinished();
        EXPECT_EQ(control<QLineEdit>(*w, "folderField")->text(), f.folder) << f.typed.toStdString();
        // The expected marker is read from the disk, so the test holds whether or not a folder
        // such as Videos exists in the home.
        EXPECT_EQ(control<ValidationMarker>(*w, "folderMarker")->isOn(),
                  QFileInfo(f.folder).isDir())
            << f.typed.toStdString();
    }
    // A relative folder never lands in the working folder.
    w->toggleLog();
    // No editingFinished is sent this time: the field still holds the bare "relout", and saving
    // has to resolve it against the home by itself.
    control<QLineEdit>(*w, "folderField")->setText("relout");
    QDir().mkpath(home.path() + "/relout");
    control<QPushButton>(*w, "saveLogButton")->click();
    EXPECT_TRUE(QFile::exists(home.path() + "/relout/log.txt"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/relout/log.txt"));
}

#include "window_test.moc"
