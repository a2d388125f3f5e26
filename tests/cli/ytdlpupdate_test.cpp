// tavrix-cli ytdlp update|status against a loopback release server, and the
// hint an old yt-dlp adds to its own line of failure.
#include "clifixture.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"
#include "ytdlpreleasefixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace {

QString Hint(const QString &version, const QDate &released) {
    return QStringLiteral("yt-dlp %1 is %2 days old; sites change often: update it (Settings, or "
                          "`tavrix-cli ytdlp update`)")
        .arg(version)
        .arg(released.daysTo(QDate::currentDate()));
}

class CliYtdlpUpdateTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        ASSERT_TRUE(releases.setUp()) << "gpg, python3 or the server could not be set up";
        keyring = std::make_unique<ScopedEnv>("TAVRIX_YTDLP_KEYRING", releases.keyring().toUtf8());
    }

    QString folder() const { return home.path() + "/.local/share/Tavrix/yt-dlp"; }
    QString program() const { return folder() + "/yt-dlp"; }
    QStringList leftovers() const {
        return QDir(folder()).entryList({".incoming-*"}, QDir::Files | QDir::Hidden);
    }
    CliRun update(const QString &address) {
        ScopedEnv releasesAt("TAVRIX_YTDLP_RELEASES", address.toUtf8());
        return run({"ytdlp", "update"});
    }
    // Installs the release 2025.01.02 as the one in use.
    void installGood() {
        const CliRun r = update(releases.serve("good", {}));
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    }

    YtdlpReleaseFixture releases;
    std::unique_ptr<ScopedEnv> keyring;
    ScopedEnv noChoice{"TAVRIX_YTDLP", ""};
};

} // namespace

// A good release is installed in a private folder, used by the next check
// and shown by status; the same release again changes nothing.
TEST_F(CliYtdlpUpdateTest, AGoodReleaseIsInstalledUsedAndShown) {
    const CliRun r = update(releases.serve("good", {}));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.outText(), "yt-dlp 2025.01.02 installed as " + program() + "\n");
    EXPECT_TRUE(r.errText().contains("SHA2-256SUMS is signed by the trusted key"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
    EXPECT_TRUE(leftovers().isEmpty());

    const CliRun status = run({"ytdlp", "status"});
    EXPECT_EQ(status.exitCode, 0);
    const QString days = QString::number(QDate(2025, 1, 2).daysTo(QDate::currentDate()));
    EXPECT_TRUE(status.outText().startsWith("yt-dlp in use: " + program() +
                                            "\nfrom: updated by Tavrix\nversion: 2025.01.02, " +
                                            days + " days old\nupdated: yt-dlp 2025.01.02 from " +
                                            releases.server().base() + "/good/yt-dlp, "))
        << status.out.constData();
    EXPECT_TRUE(status.outText().contains("\nlast check: ")) << status.out.constData();

    // The next check asks the new one; its failure is no old yt-dlp's.
    MediaServer &server = releases.server();
    server.add("/plain.html",
               {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    const CliRun check = run({"check", server.base() + "/plain.html", "--json"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(QJsonDocument::fromJson(check.out).object().value("error").toString(),
              "ERROR: Unsupported URL: " + server.base() +
                  "/plain.html (yt-dlp 2025.01.02) \u2014 " +
                  Hint("2025.01.02", QDate(2025, 1, 2)));

    for (const QStringList &wrong : {QStringList{"ytdlp"}, QStringList{"ytdlp", "upgrade"},
                                     QStringList{"ytdlp", "update", "--json"}}) {
        const CliRun usage = run(wrong);
        EXPECT_EQ(usage.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(usage.errText().startsWith("tavrix-cli: ytdlp takes one of: update, status"));
    }

    const CliRun again = update(releases.serve("good", {}));
    EXPECT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_EQ(again.outText(),
              "yt-dlp 2025.01.02 in use (" + program() + ") is the latest release\n");
}

// Each bad release is refused with its cause, exit 1, and the yt-dlp in use
// stays as it was, byte for byte.
TEST_F(CliYtdlpUpdateTest, EachBadReleaseIsRefusedAndChangesNothing) {
    installGood();
    const QByteArray before = fileBytes(program());
    ASSERT_FALSE(before.isEmpty());
    YtdlpReleaseFixture::Release otherKey;
    otherKey.version = "2025.02.03";
    otherKey.otherKey = true;
    YtdlpReleaseFixture::Release changed = otherKey;
    changed.otherKey = false;
    changed.changedProgram = true;
    YtdlpReleaseFixture::Release noSum = otherKey;
    noSum.otherKey = false;
    noSum.sumsWithoutProgram = true;
    YtdlpReleaseFixture::Release liar = noSum;
    liar.sumsWithoutProgram = false;
    liar.prints = "2025.09.09";
    YtdlpReleaseFixture::Release older;
    older.version = "2024.06.01";
    const struct {
        const char *name;
        QString address;
        QString cause;
    } cases[] = {
        {"another key", releases.serve("otherkey", otherKey),
         "SHA2-256SUMS is signed by another key than yt-dlp's release key"},
        {"a changed file", releases.serve("changed", changed),
         "the fetched yt-dlp does not match its SHA-256 in SHA2-256SUMS"},
        {"sums without the program", releases.serve("nosum", noSum),
         "SHA2-256SUMS names no yt-dlp file"},
        {"a program that names another version", releases.serve("liar", liar),
         "the new yt-dlp says it is \"2025.09.09\", not release 2025.02.03"},
        {"a downgrade", releases.serve("older", older),
         "release 2024.06.01 is older than yt-dlp 2025.01.02 in use (" + program() +
             "): no downgrade"},
        {"no answer", "http://127.0.0.1:9/latest", "the release answer could not be fetched: "},
        {"not a release", releases.server().base() + "/nothing",
         "the release answer could not be "
         "fetched: the server answered HTTP 404"},
    };
    for (const auto &c : cases) {
        const CliRun r = update(c.address);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.errText().contains("tavrix-cli: yt-dlp not updated: " + c.cause))
            << c.name << ": " << r.err.constData();
        EXPECT_EQ(fileBytes(program()), before) << c.name;
        EXPECT_TRUE(leftovers().isEmpty()) << c.name;
        const CliRun status = run({"ytdlp", "status"});
        EXPECT_TRUE(status.outText().contains("version: 2025.01.02,")) << c.name;
        EXPECT_TRUE(status.outText().contains(", refused: " + c.cause)) << status.out.constData();
    }
}

// Killed while it tries the new program, the update leaves the old yt-dlp
// in use, no child, and nothing that the next start does not remove.
TEST_F(CliYtdlpUpdateTest, AKillDuringTheUpdateLeavesTheOldOneWorking) {
    installGood();
    const QByteArray before = fileBytes(program());
    YtdlpReleaseFixture::Release slow;
    slow.version = "2025.03.04";
    slow.versionDelayS = 60;
    ScopedEnv releasesAt("TAVRIX_YTDLP_RELEASES", releases.serve("slow", slow).toUtf8());
    Options options;
    options.trigger = "Trying the new yt-dlp";
    options.onTrigger = [](QProcess &p) { ::kill(pid_t(p.processId()), SIGKILL); };
    const CliRun r = run({"ytdlp", "update"}, options);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(fileBytes(program()), before);
    const CliRun status = run({"ytdlp", "status"});
    EXPECT_TRUE(status.outText().startsWith("yt-dlp in use: " + program() +
                                            "\nfrom: updated by Tavrix\nversion: 2025.01.02,"))
        << status.out.constData();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // The program it was trying dies with it.
    QDeadlineTimer ends(5000);
    while (!strayProcesses().isEmpty() && !ends.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(strayProcesses().isEmpty()) << strayProcesses().join('\n').toStdString();
}

// yt-dlp's own line of failure carries the hint when that yt-dlp is older
// than 60 days and the page is another site's; not for a current one, nor
// on the product's own site.
TEST_F(CliTest, AnOldYtdlpsFailureNamesItsAgeAndTheRemedy) {
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add("/plain.html",
               {"<html>" + QByteArray(200, 'x') + "</html>", "text/html", {}, {}, 0});
    const QString page = server.base() + "/plain.html";
    // yt-dlp's "ERROR: [standin] abc: ..." without its extractor's tag.
    const QString line = "ERROR: This video is unavailable";
    const QString recent = QDate::currentDate().addDays(-3).toString("yyyy.MM.dd");
    ScopedEnv mode("YTDLP_STANDIN_MODE", "error");
    const struct {
        QString version;
        QString site;
        QString error;
    } cases[] = {
        {"2023.03.04", "", line + " \u2014 " + Hint("2023.03.04", QDate(2023, 3, 4))},
        {"2024.10.22.1", "", line + " \u2014 " + Hint("2024.10.22.1", QDate(2024, 10, 22))},
        {recent, "", line},
        {"2023.03.04", server.base(), line}, // the product's own site
    };
    int copy = 0;
    for (const auto &c : cases) {
        // A file of its own for each version: versions are remembered by file.
        const QString program = home.path() + "/standin" + QString::number(++copy) + "/yt-dlp";
        QDir().mkpath(QFileInfo(program).path());
        ASSERT_TRUE(QFile::copy(StandinProgram(), program));
        ScopedEnv ytdlp("TAVRIX_YTDLP", program.toUtf8());
        ScopedEnv version("YTDLP_STANDIN_VERSION", c.version.toUtf8());
        ScopedEnv site("TAVRIX_SITE", c.site.isEmpty() ? "http://127.0.0.1:9/" : c.site.toUtf8());
        const CliRun r = run({"check", page, "--json"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("error").toString(), c.error)
            << r.err.constData();
    }
}

// The real yt-dlp on PATH on a page without media: "Unsupported URL", and
// when it is old, the hint with its real age.
TEST_F(CliTest, TheSystemsYtdlpOnAnUnsupportedPage) {
    ScopedEnv noChoice("TAVRIX_YTDLP", "");
    const YtdlpChoice choice = ChooseYtdlp();
    if (choice.program.isEmpty())
        GTEST_SKIP() << "no yt-dlp on PATH";
    const YtdlpVersion version = YtdlpProgramVersion(choice.program);
    ASSERT_TRUE(version.valid());
    const CliRun r = run({"check", site.baseUrl() + "/", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    const QString error = QJsonDocument::fromJson(r.out).object().value("error").toString();
    EXPECT_TRUE(error.startsWith("ERROR: Unsupported URL: ")) << error.toStdString();
    const QString hint = Hint(version.text, version.date);
    EXPECT_EQ(error.endsWith(" \u2014 " + hint), version.date.daysTo(QDate::currentDate()) > 60)
        << error.toStdString();
}

// A yt-dlp's version is asked once per file, across runs; a changed file is
// asked again.
TEST_F(CliTest, AYtdlpsVersionIsAskedOncePerFile) {
    const QString program = home.path() + "/bin/yt-dlp";
    const QString asked = home.path() + "/asked";
    const auto write = [&](const QByteArray &version) {
        QDir().mkpath(home.path() + "/bin");
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\necho asked >> '" + asked.toUtf8() + "'\necho " + version + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    write("2024.01.02");
    ScopedEnv ytdlp("TAVRIX_YTDLP", program.toUtf8());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(run({"ytdlp", "status"}).outText().contains("version: 2024.01.02, "));
    EXPECT_EQ(fileBytes(asked), "asked\n");
    write("2024.01.02.1");
    EXPECT_TRUE(run({"ytdlp", "status"}).outText().contains("version: 2024.01.02.1, "));
    EXPECT_EQ(fileBytes(asked), "asked\nasked\n");
}
