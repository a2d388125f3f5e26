#include "windowfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <sys/stat.h>
#include <unistd.h>

// A failure of ours, not the transfer's, names its cause on the status line,
// in red, and leaves the form as it was: Download still there to press once
// the cause is mended, no job started.
TEST_F(WindowTest, ADownloadThatCannotStartNamesItsCause) {
    const QString readOnly = home.path() + "/read-only";
    QDir().mkpath(readOnly);
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    struct Case {
        QString title, folder;
        const char *cause;
    };
    QList<Case> cases = {
        {".", downloads(), "the title leaves no file name"},
        {"..", downloads(), "the title leaves no file name"},
    };
    // Root writes into any folder of a writable file system.
    if (::geteuid() != 0)
        cases.append({"Clip", readOnly, "cannot be written: Permission denied"});
    auto w = start();
    w->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " in " + c.folder.toStdString());
        fillForm(*w, c.title, c.folder);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        EXPECT_FALSE(w->jobRunning());
        EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: ")) << heardStatus(*w).toStdString();
        EXPECT_TRUE(heardStatus(*w).contains(c.cause)) << heardStatus(*w).toStdString();
        EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                        ->document()
                        ->lastBlock()
                        .text()
                        .contains(c.cause));
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText),
                  kErrorRed);
        EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
        EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
        control<QPushButton>(*w, "cancelButton")->click();
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// Save log into a folder that cannot take it says why, and changes nothing
// else: an empty form does not get a Download button.
TEST_F(WindowTest, SaveLogThatFailsNamesTheCauseAndEnablesNothing) {
    auto w = start();
    w->show();
    control<QLineEdit>(*w, "folderField")->setText(home.path() + "/missing");
    w->toggleLog();
    control<QPushButton>(*w, "saveLogButton")->click();
    EXPECT_TRUE(heardStatus(*w).startsWith("STATUS: ERROR: cannot save the log as " + home.path() +
                                           "/missing/log.txt: "))
        << heardStatus(*w).toStdString();
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText), kErrorRed);
    EXPECT_FALSE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
}

// A cause too long for the status line keeps its end, where the reason is;
// the whole text is in the tooltip and what a screen reader hears.
TEST_F(WindowTest, ALongCauseIsShortenedInTheMiddle) {
    auto w = start();
    w->show();
    const QString deep = home.path() + "/" + QString(30, 'f') + "/" + QString(30, 'g') + "/" +
                         QString(30, 'h') + "/" + QString(30, 'i');
    fillForm(*w, "..", deep);
    QDir().mkpath(deep);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    const QString full = heardStatus(*w);
    EXPECT_TRUE(full.contains("the title leaves no file name")) << full.toStdString();
    EXPECT_LE(control<QLabel>(*w, "statusLine")
                  ->fontMetrics()
                  .horizontalAdvance(control<QLabel>(*w, "statusLine")->text()),
              control<QLabel>(*w, "statusLine")->width());
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->toolTip(),
              full.length() > control<QLabel>(*w, "statusLine")->text().length() ? full
                                                                                 : QString());
}

// The log is one press away: it shows in the panel, the window keeps its size.
TEST_F(WindowTest, ShowLogRevealsTheLogInThePanel) {
    auto w = start();
    w->show();
    w->log("a line of the log");
    const QSize small = w->size();
    EXPECT_FALSE(control<QPlainTextEdit>(*w, "logView")->isVisible());
    EXPECT_FALSE(control<QPushButton>(*w, "saveLogButton")->isVisible());
    EXPECT_EQ(control<QPushButton>(*w, "logToggle")->text(), "Show log");
    QTest::mouseClick(control<QPushButton>(*w, "logToggle"), Qt::LeftButton);
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")->isVisible());
    EXPECT_TRUE(control<QPushButton>(*w, "saveLogButton")->isVisible());
    EXPECT_EQ(control<QPushButton>(*w, "logToggle")->text(), "Hide log");
    EXPECT_EQ(w->size(), small);
    // Wholly inside the window, in the panel beside the form, under the downloads.
    const QRect log = QRect(control<QPlainTextEdit>(*w, "logView")->mapTo(w.get(), QPoint()),
                            control<QPlainTextEdit>(*w, "logView")->size());
    EXPECT_TRUE(w->rect().contains(log));
    EXPECT_GT(log.left(), control<QWidget>(*w, "client")->geometry().right());
    EXPECT_GT(log.top(), control<QWidget>(*w, "queueView")->mapTo(w.get(), QPoint()).y());
    EXPECT_GT(log.height(), 100);
    EXPECT_TRUE(
        control<QPlainTextEdit>(*w, "logView")->toPlainText().contains("a line of the log"));
    QTest::mouseClick(control<QPushButton>(*w, "logToggle"), Qt::LeftButton);
    EXPECT_EQ(w->size(), small);
    EXPECT_FALSE(control<QPlainTextEdit>(*w, "logView")->isVisible());
}

// A notice is sized to its text: a sentence holding a long address wraps
// inside a box narrower than the screen, and what it shows, selected and
// copied, is the text as it was written: no character put in to wrap it.
TEST_F(WindowTest, ANoticeWithALongAddressWrapsAndCopiesWhole) {
    auto w = start();
    w->show();
    const QString address = "http://127.0.0.1:8080/" + QString(120, 'p') +
                            "?v=" + QString(160, 'x') + "&list=" + QString(30, 'L');
    const QString text = "failure: the page at " + address + " is not a watch page.";
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen = true;
        EXPECT_EQ(box->text(), text);
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_LE(box->width(), screen.width() / 2 + 200);
        auto *shown = box->findChild<QTextBrowser *>("noticeText");
        ASSERT_TRUE(shown && shown->isVisible());
        picture(*box, "notice");
        EXPECT_EQ(shown->toPlainText(), text);
        EXPECT_FALSE(shown->toPlainText().contains(QChar(0x200B)));
        EXPECT_TRUE(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(shown->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        // Wrapped, each line whole: the document fits the view it is shown in.
        EXPECT_GT(shown->height(), 3 * shown->fontMetrics().height());
        EXPECT_LE(shown->document()->size().width(), shown->width());
        EXPECT_LE(shown->document()->size().height(), shown->height());
        // Selected and copied, the address comes back as it was.
        shown->selectAll();
        shown->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        QTextCursor cursor = shown->document()->find(address);
        EXPECT_FALSE(cursor.isNull());
        EXPECT_EQ(cursor.selectedText(), address);
        box->accept();
    });
    poll.start(10);
    w->showMessage(text);
    // Shown from the event loop, after the call that reported it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
}
