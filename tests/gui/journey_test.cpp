#include "app/queuepanel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"
#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "media/normalizer.h"
#include "mediacheck.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <cmath>

// The receiving end of desktop notifications, as a desktop's notification
// daemon offers it on the session bus.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList apps;
    QStringList summaries;
    QStringList bodies;
    QStringList entries;         // the desktop-entry hints
    QList<QVariantMap> launcher; // the dock's progress updates
public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &hints, int) {
        apps << app;
        summaries << summary;
        bodies << body;
        entries << hints.value("desktop-entry").toString();
        return uint(summaries.size());
    }
    void Update(const QString &app, const QVariantMap &properties) {
        if (app == "application://com.tavrix.Tavrix.desktop")
            launcher << properties;
    }
};

// The file manager's end of "Show in folder", and what the desktop is asked
// to open where no file manager answers.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QList<QUrl> opened;
public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
    void open(const QUrl &url) { opened << url; }
};

// A private session bus with a notification service and a dock listening,
// for the length of a test.
struct DesktopBus {
    QProcess bus;
    NotificationService service;
    bool up = false;
    DesktopBus() {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus.waitForReadyRead(10000))
            return;
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QDBusConnection server = QDBusConnection::connectToBus(address, "notification-service");
        up = server.registerService("org.freedesktop.Notifications") &&
             server.registerObject("/org/freedesktop/Notifications", &service,
                                   QDBusConnection::ExportAllSlots) &&
             server.connect(QString(), "/com/canonical/unity/launcherentry/com_tavrix_Tavrix",
                            "com.canonical.Unity.LauncherEntry", "Update", &service,
                            SLOT(Update(QString, QVariantMap)));
    }
    ~DesktopBus() {
        QDBusConnection::disconnectFromBus("notification-service");
        bus.kill();
        bus.waitForFinished();
    }
};

// The window against the demo site, with the real ffmpeg and lame.
class JourneyTest : public WindowTest {
protected:
    QTemporaryDir media;
    DemoSite site;
    std::unique_ptr<MainWindow> w;

    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(site.listen());
        ASSERT_TRUE(site.prepareMedia(media.path()));
        w = start();
        w->show();
        control<QLineEdit>(*w, "folderField")->setText(downloads());
    }

    void check() {
        QGuiApplication::clipboard()->setText(site.watchUrl());
        checkUrl(*w);
        ASSERT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    }

    QStringList userFiles() const {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
    }

    bool waitReady(int ms = 60000) {
        return QTest::qWaitFor(
            [&] {
                return !w->jobRunning() && !w->downloads()->running() &&
                       control<QLabel>(*w, "stepLabel")->isHidden();
            },
            ms);
    }
};

// The form's state follows each command and the followed download's end.
TEST_F(JourneyTest, TheFormMovesThroughItsStates) {
    using State = MainWindow::State;
    EXPECT_EQ(w->state(), State::Ready);
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"), Qt::LeftButton);
    EXPECT_EQ(w->state(), State::Checking);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state() != State::Checking; }, 150000));
    EXPECT_EQ(w->state(), State::Checked);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    EXPECT_EQ(w->state(), State::Following);
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(w->state(), State::Ready);
    EXPECT_EQ(w->downloads()->item(w->followedId())->state, ItemState::Done);
}

TEST_F(JourneyTest, CheckUrlListsTheDemoStreams) {
    check();
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), site.watchUrl());
    EXPECT_FALSE(control<QLineEdit>(*w, "titleField")->text().isEmpty());
    EXPECT_GT(control<QComboBox>(*w, "qualityList")->count(), 1);
    EXPECT_EQ(control<QComboBox>(*w, "qualityList")->currentIndex(), 0);
    QStringList shown;
    for (int i = 0; i < control<QComboBox>(*w, "qualityList")->count(); ++i)
        shown << control<QComboBox>(*w, "qualityList")->itemText(i);
    EXPECT_EQ(QualityLabels(WindowInternals::qualities(*w)), shown);
    EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    EXPECT_TRUE(control<QLabel>(*w, "checkingLabel")->isHidden());
    EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
    for (ValidationMarker *marker : {control<ValidationMarker>(*w, "addressMarker"),
                                     control<ValidationMarker>(*w, "titleMarker"),
                                     control<ValidationMarker>(*w, "formatMarker"),
                                     control<ValidationMarker>(*w, "qualityMarker"),
                                     control<ValidationMarker>(*w, "folderMarker")})
        EXPECT_TRUE(marker->isOn());
}

TEST_F(JourneyTest, DownloadKeepsTheStreamThenAgainUnderAFreeName) {
    check();
    const QString title = control<QLineEdit>(*w, "titleField")->text();
    const QString label = control<QComboBox>(*w, "qualityList")->currentText();
    const QString ext = label.mid(label.indexOf("- ") + 2);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    EXPECT_TRUE(savedThenReady(*w));
    EXPECT_EQ(userFiles(), QStringList{title + "." + ext});
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")->toPlainText().contains("Empezamos ..."));

    check();
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    EXPECT_TRUE(userFiles().contains(title + "(1)." + ext));
}

// The chosen folder removed while the stream comes: the finished download is
// not thrown away but kept in the default download folder, the status says
// where and why, and the user is asked whether to make the folder again:
// on Yes the file moves there, on No it stays.
TEST_F(JourneyTest, AFolderRemovedDuringTheDownloadKeepsTheFileAndAsksToMakeItAgain) {
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        const QString chosen = home.path() + "/chosen";
        QDir().mkpath(chosen);
        control<QLineEdit>(*w, "folderField")->setText(chosen);
        check();
        const QString label = control<QComboBox>(*w, "qualityList")->currentText();
        const QString name =
            control<QLineEdit>(*w, "titleField")->text() + "." + label.mid(label.indexOf("- ") + 2);
        // Every answer a second late: the folder goes before the stream's bytes come.
        site.setDelayMs(1000);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QueueItem *item = w->downloads()->item(w->followedId());
                return item && item->state == ItemState::Downloading;
            },
            30000));
        ASSERT_TRUE(QDir(chosen).removeRecursively());
        site.setDelayMs(0);
        QStringList statuses;
        const auto seen = QObject::connect(w.get(), &MainWindow::statusShown,
                                           [&](const QString &text) { statuses << text; });
        const QList<ShownBox> boxes = answerBoxes(answer, [&] { ASSERT_TRUE(waitReady()); });
        QObject::disconnect(seen);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].plain);
        EXPECT_TRUE(boxes[0].text.startsWith("The folder " + chosen + " was removed"))
            << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(downloads() + "/" + name));
        EXPECT_TRUE(statuses.contains("STATUS: Saved in " + downloads() +
                                      " (download folder: No such file or directory)"))
            << statuses.join('|').toStdString();
        EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                        ->toPlainText()
                        .contains("kept as " + downloads() + "/" + name));
        const QString where = answer == QMessageBox::Yes ? chosen : downloads();
        EXPECT_EQ(userFiles(), answer == QMessageBox::Yes ? QStringList() : QStringList{name});
        EXPECT_EQ(readFile(where + "/" + name), readFile(media.filePath("clip.mp4")));
        QTest::qWait(400); // no READY covers the kept file's status
        EXPECT_EQ(heardStatus(*w), answer == QMessageBox::Yes ? "STATUS: READY" : statuses.last());
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(",").toStdString();
        QFile::remove(downloads() + "/" + name);
    }
}

// Enter in the address field checks the address as typed there, not the
// clipboard; held down, it starts one check.
TEST_F(JourneyTest, EnterInTheAddressFieldRunsCheckUrlOnce) {
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    int pages = 0;
    QObject::connect(&site, &DemoSite::requestReceived, &site,
                     [&](const QByteArray &, const QByteArray &target) {
                         pages += target.startsWith("/watch") ? 1 : 0;
                     });
    QGuiApplication::clipboard()->setText("http://127.0.0.1:9/other");
    control<QLineEdit>(*w, "addressField")->setFocus();
    control<QLineEdit>(*w, "addressField")->setText("  " + site.watchUrl() + "\t");
    QTest::keyClick(control<QLineEdit>(*w, "addressField"), Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(control<QLineEdit>(*w, "addressField"), &held);
    }
    EXPECT_EQ(control<QLineEdit>(*w, "addressField")->text(), site.watchUrl());
    EXPECT_TRUE(control<BusyBar>(*w, "busyBar")->isAnimating());
    // While it runs, neither Check Url nor Download can act, and both look it.
    EXPECT_FALSE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*w, "downloadButton")->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !control<BusyBar>(*w, "busyBar")->isAnimating(); }, 60000));
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Ready to Download ...");
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
}

// Pressing a button that turns itself off hands the focus on to the control
// that acts next, never to a marker or a button that does harm: Check Url to
// Cancel while the check runs, Download to its row in the list of downloads,
// Cancel to Check Url.
TEST_F(JourneyTest, FocusMovesToWhatCanActNext) {
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QGuiApplication::clipboard()->setText(site.watchUrl());
    control<QPushButton>(*w, "checkUrlButton")->setFocus();
    QTest::keyClick(control<QPushButton>(*w, "checkUrlButton"), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(*w, "cancelButton"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !control<BusyBar>(*w, "busyBar")->isAnimating(); }, 60000));
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(*w, "downloadButton"));

    site.setDelayMs(1000); // the download's own check of the page takes seconds
    QTest::keyClick(control<QPushButton>(*w, "downloadButton"), Qt::Key_Space);
    ASSERT_TRUE(w->jobRunning());
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(*w, "queueView"));
    EXPECT_EQ(control<QueuePanel>(*w, "queuePanel")->selectedId(), w->followedId());
    QTest::qWait(300);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(*w, "queueView"));
    control<QPushButton>(*w, "cancelButton")->setFocus();
    QTest::keyClick(control<QPushButton>(*w, "cancelButton"), Qt::Key_Space);
    EXPECT_FALSE(w->jobRunning());
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(*w, "checkUrlButton"));
}

TEST_F(JourneyTest, ConversionShowsItsStepsAndPercentage) {
    check();
    control<QComboBox>(*w, "videoFormatList")->setCurrentIndex(2);
    QStringList steps;
    QStringList statuses; // every text the status line showed, as it showed it
    const auto sampleStep = [&] {
        if (!control<QLabel>(*w, "stepLabel")->isHidden() &&
            !steps.contains(control<QLabel>(*w, "stepLabel")->text()))
            steps << control<QLabel>(*w, "stepLabel")->text();
    };
    const QMetaObject::Connection sampling =
        QObject::connect(w.get(), &MainWindow::statusShown, [&](const QString &text) {
            statuses << text;
            sampleStep();
        });
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    QObject::disconnect(sampling);
    EXPECT_TRUE(steps.contains("Step2/2")) << steps.join(",").toStdString();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString &text) {
        return text.startsWith("STATUS: ") && text.endsWith("% Converting Video Format...");
    })) << statuses.join(",").toStdString();
    EXPECT_TRUE(
        control<QPlainTextEdit>(*w, "logView")->toPlainText().contains("----------->Success !"));
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                    ->toPlainText()
                    .contains("Comando a ejecutar: ---------"));
    EXPECT_TRUE(savedThenReady(*w));
    // The run cleared the address caption; the ready state shows it again.
    EXPECT_EQ(control<QLabel>(*w, "addressLabel")->text(), "1. YouTube URL:");
    ASSERT_EQ(userFiles().size(), 1);
    EXPECT_TRUE(userFiles().first().endsWith(".avi"));
    EXPECT_EQ(FirstStream(ProbeMedia(downloads() + "/" + userFiles().first()), "video")
                  .value("codec_name")
                  .toString(),
              "mpeg4");
}

// A saved download is named in the log and announced on the desktop
// through the freedesktop notification service of a private session bus,
// its progress shown on the dock; so is a screen reader told.
TEST_F(JourneyTest, ASavedDownloadIsLoggedAndAnnounced) {
    DesktopBus desktop;
    ASSERT_TRUE(desktop.up) << "dbus-daemon is needed";
    const NotificationService &service = desktop.service;

    check();
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    ASSERT_EQ(userFiles().size(), 1);
    const QString saved = downloads() + "/" + userFiles().first();
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                    ->toPlainText()
                    .split('\n')
                    .contains("Saved: " + saved));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.summaries.isEmpty(); }, 5000));
    EXPECT_EQ(service.summaries, QStringList{"Saved: " + userFiles().first()});
    EXPECT_EQ(service.bodies, QStringList{saved.toHtmlEscaped()}); // read as markup
    EXPECT_EQ(service.apps, QStringList{"Tavrix"});
    EXPECT_EQ(service.entries, QStringList{"com.tavrix.Tavrix"});
    EXPECT_EQ(heardStatus(*w), "STATUS: Saved: " + saved);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !service.launcher.isEmpty() &&
                   !service.launcher.last().value("progress-visible").toBool();
        },
        5000));
    ASSERT_GE(service.launcher.size(), 2);
    EXPECT_TRUE(service.launcher.first().value("progress-visible").toBool());
    EXPECT_EQ(service.launcher.first().value("count").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(service.launcher.last().value("progress").toDouble(), 1.0);
    // The dock hears a whole percentage, and only when what it shows changes,
    // not at every progress tick of the transfer.
    for (qsizetype i = 0; i < service.launcher.size(); ++i) {
        const double percent = service.launcher.at(i).value("progress").toDouble() * 100;
        EXPECT_DOUBLE_EQ(percent, std::round(percent)) << "update " << i;
        if (i > 0)
            EXPECT_NE(service.launcher.at(i), service.launcher.at(i - 1)) << "update " << i;
    }

    // Show in folder: no file manager on the bus, so the folder opens; then
    // the file manager shows the file selected.
    FileManager files;
    QDesktopServices::setUrlHandler("file", &files, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    QTest::mouseClick(control<QPushButton>(*w, "openFolderButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.opened.isEmpty(); }, 5000));
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(downloads())});
    QDBusConnection server = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "notification-service");
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &files,
                                      QDBusConnection::ExportAllSlots));
    QTest::mouseClick(control<QPushButton>(*w, "openFolderButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.shown.isEmpty(); }, 5000));
    EXPECT_EQ(files.shown, QStringList{QUrl::fromLocalFile(saved).toString()});
    EXPECT_EQ(files.opened.size(), 1);
    server.unregisterObject("/org/freedesktop/FileManager1");
}

// A run of several: each download that ends is told, then the run as a whole.
TEST_F(JourneyTest, ARunOfSeveralIsToldWhenItEnds) {
    DesktopBus desktop;
    ASSERT_TRUE(desktop.up) << "dbus-daemon is needed";
    const NotificationService &service = desktop.service;
    check();
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    fillForm(*w, "Nowhere", downloads()); // a page nobody serves: it fails
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.summaries.size() >= 3; }, 60000))
        << service.summaries.join('|').toStdString();
    EXPECT_EQ(service.summaries.filter(QRegularExpression("^Saved: .*\\.MP4$")).size(), 1);
    EXPECT_EQ(service.summaries.filter("Download failed: Nowhere").size(), 1);
    EXPECT_EQ(service.summaries.last(), "1 download finished, 1 failed");
}

TEST_F(JourneyTest, AudioMp3NormalisedToFullScale) {
    check();
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
    control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    ASSERT_EQ(userFiles().size(), 1)
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    EXPECT_TRUE(userFiles().first().endsWith(".mp3"));
    const QJsonObject audio =
        FirstStream(ProbeMedia(downloads() + "/" + userFiles().first()), "audio");
    EXPECT_EQ(audio.value("bit_rate").toString().toInt(), 320000);
    EXPECT_TRUE(savedThenReady(*w));
}

// Cancel and Escape alike.
TEST_F(JourneyTest, CancelDuringTheTransferThenCheckAgain) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        check();
        site.setDelayMs(3000);
        QTimer::singleShot(300, [&] {
            if (escape)
                QTest::keyClick(control<QComboBox>(*w, "videoFormatList"), Qt::Key_Escape);
            else
                QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(w->jobRunning()); // the window stays live while the transfer waits
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->jobRunning(); }, 10000));
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
        EXPECT_TRUE(userFiles().isEmpty());
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(",").toStdString();
        site.setDelayMs(0);
        check();
        EXPECT_TRUE(control<QPushButton>(*w, "downloadButton")->isEnabled());
        control<QPushButton>(*w, "cancelButton")->click();
    }
}

// Cancel (or Escape) during a slow check ends it: nothing is filled in
// afterwards and the check is not tried a second time.
TEST_F(JourneyTest, CancelDuringACheckEndsIt) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        int pageRequests = 0;
        const auto counting = QObject::connect(&site, &DemoSite::requestReceived, w.get(),
                                               [&](const QByteArray &, const QByteArray &target) {
                                                   if (target.startsWith("/watch"))
                                                       ++pageRequests;
                                               });
        site.setDelayMs(400);
        QTimer::singleShot(200, w.get(), [&] {
            if (escape)
                QTest::keyClick(control<QLineEdit>(*w, "addressField"), Qt::Key_Escape);
            else
                QTest::mouseClick(control<QPushButton>(*w, "cancelButton"), Qt::LeftButton);
        });
        QGuiApplication::clipboard()->setText(site.watchUrl());
        checkUrl(*w);
        QTest::qWait(300); // the one-shot reset after Cancel
        QObject::disconnect(counting);
        EXPECT_EQ(pageRequests, 1);
        EXPECT_TRUE(control<QLineEdit>(*w, "addressField")->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(*w, "titleField")->text().isEmpty());
        EXPECT_TRUE(control<QComboBox>(*w, "qualityList")->currentText().isEmpty());
        EXPECT_FALSE(control<QPushButton>(*w, "downloadButton")->isEnabled());
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
        EXPECT_FALSE(control<BusyBar>(*w, "busyBar")->isAnimating());
        site.setDelayMs(0);
    }
}

// A page that is not a watch page is tried twice; the user hears of it once.
TEST_F(JourneyTest, OneNoticePerCheckOfAPageThatIsNotAWatchPage) {
    site.addPage("/other",
                 QByteArray("<html><body>") + QByteArray(200, 'x') + QByteArray("</body></html>"));
    QGuiApplication::clipboard()->setText(site.baseUrl() + "/other");
    const auto boxes = answerBoxes(QMessageBox::Ok, [&] {
        checkUrl(*w);
        // The notice is queued: it opens from the event loop, after the check.
        QCoreApplication::sendPostedEvents();
    });
    ASSERT_EQ(boxes.size(), 1);
    // The notice says what failed, and of which address.
    EXPECT_TRUE(boxes[0].text.startsWith("failure: the page at " + site.baseUrl() +
                                         "/other is not a "
                                         "watch page"))
        << boxes[0].text.toStdString();
    EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: No videos Found...");
}

// A job uses the choices taken at Download: switching the audio format
// while the audio is extracted changes nothing in the result.
TEST_F(JourneyTest, SwitchingTheFormatDuringTheExtractionKeepsTheJobsFormat) {
    for (const int later : {4 /* WAV */, 9 /* OGG */}) {
        SCOPED_TRACE(later);
        check();
        control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
        control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
        control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return converting(*w); }, 60000));
        control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(later);
        ASSERT_TRUE(waitReady());
        EXPECT_TRUE(savedThenReady(*w))
            << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
        const QStringList mp3 = userFiles().filter(QRegularExpression("\\.mp3$"));
        ASSERT_EQ(mp3.size(), 1) << userFiles().join(",").toStdString();
        const QJsonObject audio = FirstStream(ProbeMedia(downloads() + "/" + mp3[0]), "audio");
        EXPECT_EQ(audio.value("codec_name").toString(), "mp3");
        EXPECT_EQ(audio.value("bit_rate").toString().toInt(), 320000);
        QFile::remove(downloads() + "/" + mp3[0]);
    }
}

// A job that fails in its conversion or its normalisation keeps the red
// error status (the reset timer does not replace it) and says why in the log.
TEST_F(JourneyTest, AFailedJobKeepsItsErrorStatusAndNamesTheCause) {
    const QByteArray path = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    QTemporaryDir clips;
    const QString silentVideo = clips.filePath("video-only.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=2:s=64x48", "-c:v",
                            "libx264", "-an", silentVideo});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *cause;
    } cases[] = {
        {"no audio to extract", [&] { site.addFile(DemoSite::mediaPath("clip.mp4"), silentVideo); },
         "ffmpeg failed with exit code 1: Output file #0 does not contain any stream"},
        {"lame missing",
         [&] {
             site.addFile(DemoSite::mediaPath("clip.mp4"), media.filePath("clip.mp4"));
             // A PATH that holds ffmpeg but no lame.
             const QString tools = clips.filePath("tools");
             QDir().mkpath(tools);
             for (const char *name : {"ffmpeg", "ffprobe"})
                 QFile::link(QStandardPaths::findExecutable(name), tools + "/" + name);
             qputenv("PATH", tools.toUtf8());
         },
         "Normalizing audio failed: lame was found neither"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        check();
        control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
        control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
        control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->jobRunning(); }, 60000));
        QTest::qWait(400); // longer than the one-shot reset after a job
        // The cause is on the window too, not only in the log.
        EXPECT_TRUE(heardStatus(*w).startsWith(QString("STATUS: ERROR: ") + c.cause))
            << heardStatus(*w).toStdString();
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText),
                  kErrorRed);
        const QString last = control<QPlainTextEdit>(*w, "logView")->document()->lastBlock().text();
        EXPECT_TRUE(last.startsWith(c.cause)) << last.toStdString();
        EXPECT_TRUE(control<QPushButton>(*w, "checkUrlButton")->isEnabled());
        EXPECT_TRUE(userFiles().isEmpty());
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(",").toStdString();
        // The next command starts afresh, in black.
        control<QPushButton>(*w, "cancelButton")->click();
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->text(), "STATUS: Download Cancelled...");
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->palette().color(QPalette::WindowText),
                  QColor(Qt::black));
    }
}

// The check runs twice when the first run finds nothing; a run ended by
// closing the window must not be followed by a second one.
TEST_F(JourneyTest, ClosingDuringACheckEndsIt) {
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived, w.get(),
                     [&](const QByteArray &, const QByteArray &target) {
                         if (target.startsWith("/watch") && ++pageRequests == 1)
                             QTimer::singleShot(0, w.get(), [&] { w->close(); });
                     });
    site.setDelayMs(300);
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(control<QPushButton>(*w, "checkUrlButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isHidden(); }, 10000));
    EXPECT_FALSE(w->checkRunning()); // ended, and no second run started
    EXPECT_EQ(pageRequests, 1);
    EXPECT_TRUE(control<QComboBox>(*w, "qualityList")->currentText().isEmpty());
}

// Closing while lame encodes the normalised audio of a long clip: the
// program's event loop is asked to quit, as it is when the last window
// closes, and the job still ends at once: lame ends, no file is left.
TEST_F(JourneyTest, ClosingDuringTheNormalizationEndsItsEncoder) {
    const QString longClip = media.filePath("long.mp4");
    ASSERT_TRUE(MakeClip(longClip, 240, "64x48"));
    site.addFile(DemoSite::mediaPath("clip.mp4"), longClip);
    check();
    control<QComboBox>(*w, "kindList")->setCurrentIndex(1);
    control<QComboBox>(*w, "audioFormatList")->setCurrentIndex(0);
    control<QCheckBox>(*w, "normalizeBox")->setChecked(true);
    bool closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closed || !childPrograms().contains("lame"))
            return;
        closed = true;
        // Asked whether to stop the running download: yes.
        answerBoxes(QMessageBox::Yes, [&] { w->close(); });
        QCoreApplication::exit(0);
    });
    watch.start(20);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return closed && !childPrograms().contains("lame"); }, 120000))
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
    EXPECT_TRUE(childPrograms().isEmpty()) << childPrograms().join(",").toStdString();
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(",").toStdString();
    EXPECT_TRUE(userFiles().isEmpty());
}

TEST_F(JourneyTest, ClosingDuringAConversionEndsItsChild) {
    check();
    control<QComboBox>(*w, "videoFormatList")->setCurrentIndex(3);
    QTest::mouseClick(control<QPushButton>(*w, "downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return converting(*w); }, 60000));
    const QList<ShownBox> asked = answerBoxes(QMessageBox::Yes, [&] { w->close(); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childPrograms().contains("ffmpeg"); }, 5000));
    EXPECT_TRUE(userFiles().isEmpty());
}

#include "journey_test.moc"
