#include "controls/validationmarker.h"
#include "windowfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// A first start in a home without the download folder: the default folder is
// made, a folder the user stored is not.
TEST_F(WindowTest, StartMakesTheDefaultDownloadFolderOnly) {
    struct Case {
        const char *name;
        QByteArray cfg;      // empty: no settings file
        QByteArray userDirs; // user-dirs.dirs, the XDG names of the user's folders
        QString made;        // the folder that must exist afterwards
        QString absent;      // one that must not
    } cases[] = {
        {"first start", {}, {}, "Downloads", {}},
        {"stored default", "HOME/Downloads\r\n0\r\n0\r\n0\r\n1\r\n", {}, "Downloads", {}},
        {"XDG download folder",
         {},
         "XDG_DOWNLOAD_DIR=\"$HOME/Fetched/videos\"\n",
         "Fetched/videos",
         "Downloads"},
        {"folder the user stored", "HOME/mine\r\n", {}, {}, "mine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *folder : {"Downloads", "Fetched", "mine", "config"})
            QDir(home.path() + "/" + folder).removeRecursively();
        if (!c.cfg.isEmpty())
            writeFile(cfg(), QByteArray(c.cfg).replace("HOME", home.path().toUtf8()));
        if (!c.userDirs.isEmpty())
            writeFile(home.path() + "/config/user-dirs.dirs", c.userDirs);

        auto w = start();
        QTest::qWait(300); // the folder marker follows at the first reset after the settings
        if (!c.made.isEmpty()) {
            EXPECT_EQ(control<QLineEdit>(*w, "folderField")->text(), home.path() + "/" + c.made);
            EXPECT_TRUE(QFileInfo(home.path() + "/" + c.made).isDir());
        }
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(home.path() + "/" + c.absent));
        }
        EXPECT_EQ(control<ValidationMarker>(*w, "folderMarker")->isOn(), !c.made.isEmpty());
    }
}

TEST_F(WindowTest, ADefaultFolderThatCannotBeMadeStaysRedAndIsLogged) {
    QDir(downloads()).removeRecursively();
    writeFile(downloads(), "a file where the folder belongs");
    auto w = start();
    QTest::qWait(300);
    EXPECT_FALSE(control<ValidationMarker>(*w, "folderMarker")->isOn());
    EXPECT_TRUE(control<QPlainTextEdit>(*w, "logView")
                    ->toPlainText()
                    .contains("cannot create the download folder " + downloads()))
        << control<QPlainTextEdit>(*w, "logView")->toPlainText().toStdString();
}
