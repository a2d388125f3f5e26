// yt-dlp's versions, which yt-dlp runs, and what the check says of it.
#include "checkwait.h"
#include "pageanalysis/pagecheck.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlpversion.h"
#include "testreporter.h"
#include "ytdlpfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Parsing gives a date and four numbers, the fourth being 0 when the text has no revision. Text
// that does not parse gives a null date and no numbers, which the later checks on order and age
// rely on.
TEST(YtdlpVersionTest, ReadsOrdersAndAgesReleaseDates) {
    // Surrounding white space and a suffix after a dash are accepted; a leading "v", a missing dot
    // or a fifth number is not.
    const struct {
        const char *text;
        QDate date;
        QList<int> numbers;
    } cases[] = {
        {"2023.03.04", {2023, 3, 4}, {2023, 3, 4, 0}},
        {" 2024.12.13.1\n", {2024, 12, 13}, {2024, 12, 13, 1}},
        {"2099.01.01-standin", {2099, 1, 1}, {2099, 1, 1, 0}},
        {"2023.02.30", {}, {}}, // no such day
        {"20230304", {}, {}},
        {"v2023.03.04", {}, {}},
        {"2023.03.04.1.2", {}, {}},
        {"", {}, {}},
    };
    for (const auto &c : cases) {
        const YtdlpVersion v = ParseYtdlpVersion(c.text);
        EXPECT_EQ(v.date, c.date) << c.text;
        EXPECT_EQ(v.numbers, c.numbers) << c.text;
    }
    // Negative means that a is older than b, as with strcmp.
    const auto order = [](const char *a, const char *b) {
        return CompareYtdlpVersions(ParseYtdlpVersion(a), ParseYtdlpVersion(b));
    };
    EXPECT_LT(order("2023.03.04", "2023.03.04.1"), 0);
    EXPECT_LT(order("2023.12.31", "2024.01.01"), 0);
    // Parts compare as numbers, so leading zeros make no difference.
    EXPECT_EQ(order("2024.1.2", "2024.01.02"), 0);
    // Text that is no version ranks below a real one, so a program with an unreadable version
    // loses the choice.
    EXPECT_GT(order("2023.03.04", "garbage"), 0);

    const YtdlpVersion old = ParseYtdlpVersion("2023.03.04");
    // Three years to 2026.03.04 are 1096 days, with one leap day, and 290 more lead to 19
    // December: 1386.
    EXPECT_EQ(YtdlpAgeDays(old, {2026, 12, 19}), 1386);
    EXPECT_EQ(YtdlpStaleHint(old, {2026, 12, 20}),
              "yt-dlp 2023.03.04 is 1387 days old; sites change often: update it (Settings, or "
              "`tavrix-cli ytdlp update`)");
    EXPECT_EQ(YtdlpStaleHint(old, {2023, 5, 3}), ""); // 60 days: not yet
    // 4 May is day 61, the first on which the hint appears.
    EXPECT_FALSE(YtdlpStaleHint(old, {2023, 5, 4}).isEmpty());
    // A release dated in the future has age 0, not a negative one.
    EXPECT_EQ(YtdlpAgeDays(ParseYtdlpVersion("2099.01.01"), {2026, 12, 19}), 0);
    EXPECT_EQ(YtdlpStaleHint(ParseYtdlpVersion("unknown"), {2026, 12, 19}), "");
}

// TAVRIX_YTDLP wins; else the newer of the updated one and the one on PATH,
// the updated one on a tie.
TEST(YtdlpVersionTest, TheNewerOfTheUpdatedAndThePathOneRuns) {
    QTemporaryDir dir;
    const auto standin = [&](const QString &where, const QString &version) {
        QDir().mkpath(QFileInfo(where).path());
        QFile f(where);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\necho " + version + "\n").toUtf8());
        // The script must be closed before it is run: its text may still be buffered, and Linux
        // refuses to execute a file that is open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Both search places now lie in the temporary folder, so a yt-dlp installed on the machine
    // cannot affect the result. The scripts still run with this PATH, as they name /bin/sh in full
    // and echo is built into the shell.
    ScopedEnv data("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    ScopedEnv path("PATH", dir.filePath("bin").toUtf8());
    ScopedEnv none("TAVRIX_YTDLP", "");
    const QString updated = dir.filePath("data/Tavrix/yt-dlp/yt-dlp");
    // An assertion, because the steps below write a program to this path and expect it to be
    // found.
    ASSERT_EQ(YtdlpUpdatedProgram(), updated);
    EXPECT_EQ(ChooseYtdlp().source, YtdlpSource::None);
    standin(dir.filePath("bin/yt-dlp"), "2024.05.06");
    EXPECT_EQ(ChooseYtdlp().source, YtdlpSource::Path);
    standin(updated, "2024.05.06");
    EXPECT_EQ(ChooseYtdlp().program, updated);
    standin(dir.filePath("bin/yt-dlp"), "2024.05.06.1 "); // a new file: asked again
    EXPECT_EQ(ChooseYtdlp().program, dir.filePath("bin/yt-dlp"));
    EXPECT_EQ(YtdlpProgramVersion(dir.filePath("bin/yt-dlp")).text, "2024.05.06.1");
    // The variable now names the older program, 2024.05.06, and still wins. ChooseInstalledYtdlp
    // leaves the variable aside and so goes on picking the newer 2024.05.06.1 from PATH.
    ScopedEnv chosen("TAVRIX_YTDLP", updated.toUtf8());
    EXPECT_EQ(ChooseYtdlp().source, YtdlpSource::Configured);
    EXPECT_EQ(ChooseInstalledYtdlp().source, YtdlpSource::Path);
}

// The check logs the yt-dlp it asks, from where, its version and its age.
TEST(YtdlpVersionTest, TheCheckLogsWhichYtdlpReadsThePage) {
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add("/page.html", {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    QTemporaryDir dir;
    const QString program = dir.filePath("yt-dlp"); // a file of its own: its version is asked anew
    // QFile::copy carries the permissions over, so the copy can be executed like the original.
    ASSERT_TRUE(QFile::copy(StandinProgram(), program));
    ScopedEnv ytdlp("TAVRIX_YTDLP", program.toUtf8());
    ScopedEnv version("YTDLP_STANDIN_VERSION", "2023.03.04");
    ScopedEnv mode("YTDLP_STANDIN_MODE", "error");
    TestReporter reporter;
    PageCheck check;
    check.reporter = &reporter;
    RunCheck(check, server.base() + "/page.html");
    // The age is worked out from today's date, as the logged one is, so the expected text doesn't
    // go out of date.
    const QString days = QString::number(QDate(2023, 3, 4).daysTo(QDate::currentDate()));
    // Counts whole lines equal to this text: the check must log it once, not once for each time it
    // asks yt-dlp.
    EXPECT_EQ(reporter.logLines.count("yt-dlp in use: " + program +
                                      " (TAVRIX_YTDLP), version "
                                      "2023.03.04, " +
                                      days + " days old"),
              1)
        << reporter.logLines.join('\n').toStdString();
}
