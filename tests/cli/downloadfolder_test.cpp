#include "clifixture.h"
#include "watchpage.h"

#include <QFile>
#include <QFileInfo>

// Without --to the job goes to the folder of the settings file, else the
// default one: the default is made when missing, a stored folder is not.
TEST_F(CliTest, WithoutToTheDefaultFolderIsMadeAndAStoredOneIsNot) {
    const QString downloads = home.path() + "/Downloads";
    ASSERT_FALSE(QFileInfo::exists(downloads));
    const CliRun made = run({"download", watchUrl()});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    EXPECT_EQ(made.outText(), downloads + "/" + DemoWatchTitle() + ".MP4\n");
    EXPECT_EQ(fileBytes(made.outText().trimmed()), fileBytes(mediaDir() + "/clip.mp4"));

    const QString mine = home.path() + "/mine";
    QFile cfg(configDir() + "/cfg.txt");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write((mine + "\r\n0\r\n0\r\n0\r\n1\r\n").toUtf8());
    cfg.close();
    const CliRun refused = run({"download", watchUrl()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errText().contains("the target folder does not exist: " + mine))
        << refused.err.constData();
    EXPECT_FALSE(QFileInfo::exists(mine));
}
