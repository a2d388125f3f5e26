#pragma once

#include "app/mainwindow.h"
#include "app/windowpalette.h"
#include "controls/busybar.h"
#include "core/queueitem.h"
#include "pageanalysis/pagecheck.h"
#include "pipelines/downloadqueue.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

// A control of a window or panel, found by its objectName; a name that
// finds none fails the test where it is used.
template <typename T> T *control(const QObject &parent, const char *name) {
    T *found = parent.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no " << T::staticMetaObject.className() << " named " << name;
    return found;
}

// What the window holds that no control shows: what its check found, and
// the one-shot reset after Cancel.
struct WindowInternals {
    static QList<Quality> &qualities(MainWindow &w) { return w.qualities_; }
    static bool &cancelResetDone(MainWindow &w) { return w.cancelResetDone_; }
    static QTimer &cancelReset(MainWindow &w) { return w.cancelReset_; }
};

inline QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A window started in a private home: its own settings folder, download
// folder and temporary folder, so tests never touch a user's files.
class WindowTest : public ::testing::Test {
protected:
    QTemporaryDir home;

    // The temporary folder of the process, restored after each test: the home
    // below is made under it, and the last test's folder is gone by then.
    const QByteArray processTmpdir = qgetenv("TMPDIR");

    void TearDown() override {
        if (processTmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", processTmpdir);
    }

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
        // A site that refuses at once: the update check at start-up ends quickly.
        qputenv("TAVRIX_SITE", "http://127.0.0.1:9");
        QDir().mkpath(home.path() + "/tmp");
        QDir().mkpath(downloads());
    }

    QString configDir() const { return home.path() + "/config/Tavrix/"; }
    QString cfg() const { return configDir() + "cfg.txt"; }
    QString downloads() const { return home.path() + "/Downloads"; }

    std::unique_ptr<MainWindow> start() { return std::make_unique<MainWindow>(); }

    // The jobs' files (tin, vou, aou, aoun and their .part) left in the temporary folder.
    QStringList temporaries() const {
        QStringList found;
        const QRegularExpression job(QStringLiteral("^(tin|vou|aou|aoun)\\d*\\."));
        QDirIterator it(home.path() + "/tmp", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString name = QFileInfo(it.next()).fileName(); job.match(name).hasMatch())
                found << name;
        return found;
    }
};

// Presses Check Url and waits for the check's end: the busy indicator stops
// when its outcome is shown, and at once on Cancel.
inline void checkUrl(MainWindow &w) {
    QTest::mouseClick(control<QPushButton>(w, "checkUrlButton"), Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !control<BusyBar>(w, "busyBar")->isAnimating(); }, 150000));
}

// A box the window showed, and whether its text was kept plain.
struct ShownBox {
    QString text;
    bool plain = false;
    QString shown; // the text as the box shows it, selectable and copied
    bool selectable = false;
};

// Runs action and answers every modal message box it shows with answer.
inline QList<ShownBox> answerBoxes(QMessageBox::StandardButton answer,
                                   const std::function<void()> &action) {
    QList<ShownBox> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const auto *view = box->findChild<QTextBrowser *>(QStringLiteral("noticeText"));
        shown << ShownBox{box->text(), box->textFormat() == Qt::PlainText,
                          view ? view->toPlainText() : QString(),
                          view && (view->textInteractionFlags() & Qt::TextSelectableByMouse)};
        if (QAbstractButton *b = box->button(answer))
            b->click();
        else
            box->reject();
    });
    poll.start(10);
    action();
    return shown;
}

// The names of the programs this process has started and that still run.
inline QStringList childPrograms() {
    QStringList names;
    const QString parent = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...; comm may hold blanks, so split after its ')'.
        const QString text = QString::fromLocal8Bit(stat.readAll());
        const qsizetype open = text.indexOf(QLatin1Char('(')), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
        if (rest.size() > 1 && rest[1] == parent && rest[0] != QLatin1String("Z"))
            names << text.mid(open + 1, close - open - 1);
    }
    return names;
}

// A stream-map "720p - MP4" at url.
inline Quality Mp4At(const QString &url) {
    Quality q;
    q.id = QStringLiteral("22");
    q.name = QStringLiteral("720p");
    q.container = "mp4";
    q.height = 720;
    q.url = url.toUtf8();
    return q;
}

// The form as a successful check leaves it, without a site: one quality
// whose stream address nobody serves.
inline void fillForm(MainWindow &w, const QString &title, const QString &folder) {
    control<QLineEdit>(w, "addressField")->setText(QStringLiteral("http://127.0.0.1:9/watch?v=1"));
    control<QLineEdit>(w, "titleField")->setText(title);
    control<QComboBox>(w, "qualityList")->clear();
    control<QComboBox>(w, "qualityList")->addItems({QStringLiteral("720p - MP4")});
    control<QComboBox>(w, "qualityList")->setCurrentIndex(0);
    WindowInternals::qualities(w) = {Mp4At(QStringLiteral("http://127.0.0.1:9/stream"))};
    control<QLineEdit>(w, "folderField")->setText(folder);
    control<QPushButton>(w, "downloadButton")->setEnabled(true);
}

// The followed download converts: ffmpeg or lame at work on it.
inline bool converting(MainWindow &w) {
    const QueueItem *item = w.downloads()->item(w.followedId());
    return item && item->state == ItemState::Converting;
}

// After a download the status line says where the file went, then is ready again.
inline bool savedThenReady(MainWindow &w) {
    return QTest::qWaitFor(
        [&] { return control<QLabel>(w, "statusLine")->text() == "STATUS: READY"; }, 5000);
}

// A screen of tests/gui/screens.json, by its name.
inline QScreen *screenNamed(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The picture of a widget, kept beside the tests for a look.
inline QImage picture(QWidget &w, const QString &name) {
    const QImage image = w.grab().toImage();
    image.save(QStringLiteral(TAVRIX_BINARY_DIR "/tests/gui-") + name + QStringLiteral(".png"));
    return image;
}

// What a screen reader hears of the status line: its whole text.
inline QString heardStatus(const MainWindow &w) {
    return control<QLabel>(w, "statusLine")->accessibleName();
}
