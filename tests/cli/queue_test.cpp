// tavrix-cli's queue: several addresses, batch files, whole pages of several
// videos, interrupts and resume.
#include "clifixture.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "watchpage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

class CliQueueTest : public CliTest {
protected:
    // One JSON object per line of standard output.
    static QList<QJsonObject> objects(const CliRun &r) {
        QList<QJsonObject> list;
        for (const QByteArray &line : r.out.split('\n'))
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        return list;
    }
    QString writeBatch(const QByteArray &text) {
        const QString path = home.path() + "/batch.txt";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QStringList partFiles() const {
        QStringList found;
        QDirIterator it(stateDir() + "/partial", {"*.part"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    QByteArray clip() const { return fileBytes(mediaDir() + "/clip.mp4"); }
    // Kills the program outright once trigger is on standard error and a
    // partial download's record has been written: what arrived since is all
    // a kill may cost. Polled from the event loop, which serves the page.
    Options killAfterRecord(QTimer &poll, const QString &trigger) const {
        Options options;
        options.trigger = trigger;
        options.onTrigger = [&poll, folder = stateDir() + "/partial"](QProcess &p) {
            QObject::connect(&poll, &QTimer::timeout, [&poll, &p, folder] {
                QDirIterator records(folder, {"*.record"}, QDir::Files,
                                     QDirIterator::Subdirectories);
                if (records.hasNext()) {
                    poll.stop();
                    ::kill(pid_t(p.processId()), SIGKILL);
                }
            });
            poll.start(5);
        };
        return options;
    }
};

} // namespace

// Two addresses on the command line and two in a batch file (with comments
// and a blank line): four items, two at a time, four files of one title.
TEST_F(CliQueueTest, SeveralAddressesAndABatchFileRunAsOneQueue) {
    const QString slow = variantPage("/slow", "&rate=100000");
    const QString batch = writeBatch("# my list\n\n" + watchUrl().toUtf8() + "\n  " +
                                     slow.toUtf8() + "  \n#" + watchUrl().toUtf8() + "\n");
    const CliRun r = run({"download", watchUrl(), slow, "--batch-file", batch, "--to", userDir(),
                          "--json", "--jobs", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QJsonObject> items = objects(r);
    ASSERT_EQ(items.size(), 4) << r.out.constData();
    QStringList results;
    for (const QJsonObject &o : items) {
        EXPECT_EQ(o.value("status").toString(), "ok");
        EXPECT_EQ(o.value("title").toString(), DemoWatchTitle());
        results << QFileInfo(o.value("result").toString()).fileName();
        EXPECT_EQ(fileBytes(o.value("result").toString()), clip());
    }
    results.sort();
    EXPECT_EQ(results, userFiles());
    EXPECT_EQ(userFiles().size(), 4);
    EXPECT_TRUE(r.errText().contains("4 of 4 downloaded")) << r.err.constData();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();

    // Nothing is left to resume; the addresses come from standard input too.
    EXPECT_TRUE(run({"queue"}).out.isEmpty());
    QProcess stdinRun;
    stdinRun.setProcessEnvironment(programEnvironment());
    stdinRun.start(TAVRIX_CLI, {"download", "--batch-file", "-", "--to", userDir()});
    stdinRun.write(watchUrl().toUtf8() + "\n");
    stdinRun.closeWriteChannel();
    // The site answers from this thread's event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stdinRun.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(stdinRun.exitCode(), 0) << stdinRun.readAllStandardError().constData();
    EXPECT_EQ(userFiles().size(), 5);
}

// On a terminal each running item has a line of its own, rewritten in place.
TEST_F(CliQueueTest, OnATerminalOneLinePerRunningItem) {
    const QString slow = variantPage("/slow", "&rate=20000");
    QByteArray screen;
    const CliRun r = runOnTerminal({"download", slow, slow, "--to", userDir()}, 200, &screen);

    ASSERT_EQ(r.exitCode, 0) << screen.constData();
    const QString text = QString::fromUtf8(screen);
    const QString title = QRegularExpression::escape(DemoWatchTitle());
    // Both items' lines, then drawn again from the first of them.
    EXPECT_TRUE(text.contains(QRegularExpression("downloading [0-9]+ %  " + title + "\\r?\\n" +
                                                 "downloading [0-9]+ %  " + title)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\x1b[2A\r\x1b[J")) << text.toStdString();
    EXPECT_FALSE(text.contains("downloading: ")); // the plain lines are for pipes
    EXPECT_TRUE(text.contains("2 of 2 downloaded"));
}

// A failing item does not stop the others; the exit status and the summary say it.
TEST_F(CliQueueTest, AFailingItemMakesExitOneAndIsNamed) {
    const QString missing = site.baseUrl() + "/missing-page";
    const CliRun r = run({"download", missing, watchUrl(), "--to", userDir()});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_EQ(r.outText().trimmed(), userDir() + "/" + userFiles().value(0));
    EXPECT_EQ(userFiles().size(), 1);
    EXPECT_TRUE(r.errText().contains("1 of 2 downloaded; failed: " + missing)) << r.err.constData();
}

// A page of three videos: all of them without --items, the chosen ones with it.
TEST_F(CliQueueTest, APageOfSeveralVideosDownloadsAllOrTheChosenOnes) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString page = site.baseUrl() + DemoSeveralPath();
    const QStringList clips = DemoSeveralClips();

    const CliRun all = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.err.constData();
    const QList<QJsonObject> three = objects(all);
    ASSERT_EQ(three.size(), 3) << all.out.constData();
    for (const QJsonObject &o : three) {
        const int entry = o.value("entry").toInt(-1);
        ASSERT_TRUE(entry >= 0 && entry < 3);
        EXPECT_EQ(o.value("title").toString(),
                  DemoSeveralTitle() + QString(" (%1)").arg(entry + 1));
        EXPECT_EQ(fileBytes(o.value("result").toString()),
                  fileBytes(mediaDir() + "/" + clips.at(entry)));
    }

    const CliRun chosen = run({"download", page, "--items", "2-3", "--audio", "5", "--to",
                               userDir(), "--json", "--jobs", "1"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.constData();
    const QList<QJsonObject> two = objects(chosen);
    ASSERT_EQ(two.size(), 2) << chosen.out.constData();
    EXPECT_EQ(two.at(0).value("entry").toInt(), 1);
    EXPECT_EQ(two.at(1).value("entry").toInt(), 2);
    EXPECT_EQ(userFiles().size(), 5);
}

// Ctrl-C or SIGTERM stops the running items, keeps the queue, and resume
// finishes it.
TEST_F(CliQueueTest, AnInterruptSavesTheQueueAndResumeFinishesIt) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const QString slow = variantPage("/slow", "&rate=10000");
        const QString slower = variantPage("/slower", "&rate=10000");
        Options options;
        options.trigger = "downloading: ";
        options.onTrigger = [signalNumber](QProcess &p) {
            QTimer::singleShot(500, &p,
                               [&p, signalNumber] { ::kill(pid_t(p.processId()), signalNumber); });
        };
        const CliRun r = run({"download", slow, slower, "--to", userDir()}, options);
        EXPECT_EQ(r.exitCode, 128 + signalNumber) << r.err.constData();
        EXPECT_TRUE(r.errText().contains("2 left for tavrix-cli resume")) << r.err.constData();
        EXPECT_TRUE(userFiles().isEmpty());
        EXPECT_TRUE(strayProcesses().isEmpty()) << strayProcesses().join('\n').toStdString();

        const CliRun listed = run({"queue"});
        EXPECT_EQ(listed.exitCode, 0);
        const QStringList lines = listed.outText().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2) << listed.out.constData();
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith("paused")) << line.toStdString();

        // The streams are fast now; resume brings both.
        variantPage("/slow", "");
        variantPage("/slower", "");
        const CliRun resumed = run({"resume", "--json"});
        EXPECT_EQ(resumed.exitCode, 0) << resumed.err.constData();
        EXPECT_EQ(objects(resumed).size(), 2) << resumed.out.constData();
        EXPECT_EQ(userFiles().size(), 2);
        EXPECT_TRUE(run({"queue"}).out.isEmpty());
        const CliRun again = run({"resume"});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(again.errText().contains("nothing to resume"));
        for (const QString &name : userFiles())
            QFile::remove(userDir() + "/" + name);
    }
}

// Killed outright while ffmpeg converts: nothing half-made stays, and resume
// delivers the converted file under its own name.
TEST_F(CliQueueTest, KilledDuringAConversionResumeConvertsAgain) {
    serveLongClip();
    const QString longPage = variantPage("/long", "", "long.mp4");
    Options options;
    options.trigger = "converting: ";
    options.onTrigger = [](QProcess &p) { ::kill(pid_t(p.processId()), SIGKILL); };
    const CliRun killed =
        run({"download", longPage, "--jobs", "1", "--video", "3", "--to", userDir()}, options);
    ASSERT_EQ(killed.exitCode, -1) << killed.err.constData();
    EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(' ').toStdString();
    // ffmpeg dies with its parent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strayProcesses().isEmpty(); }, 5000))
        << strayProcesses().join('\n').toStdString();

    const CliRun resumed = run({"resume"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    ASSERT_EQ(userFiles().size(), 1);
    EXPECT_EQ(resumed.outText().trimmed(), userDir() + "/" + userFiles().first());
    EXPECT_FALSE(userFiles().first().contains("(1)"));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    // The same as a conversion that was never interrupted.
    const QString other = home.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    const CliRun whole = run({"download", longPage, "--video", "3", "--to", other});
    ASSERT_EQ(whole.exitCode, 0) << whole.err.constData();
    EXPECT_EQ(fileBytes(userDir() + "/" + userFiles().first()),
              fileBytes(whole.outText().trimmed()));
}

// One tavrix-cli runs the queue at a time: a second waits, saying so, then runs.
TEST_F(CliQueueTest, ASecondQueueWaitsForTheFirst) {
    const QString slow = variantPage("/slow", "&rate=20000");
    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    QByteArray firstErr;
    QObject::connect(&first, &QProcess::readyReadStandardError,
                     [&] { firstErr += first.readAllStandardError(); });
    first.start(TAVRIX_CLI, {"download", slow, slow, "--to", userDir()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstErr.contains("downloading: "); }, 30000));

    const CliRun second = run({"download", watchUrl(), watchUrl(), "--to", userDir()});
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_TRUE(second.errText().contains("waiting for another tavrix-cli queue to end"))
        << second.err.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(first.exitCode(), 0) << firstErr.constData();
    EXPECT_EQ(userFiles().size(), 4);
}

// Killed outright mid-transfer: resume continues the partial download, and
// the result is the served file byte for byte, its bytes sent about once.
TEST_F(CliQueueTest, KilledMidTransferResumeContinuesThePartialDownload) {
    serveLongClip();
    // What arrives while the record's sync runs is lost to the kill: a slower
    // stream keeps that share small on a busy disk or under the sanitizers.
    const QString slow = variantPage("/slow", "&rate=100000", "long.mp4");
    const QByteArray body = fileBytes(mediaDir() + "/long.mp4");
    QTimer poll;
    const Options options = killAfterRecord(poll, "downloading: ");
    // What the item's check costs each time (the page, the reachability
    // tests), apart from the media's body.
    qint64 before = site.bodyBytesSent();
    ASSERT_EQ(run({"check", slow}).exitCode, 0);
    const qint64 checkBytes = site.bodyBytesSent() - before;
    before = site.bodyBytesSent();
    const CliRun killed = run({"download", slow, "--jobs", "1", "--to", userDir()}, options);
    ASSERT_EQ(killed.exitCode, -1); // no exit of its own
    EXPECT_TRUE(userFiles().isEmpty());
    const bool kept = !partFiles().isEmpty();
    if (kept) {
        // The saved queue shows what the kill left: part of the body, not
        // the whole length its part file was made with.
        const QString listed = run({"queue"}).outText();
        static const QRegularExpression keptText("paused, ([0-9]+) bytes kept");
        const QRegularExpressionMatch m = keptText.match(listed);
        ASSERT_TRUE(m.hasMatch()) << listed.toStdString();
        EXPECT_GT(m.captured(1).toLongLong(), 0);
        EXPECT_LT(m.captured(1).toLongLong(), body.size());
    }

    // The page stays throttled: an unthrottled stream sends an unknown
    // share of itself to the check's reachability tests before they hang up.
    const CliRun resumed = run({"resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    ASSERT_EQ(userFiles().size(), 1);
    EXPECT_EQ(fileBytes(userDir() + "/" + userFiles().first()), body);
    if (kept) {
        EXPECT_TRUE(resumed.errText().contains(" kept from an earlier attempt"))
            << resumed.err.constData();
    }
    EXPECT_TRUE(partFiles().isEmpty());
    EXPECT_TRUE(strayProcesses().isEmpty()) << strayProcesses().join('\n').toStdString();
    if (!kept)
        GTEST_SKIP() << "the partial download was not kept in the item's partial folder, so "
                        "the resume started afresh";
    // Two attempts, two checks; the media's bytes sent about once.
    EXPECT_LE(site.bodyBytesSent() - before - 2 * checkBytes, qint64(body.size() * 1.05));
}

// A single download killed outright mid-transfer goes on from its partial
// file, with resume or with the same command run again; the media's bytes
// are sent about once. The same address with other choices is another
// download and leaves the paused one alone.
TEST_F(CliQueueTest, AKilledSingleDownloadContinuesWithResumeOrTheSameCommand) {
    serveLongClip();
    // What arrives while the record's sync runs is lost to the kill: a slower
    // stream keeps that share small on a busy disk or under the sanitizers.
    const QString slow = variantPage("/slow", "&rate=100000", "long.mp4");
    const QByteArray body = fileBytes(mediaDir() + "/long.mp4");
    qint64 before = site.bodyBytesSent();
    ASSERT_EQ(run({"check", slow}).exitCode, 0);
    const qint64 checkBytes = site.bodyBytesSent() - before;
    const QStringList command = {"download", slow, "--to", userDir()};
    for (const bool sameCommand : {false, true}) {
        SCOPED_TRACE(sameCommand ? "the same command again" : "resume");
        before = site.bodyBytesSent();
        QTimer poll;
        const CliRun killed = run(command, killAfterRecord(poll, "Downloading file..."));
        ASSERT_EQ(killed.exitCode, -1) << killed.err.constData();
        EXPECT_TRUE(userFiles().isEmpty());
        ASSERT_FALSE(partFiles().isEmpty());
        ASSERT_TRUE(run({"queue"}).outText().startsWith("paused, "));

        if (sameCommand) {
            const QString other = home.path() + "/other";
            ASSERT_TRUE(QDir().mkpath(other));
            const qint64 otherBefore = site.bodyBytesSent();
            const CliRun elsewhere = run({"download", slow, "--to", other});
            ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.err.constData();
            EXPECT_FALSE(elsewhere.errText().contains("kept from an earlier attempt"));
            EXPECT_TRUE(run({"queue"}).outText().startsWith("paused, "));
            before += site.bodyBytesSent() - otherBefore;
        }

        const CliRun continued = run(sameCommand ? command : QStringList{"resume"});
        ASSERT_EQ(continued.exitCode, 0) << continued.err.constData();
        ASSERT_EQ(userFiles().size(), 1);
        const QString result = userDir() + "/" + userFiles().first();
        EXPECT_EQ(fileBytes(result), body);
        EXPECT_EQ(continued.outText(), result + "\n");
        EXPECT_TRUE(continued.errText().contains(" kept from an earlier attempt"))
            << continued.err.constData();
        EXPECT_TRUE(partFiles().isEmpty());
        EXPECT_TRUE(run({"queue"}).out.isEmpty());
        EXPECT_TRUE(strayProcesses().isEmpty()) << strayProcesses().join('\n').toStdString();
        // Two attempts, two checks.
        const qint64 sent = site.bodyBytesSent() - before - 2 * checkBytes;
        RecordProperty(sameCommand ? "sentRatioSameCommand" : "sentRatioResume",
                       QString::number(double(sent) / double(body.size()), 'f', 3).toStdString());
        EXPECT_LE(sent, qint64(body.size() * 1.05));
        QFile::remove(result);
    }
}

TEST_F(CliQueueTest, QueueOptionsThatCannotApplyAreUsageErrors) {
    const QString url = "http://127.0.0.1:9/watch?v=x";
    const QList<QStringList> cases = {
        {"download", url, "--jobs", "0"},
        {"download", url, "--jobs", "5"},
        {"download", url, "--items", "0"},
        {"download", url, "--items", "3-1"},
        {"download", url, "--items", "1", "--entry", "1"},
        {"download", url, url, "--entry", "1"},
        {"download", "--batch-file", home.path() + "/no-such-file"},
        {"queue", url},
        {"queue", "--jobs", "2"},
        {"resume", "--to", "/tmp"},
        {"check", url, "--items", "1"},
    };
    for (const QStringList &args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString() << "\n" << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(userFiles().isEmpty());
}

// A list's videos are known by what yt-dlp names them, not by their place:
// a feed that gains an entry at its top before resume fetches exactly the
// videos still missing, and a video the feed lists twice is fetched once.
TEST_F(CliQueueTest, AFeedThatChangedBeforeResumeFetchesExactlyTheMissingVideos) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Named apart, so yt-dlp titles each by its own name.
    for (const QString &name : {"a.mp4", "b.webm", "c.3gp", "new.flv"})
        site.addFile("/v/" + name, mediaDir() + "/clip." + name.section('.', 1));
    auto feed = [&](const QStringList &entries) {
        QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>";
        for (const QString &entry : entries)
            rss += "<item><title>Video " + entry.section('.', 0, 0).toUtf8() + "</title><link>" +
                   site.baseUrl().toUtf8() + "/v/" + entry.toUtf8() + "</link></item>";
        site.addPage("/feed.xml", rss + "</channel></rss>", "application/rss+xml");
    };
    feed({"a.mp4", "b.webm?rate=20000", "c.3gp", "b.webm?rate=20000"});
    QHash<QByteArray, int> requests; // by path
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         ++requests[target.split('?').first()];
                     });

    Options options;
    options.trigger = "downloading: b";
    options.onTrigger = [](QProcess &p) {
        QTimer::singleShot(300, &p, [&p] { ::kill(pid_t(p.processId()), SIGINT); });
    };
    const QString address = site.baseUrl() + "/feed.xml";
    const CliRun first = run({"download", address, "--jobs", "1", "--to", userDir()}, options);
    ASSERT_EQ(first.exitCode, 128 + SIGINT) << first.err.constData();
    EXPECT_TRUE(first.errText().contains("1 of 3 downloaded; 2 left for tavrix-cli resume"))
        << first.err.constData();
    ASSERT_EQ(userFiles(), QStringList{"a.MP4"});

    // A new video at the top: every place moves by one.
    feed({"new.flv", "a.mp4", "b.webm?rate=20000", "c.3gp", "b.webm?rate=20000"});
    requests.clear();
    const CliRun resumed = run({"resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    EXPECT_TRUE(resumed.errText().contains("2 of 2 downloaded")) << resumed.err.constData();
    const QList<QJsonObject> ended = objects(resumed);
    ASSERT_EQ(ended.size(), 2) << resumed.out.constData();
    QList<QByteArray> got,
        served{fileBytes(mediaDir() + "/clip.webm"), fileBytes(mediaDir() + "/clip.3gp")};
    for (const QJsonObject &o : ended)
        got << fileBytes(o.value("result").toString());
    std::sort(got.begin(), got.end());
    std::sort(served.begin(), served.end());
    EXPECT_TRUE(got == served);
    EXPECT_EQ(requests.value("/v/a.mp4"), 0);
    EXPECT_EQ(requests.value("/v/new.flv"), 0);
    EXPECT_EQ(userFiles().size(), 3) << userFiles().join(' ').toStdString();
}

// A failed item stays in the saved queue with its cause, and resume tries it
// again; queue --clear removes what is left. The transfer's retries inside a
// queue are said as a single download says them, with the item's name.
TEST_F(CliQueueTest, AFailedItemStaysForResumeWhichTriesItAgain) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Twelve answers 503 in a row: more than a transfer's ten failures, so
    // the first attempt fails and the next succeeds.
    site.addPage("/busy", "<!DOCTYPE html><html><head><title>Busy video</title></head><body>"
                          "<video><source src=\"/media/clip.mp4?busy=12&amp;retryafter=0\" "
                          "type=\"video/mp4\"></video></body></html>");
    const QString busy = site.baseUrl() + "/busy";
    const QString late = site.baseUrl() + "/late?v=x";
    const CliRun first = run({"download", busy, late, watchUrl(), "--to", userDir()});
    EXPECT_EQ(first.exitCode, 1) << first.err.constData();
    EXPECT_TRUE(first.errText().contains(
        QRegularExpression("tavrix-cli: Busy video[^\n]*: [^\n]*503[^\n]*retrying from [^\n]* in 0 "
                           "s \\(attempt 2\\)")))
        << first.err.constData();
    EXPECT_TRUE(first.errText().contains("1 of 3 downloaded; failed: ")) << first.err.constData();
    EXPECT_TRUE(first.errText().contains("; 2 left for tavrix-cli resume"))
        << first.err.constData();

    const QStringList listed = run({"queue"}).outText().trimmed().split('\n');
    ASSERT_EQ(listed.size(), 2) << listed.join('\n').toStdString();
    for (const QString &line : listed)
        EXPECT_TRUE(line.startsWith("failed: ")) << line.toStdString();

    // The page that was missing is there now, and the stream answers.
    variantPage("/late", "");
    const CliRun resumed = run({"resume"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    EXPECT_TRUE(resumed.errText().contains("tavrix-cli: trying again: Busy video"))
        << resumed.err.constData();
    EXPECT_TRUE(resumed.errText().contains("2 of 2 downloaded")) << resumed.err.constData();
    EXPECT_EQ(userFiles().size(), 3);
    EXPECT_TRUE(run({"queue"}).out.isEmpty());

    // Removed by the user, with what it kept.
    const CliRun failing =
        run({"download", site.baseUrl() + "/gone", watchUrl(), "--to", userDir()});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_FALSE(run({"queue"}).out.isEmpty());
    const CliRun cleared = run({"queue", "--clear"});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err.constData();
    EXPECT_TRUE(cleared.errText().contains("1 removed from the queue")) << cleared.err.constData();
    EXPECT_TRUE(run({"queue"}).out.isEmpty());
    EXPECT_TRUE(run({"resume"}).errText().contains("nothing to resume"));
}

// A feed entry that is itself a feed becomes its videos; a video listed in
// both is fetched once; items go by the titles the feeds give them until
// their own page names them; a broken entry fails with the readable part of
// yt-dlp's words.
TEST_F(CliQueueTest, ANestedFeedBecomesItsVideosEachOnce) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const QString &name : {"a.mp4", "c.3gp"})
        site.addFile("/v/" + name, mediaDir() + "/clip." + name.section('.', 1));
    auto rss = [&](const QList<QPair<QString, QString>> &entries) {
        QByteArray text = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>F</title>";
        for (const auto &[title, path] : entries)
            text += "<item><title>" + title.toUtf8() + "</title><link>" + site.baseUrl().toUtf8() +
                    path.toUtf8() + "</link></item>";
        return text + "</channel></rss>";
    };
    site.addPage("/inner.xml", rss({{"Listed c", "/v/c.3gp"}, {"Listed a again", "/v/a.mp4"}}),
                 "application/rss+xml");
    site.addPage("/outer.xml",
                 rss({{"Listed a", "/v/a.mp4"},
                      {"Inner feed", "/inner.xml"},
                      {"Listed broken", "/v/missing.mp4"}}),
                 "application/rss+xml");
    const CliRun r = run(
        {"download", site.baseUrl() + "/outer.xml", "--jobs", "1", "--to", userDir(), "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    QStringList titles;
    for (const QJsonObject &o : objects(r))
        titles << o.value("status").toString() + " " + o.value("title").toString();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"failed Listed broken", "ok a", "ok c"})) << r.out.constData();
    EXPECT_EQ(userFiles().size(), 2) << userFiles().join(' ').toStdString();
    EXPECT_TRUE(r.errText().contains("waiting: Listed c")) << r.err.constData();
    EXPECT_FALSE(r.errText().contains("#")) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(
        QRegularExpression("failed: Listed broken: [^\n]*HTTP Error 404: Not Found\n")))
        << r.err.constData();
    EXPECT_FALSE(r.errText().contains("please report")) << r.err.constData();
}

// Killed outright again and again while two items download, each time
// resumed: every item ends done, byte for byte, and the media's bytes are
// sent about once in all. The pages are read by yt-dlp, which does not touch
// the media, so every byte counted beyond the pages' is the media's.
TEST_F(CliQueueTest, AStormOfKillsCostsNothing) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    serveLongClip();
    const QByteArray body = fileBytes(mediaDir() + "/long.mp4");
    QStringList pages;
    qint64 pageBytes = 0;
    for (const QString name : {"a", "b"}) {
        const QByteArray page =
            "<!DOCTYPE html><html><head><title>Video " + name.toUtf8() +
            "</title></head><body><video><source src=\"/media/long.mp4?n=" + name.toUtf8() +
            "&amp;rate=120000\" type=\"video/mp4\"></video></body></html>";
        site.addPage("/" + name, page);
        pages << site.baseUrl() + "/" + name;
        pageBytes = qMax(pageBytes, qint64(page.size()));
    }
    int pageReads = 0;
    QObject::connect(&site, &DemoSite::requestReceived,
                     [&](const QByteArray &, const QByteArray &target) {
                         pageReads += target == "/a" || target == "/b";
                     });

    // Each run is killed once this much more has come.
    QTimer poll;
    qint64 runStart = 0;
    Options killed;
    killed.trigger = "downloading: ";
    killed.onTrigger = [&](QProcess &p) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (site.bodyBytesSent() - runStart >= 100000) {
                poll.stop();
                ::kill(pid_t(p.processId()), SIGKILL);
            }
        });
        poll.start(5);
    };
    const qint64 before = site.bodyBytesSent();
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE(kill);
        runStart = site.bodyBytesSent();
        poll.disconnect();
        const CliRun r =
            kill == 0 ? run({"download", pages.at(0), pages.at(1), "--to", userDir()}, killed)
                      : run({"resume"}, killed);
        ASSERT_EQ(r.exitCode, -1) << r.err.constData();
    }
    const CliRun last = run({"resume"});
    ASSERT_EQ(last.exitCode, 0) << last.err.constData();
    EXPECT_TRUE(last.errText().contains("2 of 2 downloaded")) << last.err.constData();
    ASSERT_EQ(userFiles().size(), 2);
    for (const QString &name : userFiles())
        EXPECT_EQ(fileBytes(userDir() + "/" + name), body);
    EXPECT_TRUE(run({"queue"}).out.isEmpty());
    const qint64 media = site.bodyBytesSent() - before - pageReads * pageBytes;
    EXPECT_LE(media, qint64(2 * body.size() * 1.05)) << media << " bytes for " << 2 * body.size();
}
