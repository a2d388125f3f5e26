// The yt-dlp update in this process, where its time bounds can be short.
#include "pageanalysis/ytdlpprogram.h"
#include "pipelines/releasefetch.h"
#include "pipelines/ytdlpkeepcurrent.h"
#include "pipelines/ytdlprelease.h"
#include "pipelines/ytdlpupdate.h"
#include "ytdlpfixture.h"
#include "ytdlpreleasefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

YtdlpUpdateResult RunUpdate(YtdlpUpdate &update) {
    std::optional<YtdlpUpdateResult> end;
    QObject::connect(&update, &YtdlpUpdate::finished, [&](const YtdlpUpdateResult &r) {
        EXPECT_FALSE(end) << "a second finished()";
        end = r;
    });
    update.start();
    EXPECT_FALSE(end) << "finished() from inside start()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 60000));
    return end.value_or(YtdlpUpdateResult{});
}

} // namespace

// A server that answers nothing ends the update within its bound, refused
// with the cause, nothing installed; a second update waits for no lock.
TEST(YtdlpUpdateTest, AStallingServerIsRefusedWithinTheBound) {
    QTemporaryDir data;
    ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    YtdlpReleaseFixture releases;
    ASSERT_TRUE(releases.setUp());
    ScopedEnv key("TAVRIX_YTDLP_KEYRING", releases.keyring().toUtf8());
    YtdlpReleaseFixture::Release stalling;
    stalling.answerDelayMs = 20000;
    ScopedEnv at("TAVRIX_YTDLP_RELEASES", releases.serve("stall", stalling).toUtf8());
    YtdlpUpdate update;
    update.setLimits({500, 2000, 2000});
    QElapsedTimer clock;
    clock.start();
    const YtdlpUpdateResult r = RunUpdate(update);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(r.outcome, YtdlpUpdateResult::Outcome::Refused);
    EXPECT_EQ(r.cause, "the release answer could not be fetched: the server sent nothing for 1 s");
    EXPECT_FALSE(QFileInfo::exists(YtdlpUpdatedProgram()));

    // The lock went with the update: the next one runs, and installs.
    ScopedEnv good("TAVRIX_YTDLP_RELEASES", releases.serve("good", {}).toUtf8());
    YtdlpUpdate next;
    const YtdlpUpdateResult installed = RunUpdate(next);
    EXPECT_EQ(installed.outcome, YtdlpUpdateResult::Outcome::Installed)
        << installed.cause.toStdString();
    EXPECT_EQ(installed.program, YtdlpUpdatedProgram());
    EXPECT_EQ(YtdlpProgramVersion(YtdlpUpdatedProgram()).text, "2025.01.02");
}

// Keep yt-dlp current: off by default; never starts while a download runs;
// a verified release waits for the downloads to end before it replaces the
// one in use; and one look a day is enough.
TEST(YtdlpUpdateTest, KeepingCurrentWaitsForTheJobsAndLooksOnceADay) {
    QTemporaryDir data;
    ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    YtdlpReleaseFixture releases;
    ASSERT_TRUE(releases.setUp());
    ScopedEnv key("TAVRIX_YTDLP_KEYRING", releases.keyring().toUtf8());
    ScopedEnv at("TAVRIX_YTDLP_RELEASES", releases.serve("good", {}).toUtf8());
    bool busy = true;
    YtdlpKeepCurrent keep([&] { return busy; });
    EXPECT_FALSE(keep.startIfDue()); // off
    keep.setEnabled(true);
    EXPECT_FALSE(keep.startIfDue()); // a download runs
    EXPECT_TRUE(releases.server().requests.isEmpty());

    QStringList log;
    std::optional<YtdlpUpdateResult> end;
    QObject::connect(&keep, &YtdlpKeepCurrent::logLine, [&](const QString &l) { log << l; });
    QObject::connect(&keep, &YtdlpKeepCurrent::finished,
                     [&](const YtdlpUpdateResult &r) { end = r; });
    busy = false;
    ASSERT_TRUE(keep.startIfDue());
    busy = true; // a download starts while the release comes
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log.contains("The new yt-dlp waits until no download runs"); }, 30000))
        << log.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(YtdlpUpdatedProgram()));
    EXPECT_FALSE(end);
    busy = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 30000));
    EXPECT_EQ(end->outcome, YtdlpUpdateResult::Outcome::Installed) << end->cause.toStdString();
    EXPECT_TRUE(QFileInfo::exists(YtdlpUpdatedProgram()));
    EXPECT_FALSE(keep.startIfDue()); // looked today
}

// A release file over its bound is refused as it comes, declared or not.
TEST(YtdlpUpdateTest, AFileOverItsBoundIsRefused) {
    MediaServer server;
    ASSERT_TRUE(server.listen());
    server.add("/big", {QByteArray(5000, 'x'), "application/octet-stream", {}, {}, 0});
    ReleaseFetch fetch(QUrl(server.base() + "/big"), {4096, 2000, 5000});
    std::optional<QString> cause;
    QObject::connect(&fetch, &ReleaseFetch::finished,
                     [&](const QByteArray &body, const QString &why) {
                         EXPECT_TRUE(body.isEmpty());
                         cause = why;
                     });
    fetch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cause.has_value(); }, 10000));
    EXPECT_EQ(*cause, "it is larger than 4 KiB");
}

// The key Tavrix ships is yt-dlp's release key, the one the docs name, and
// gpgv reads it: a signature by any other key is refused as such.
TEST(YtdlpUpdateTest, TheShippedKeyIsYtdlpsReleaseKey) {
    ScopedEnv none("TAVRIX_YTDLP_KEYRING", "");
    QString cause;
    const QByteArray key = TrustedYtdlpKey(&cause);
    ASSERT_FALSE(key.isEmpty()) << cause.toStdString();
    QTemporaryDir gnupg;
    QProcess gpg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GNUPGHOME", gnupg.path());
    gpg.setProcessEnvironment(env);
    gpg.start("gpg", {"--batch", "--with-colons", "--show-keys"});
    gpg.write(key);
    gpg.closeWriteChannel();
    ASSERT_TRUE(gpg.waitForFinished(30000));
    const QByteArray listing = gpg.readAllStandardOutput();
    EXPECT_TRUE(listing.contains("\nfpr:::::::::AC0CBBE6848D6A873464AF4E57CF65933B5A7581:"))
        << listing.constData();
    QProcess::execute("gpgconf", {"--homedir", gnupg.path(), "--kill", "gpg-agent"});

    YtdlpReleaseFixture releases;
    ASSERT_TRUE(releases.setUp());
    const QByteArray data = "0123  yt-dlp\n";
    EXPECT_FALSE(VerifyYtdlpSignature(data, releases.sign(data), key, &cause));
    EXPECT_EQ(cause, "SHA2-256SUMS is signed by another key than yt-dlp's release key");
    // The same signature against its own key, armored as tests hand it over.
    QFile armored(releases.keyring());
    ASSERT_TRUE(armored.open(QIODevice::ReadOnly));
    const QByteArray testKey = Dearmored(armored.readAll());
    EXPECT_TRUE(VerifyYtdlpSignature(data, releases.sign(data), testKey, &cause))
        << cause.toStdString();
    EXPECT_FALSE(VerifyYtdlpSignature(data + "changed", releases.sign(data), testKey, &cause));
    EXPECT_EQ(cause, "the signature of SHA2-256SUMS is bad: the file was changed");
    EXPECT_FALSE(VerifyYtdlpSignature(data, "not a signature", testKey, &cause));
}
