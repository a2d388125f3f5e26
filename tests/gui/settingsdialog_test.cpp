#include "app/settingsdialog.h"
#include "core/audiooptions.h"
#include "core/extrassettings.h"
#include "core/fileutil.h"
#include "core/proxysettings.h"
#include "core/queuesettings.h"
#include "core/settings.h"
#include "core/transfersettings.h"
#include "core/ytdlpoptions.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void Type(QWidget *dialog, const QString &text) {
    QWidget *field = QApplication::focusWidget();
    ASSERT_TRUE(field && dialog->isAncestorOf(field));
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace

// Every field by keyboard alone, in tab order, then Enter: the files are
// written in their formats, what was in them kept, and their own readers
// read back what was typed; the proxy's password is never shown. Fields
// that do not read keep the dialog open, saying why.
TEST(SettingsDialogTest, ItsFieldsByKeyboardReachTheFilesThroughTheirReaders) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile audio(folder + "audio.cfg");
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("# mine\nvolume=11\n");
    audio.close();
    writeFile(folder + "cfg.txt", "/old\r\n1\r\n2\r\n3\r\n1\r\nlater\r\n");
    writeFile(folder + "extras.cfg", "# mine\nfuture=1\nsponsor=mark\n");
    const QString downloads = dir.path() + "/dl";
    ASSERT_TRUE(QDir().mkpath(downloads));
    SettingsModel before;
    before.window = ReadWindowSettings(folder + "cfg.txt");
    before.extras = ReadExtrasSettings(folder + "extras.cfg", nullptr);
    before.proxy = {ProxySettings::Mode::Given, "http://me:s3cret@proxy.lan:3128"};

    SettingsDialog dialog(before);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto field = [&](const char *name) { return dialog.findChild<QWidget *>(name); };
    EXPECT_EQ(qobject_cast<QLineEdit *>(field("proxyField"))->text(), "http://proxy.lan:3128");
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier); // the download folder
    Type(&dialog, downloads);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past Browse...
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "8");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "2M");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the proxy: left as it is
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // loudness
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "-16");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // tags off
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "firefox");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // keep yt-dlp current
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "en, de");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // automatic captions
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // beside: left off
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // chapters not embedded
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // split
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // sponsor segments: marked to cut
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "intro, sponsor");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(&dialog, "http://me:pw@127.0.0.1:8089/sb");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // skip for every download
    // An address with credentials is refused: the window stays, saying so.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const auto *problemLine = dialog.findChild<QLabel *>("settingsProblem");
    EXPECT_TRUE(problemLine->isVisible());
    EXPECT_TRUE(problemLine->text().startsWith("Segment list address"))
        << problemLine->text().toStdString();
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    Type(&dialog, "http://127.0.0.1:8089/sb");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted)
        << dialog.findChild<QLabel *>("settingsProblem")->text().toStdString();

    QString problem;
    const SettingsModel after = dialog.edited(&problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    QString failed;
    ASSERT_TRUE(SettingsDialog::Save(before, after, folder, &failed)) << failed.toStdString();

    const TransferSettings transfer = ReadTransferSettings(folder + "transfer.cfg", nullptr);
    EXPECT_EQ(transfer.connections, 8);
    EXPECT_EQ(transfer.limitRate, 2 * 1024 * 1024);
    EXPECT_EQ(ReadQueueSettings(folder + "queue.cfg", nullptr).parallel, 3);
    EXPECT_EQ(ReadQueueSettings(folder + "queue.cfg", nullptr).skip, SkipDownloaded::Always);
    const AudioOptions a = ReadAudioSettings(folder + "audio.cfg", nullptr);
    EXPECT_EQ(a.mode, AudioOptions::Mode::Loudness);
    EXPECT_EQ(a.targetLufs, -16);
    EXPECT_FALSE(a.tags);
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    EXPECT_TRUE(audio.readAll().startsWith("# mine\nvolume=11\n"));
    QStringList warnings;
    EXPECT_EQ(ReadYtdlpConfig(folder + "ytdlp.cfg", &warnings).browser, "firefox");
    EXPECT_TRUE(ReadYtdlpConfig(folder + "ytdlp.cfg", &warnings).keepCurrent);
    EXPECT_FALSE(QFile::exists(folder + "proxy.cfg")); // unchanged: not written
    EXPECT_EQ(after.proxy.url, before.proxy.url);      // its password kept
    const WindowSettings window = ReadWindowSettings(folder + "cfg.txt");
    EXPECT_EQ(window.folder, downloads);
    EXPECT_EQ(window.videoIndex, 2);
    EXPECT_TRUE(readFile(folder + "cfg.txt").endsWith("\r\nlater\r\n"));
    QString warning;
    const ExtrasChoice extras = ReadExtrasSettings(folder + "extras.cfg", &warning);
    // The last line it ignores is the one of a later version, kept in its place.
    EXPECT_TRUE(warning.contains("\"future=1\"")) << warning.toStdString();
    EXPECT_EQ(extras.subtitles, QStringList({"en", "de"}));
    EXPECT_TRUE(extras.automaticCaptions);
    EXPECT_FALSE(extras.subtitlesBeside);
    EXPECT_FALSE(extras.chapters);
    EXPECT_TRUE(extras.splitChapters);
    EXPECT_EQ(extras.sponsor.mode, SponsorChoice::Mode::Cut);
    EXPECT_EQ(extras.sponsor.categories, QStringList({"sponsor", "intro"}));
    EXPECT_EQ(extras.sponsor.api, "http://127.0.0.1:8089/sb");
    EXPECT_TRUE(readFile(folder + "extras.cfg").startsWith("# mine\nfuture=1\n"));

    for (const auto &[name, text] : {std::pair{"limitField", "fast"},
                                     {"subtitleLanguagesField", "en;de"},
                                     {"sponsorCategoriesField", "sponsor, ads"},
                                     {"sponsorCategoriesField", ""},
                                     {"sponsorApiField", "ftp://127.0.0.1/"},
                                     {"sponsorApiField", "http://127.0.0.1/?key=1"},
                                     {"downloadFolderField", "/nonexistent/folder"}}) {
        auto *line = qobject_cast<QLineEdit *>(field(name));
        const QString was = line->text();
        line->setText(text);
        problem.clear();
        dialog.edited(&problem);
        EXPECT_FALSE(problem.isEmpty()) << name;
        line->setText(was);
    }
}

// Ctrl+, opens the settings window from the main window; what it saves is
// in the files and holds for the process (the speed limit at once).
TEST_F(WindowTest, CtrlCommaOpensTheSettingsAndItsSaveApplies) {
    auto w = start();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    bool seen = false;
    QTimer::singleShot(200, [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        seen = dialog != nullptr;
        if (!dialog)
            return;
        auto *limit = dialog->findChild<QLineEdit *>("limitField");
        limit->setFocus();
        QTest::keyClicks(limit, "500K");
        QTest::keyClick(limit, Qt::Key_Return);
    });
    QTest::keyClick(w.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(seen);
    EXPECT_EQ(ReadTransferSettings(SettingsFolder() + "transfer.cfg", nullptr).limitRate,
              500 * 1024);
    EXPECT_EQ(NetworkContext::current().rateLimiter().bytesPerSecond(), 500 * 1024);
    NetworkContext::current().rateLimiter().setBytesPerSecond(0);
}
