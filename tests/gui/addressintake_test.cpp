// Addresses handed to the window from outside its form: a second start, a
// dropped link, a paste of several lines; and the ticks of a page of several
// videos kept across "Check this video".
#include "app/addressintake.h"
#include "app/singleinstance.h"
#include "demosite.h"
#include "pageanalysis/ytdlpprogram.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QListWidget>
#include <QLocalSocket>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSet>

TEST(AddressIntake, OnlyWebAddressesWithoutCredentialsWithinBounds) {
    const QString longOne = "https://example.org/" + QString(kMaxAddressLength, 'a');
    struct Case {
        const char *name;
        QString text;
        QStringList addresses;
        int refused;
    } cases[] = {
        {"blanks and empty lines around, a bare host completed",
         "  http://example.org/a \r\n\r\n\texample.org/b\n",
         {"http://example.org/a", "https://example.org/b"},
         0},
        {"other schemes and words refused",
         "ftp://example.org/a\nfile:///etc/passwd\nhello world\njavascript:alert(1)",
         {},
         4},
        {"credentials never kept",
         "https://user:secret@example.org/w?v=1",
         {"https://example.org/w?v=1"},
         0},
        {"the same address once",
         "http://example.org/a\nhttp://example.org/a",
         {"http://example.org/a"},
         0},
        {"no address past the length bound", longOne, {}, 1},
        {"no host", "http:///path", {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HandedAddresses handed = AddressesInText(c.text);
        EXPECT_EQ(handed.addresses, c.addresses);
        EXPECT_EQ(handed.refused, c.refused);
        EXPECT_EQ(handed.over, 0);
    }
    // A command line's argument is one address, line break and all.
    EXPECT_EQ(AddressesIn({"http://example.org/a\nhttp://example.org/b"}).refused, 1);

    QStringList many;
    for (int i = 0; i < kMaxHandedAddresses + 5; ++i)
        many << QStringLiteral("https://example.org/%1").arg(i);
    const HandedAddresses bounded = AddressesInText(many.join('\n') + "\nftp://x");
    EXPECT_EQ(bounded.addresses, many.mid(0, kMaxHandedAddresses));
    EXPECT_EQ(bounded.over, 5);
    EXPECT_EQ(QueuedStatus(bounded).toStdString(),
              "STATUS: 100 addresses added to the downloads; 5 more left out (at most 100 at a "
              "time); 1 not an http or https address");
}

// What reaches the running instance over its socket: a whole message of
// "show", "open" lines and "end" hands its addresses and raises the window;
// anything else, or more than the bound, is cut off and does nothing.
TEST(SingleInstanceChannel, OnlyAWholeBoundedMessageIsTaken) {
    QTemporaryDir runtime;
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    ASSERT_TRUE(SingleInstance::serverName().startsWith(runtime.path()));
    QList<QStringList> handed;
    int raised = 0;
    QObject::connect(&running, &SingleInstance::addressesHanded,
                     [&](const QStringList &addresses) { handed << addresses; });
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++raised; });
    const struct {
        const char *name;
        QByteArray message;
        QList<QStringList> handed;
        int raised;
    } cases[] = {
        {"a raise alone", "show\nend\n", {}, 1},
        {"two addresses",
         "show\nopen http://a.example/1\nopen https://b.example/2\nend\n",
         {{"http://a.example/1", "https://b.example/2"}},
         1},
        {"no show first", "open http://a.example/1\nend\n", {}, 0},
        {"never ended", "show\nopen http://a.example/1\n", {}, 0},
        {"past the bound",
         "show\nopen http://a.example/" + QByteArray(600 * 1024, 'x') + "\nend\n",
         {},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        raised = 0;
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::serverName());
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(c.message);
        // The answer to a whole message, or the end of the connection.
        QTest::qWaitFor(
            [&] {
                return peer.bytesAvailable() > 0 || peer.state() != QLocalSocket::ConnectedState;
            },
            1000);
        QTest::qWait(50);
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(raised, c.raised);
    }
    // What a second start sends reaches the running instance.
    EXPECT_TRUE(SingleInstance().activateRunningInstance({"https://c.example/3"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed.size() == 1; }, 2000));
    if (before.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", before);
}

class AddressIntakeTest : public WindowTest {
protected:
    QTemporaryDir media;
    DemoSite site;
    std::unique_ptr<MainWindow> w;

    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(site.listen());
        w = start();
        w->show();
        control<QLineEdit>(*w, "folderField")->setText(downloads());
    }

    // The streams the watch pages name (made by ffmpeg: only where a check must find them).
    void serveMedia() { ASSERT_TRUE(site.prepareMedia(media.path())); }

    QString watchUrl() const { return site.baseUrl() + "/watch?v=DMSdemo0001"; }
    QLineEdit *field() const { return control<QLineEdit>(*w, "addressField"); }
    QString status() const { return heardStatus(*w); }

    bool checkEnded() {
        return QTest::qWaitFor([&] { return !control<BusyBar>(*w, "busyBar")->isAnimating(); },
                               60000);
    }

    QStringList queuedPages() const {
        QStringList pages;
        for (const QueueItem &item : w->downloads()->items())
            pages << item.pageUrl;
        return pages;
    }

    // A drop of data on target, as a drag from another program ends.
    static bool drop(QWidget *target, const QMimeData &data) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    }
};

// One link dropped on the window or on the address field is checked; a link
// list of several goes to the downloads, what is no web address left out.
TEST_F(AddressIntakeTest, DroppedLinksAreCheckedOrQueued) {
    serveMedia();
    for (QWidget *target : {static_cast<QWidget *>(w.get()), static_cast<QWidget *>(field())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        field()->clear();
        QMimeData one;
        one.setUrls({QUrl(watchUrl())});
        ASSERT_TRUE(drop(target, one));
        EXPECT_EQ(field()->text(), watchUrl());
        ASSERT_TRUE(checkEnded());
        EXPECT_EQ(status(), "STATUS: Ready to Download ...");
        EXPECT_TRUE(w->downloads()->items().isEmpty());
    }

    QMimeData several;
    several.setUrls({QUrl("http://user:secret@127.0.0.1:9/a"), QUrl("file:///etc/passwd"),
                     QUrl("https://127.0.0.1:9/b")});
    ASSERT_TRUE(drop(w.get(), several));
    EXPECT_EQ(queuedPages(), QStringList({"http://127.0.0.1:9/a", "https://127.0.0.1:9/b"}));
    for (const QueueItem &item : w->downloads()->items()) {
        EXPECT_TRUE(item.wholePage);
        EXPECT_EQ(item.folder, downloads());
    }
    EXPECT_EQ(status(),
              "STATUS: 2 addresses added to the downloads; 1 not an http or https address");
    EXPECT_EQ(field()->text(), watchUrl()); // the form is left as it was

    // Plain text dropped, one address a line, counts the same; text that
    // holds none is not taken by the window.
    QMimeData text;
    text.setText("127.0.0.1:9/c\n127.0.0.1:9/d\n");
    ASSERT_TRUE(drop(w.get(), text));
    EXPECT_EQ(queuedPages().mid(2),
              QStringList({"https://127.0.0.1:9/c", "https://127.0.0.1:9/d"}));
    QMimeData words;
    words.setText("no address here");
    EXPECT_FALSE(drop(w.get(), words));
    EXPECT_EQ(w->downloads()->items().size(), 4);
}

// A paste of several addresses into the field queues them all (Ctrl+V and
// the field's menu alike); a paste of one pastes as it always did.
TEST_F(AddressIntakeTest, APasteOfSeveralLinesQueuesEveryAddress) {
    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/a\n  http://127.0.0.1:9/b \n\n"
                                          "http://127.0.0.1:9/a\nnot an address\n");
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(queuedPages(), QStringList({"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"}));
    EXPECT_EQ(status(),
              "STATUS: 2 addresses added to the downloads; 1 not an http or https address");
    EXPECT_TRUE(field()->text().isEmpty());

    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/one");
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), "http://127.0.0.1:9/one");
    EXPECT_EQ(w->downloads()->items().size(), 2);

    // Check Url with a list on the clipboard queues it too.
    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/c\nhttp://127.0.0.1:9/d");
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"), Qt::LeftButton);
    EXPECT_EQ(queuedPages().mid(2), QStringList({"http://127.0.0.1:9/c", "http://127.0.0.1:9/d"}));
    EXPECT_EQ(status(), "STATUS: 2 addresses added to the downloads");

    // Paste in the field's own menu.
    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/e\nhttp://127.0.0.1:9/f");
    QContextMenuEvent request(QContextMenuEvent::Keyboard, field()->rect().center(),
                              field()->mapToGlobal(field()->rect().center()));
    QApplication::sendEvent(field(), &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
        return action->text().startsWith("&Paste");
    });
    ASSERT_NE(paste, actions.end());
    (*paste)->trigger();
    menu->close();
    EXPECT_EQ(queuedPages().mid(4), QStringList({"http://127.0.0.1:9/e", "http://127.0.0.1:9/f"}));
    EXPECT_EQ(field()->text(), "http://127.0.0.1:9/one");
}

// "Check this video" on a page of several keeps what was ticked, so that
// "Add ticked" still finds it.
TEST_F(AddressIntakeTest, CheckingAVideoOfThePageKeepsTheTicks) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    serveMedia();
    QGuiApplication::clipboard()->setText(site.baseUrl() + "/several");
    checkUrl(*w);
    auto *videos = control<QListWidget>(*w, "videosList");
    ASSERT_EQ(videos->count(), 3);
    videos->item(0)->setCheckState(Qt::Checked);
    videos->item(2)->setCheckState(Qt::Checked);
    videos->setCurrentRow(1);
    QTest::mouseClick(control<QPushButton>(*w, "checkVideoButton"), Qt::LeftButton);
    ASSERT_TRUE(checkEnded());
    ASSERT_EQ(status(), "STATUS: Ready to Download ...");
    ASSERT_EQ(videos->count(), 3);
    EXPECT_EQ(videos->currentRow(), 1);
    EXPECT_EQ(videos->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(videos->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(videos->item(2)->checkState(), Qt::Checked);
    QTest::mouseClick(control<QPushButton>(*w, "addCheckedButton"), Qt::LeftButton);
    QList<int> entries;
    for (const QueueItem &item : w->downloads()->items())
        entries << item.entry;
    EXPECT_EQ(entries, QList<int>({0, 2}));
}

// The real program started twice with addresses: the first start checks its
// address, a second start hands its own to the running window (one checked,
// several queued) and ends; each shows as the page requests reaching the
// site.
TEST_F(AddressIntakeTest, ASecondStartHandsItsAddressesToTheRunningWindow) {
    w.reset(); // this test's windows are the started programs
    const QString program = QStringLiteral(TAVRIX_BINARY_DIR) + "/src/app/tavrix";
    ASSERT_TRUE(QFile::exists(program));
    QTemporaryDir runtime; // 0700, ours: the instance socket goes there
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", home.path() + "/tmp");
    env.insert("TAVRIX_YTDLP", home.path() + "/no-yt-dlp");
    // Nothing the programs announce reaches the desktop of whoever runs the tests.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus");
    QSet<QByteArray> requested;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) { requested << target; });
    auto start = [&](QProcess &process, const QStringList &arguments) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForStarted();
    };

    QProcess first;
    ASSERT_TRUE(start(first, {site.baseUrl() + "/first"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested.contains("/first"); }, 20000));

    QProcess second, third;
    ASSERT_TRUE(start(second, {site.baseUrl() + "/second", "ftp://127.0.0.1/x"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("1 argument(s) left out"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested.contains("/second"); }, 20000));

    ASSERT_TRUE(start(third, {site.baseUrl() + "/third-a", site.baseUrl() + "/third-b"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return third.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return requested.contains("/third-a") && requested.contains("/third-b"); }, 20000));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}
