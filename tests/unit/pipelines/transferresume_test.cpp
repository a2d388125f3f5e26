/*
 * Checks what a transfer leaves on disk when it stops, and what the next transfer to the same
 * target makes of it. The PartRecord tests save, load and judge records on their own, with no
 * server. All but one of the TransferTest cases go in two steps: a first run is stopped, or its
 * files are laid out by hand, and then a second run must produce the exact body. A continued
 * transfer is told from a fresh one by the log lines collected from retrying, the files in the
 * folder and the demo site's count of body bytes sent.
 */
#include "fifoguard.h"
#include "pipelines/partrecord.h"
#include "pipelines/retrypolicy.h"
#include "transferfixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Used both for the run that is stopped and for the one that follows it, so the two differ in
// nothing but what they find on disk.
TransferOptions keeping(int connections) {
    TransferOptions o = quick(connections);
    o.leavePartial = true;
    return o;
}

// The ASSERT leaves only this function: after a failed open the caller goes on, though its test
// counts as failed. Truncate drops whatever an earlier case left at the path.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

TEST(PartRecord, ReadsBackWhatItWroteAndNamesWhatItCannotRead) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/r.record";
    PartRecord written;
    written.url = "http://127.0.0.1/x?é";
    // Above 4294967295, so a length or range squeezed through 32 bits would not read back equal.
    written.length = 5000000000;
    written.declared = true;
    written.validator = "\"v1\"";
    written.etag = "\"v1\"";
    written.lastModified = "Wed, 16 Dec 2026 10:00:00 GMT";
    // A range is a start and the offset just past its end: {0, 1000} is bytes 0 to 999, 1000 in
    // all.
    written.filled = {{0, 1000}, {4000000000, 4000005000}};
    QString error;
    ASSERT_TRUE(SavePartRecord(path, written, &error)) << error.toStdString();
    QString problem;
    const std::optional<PartRecord> read = LoadPartRecord(path, &problem);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, written.url);
    EXPECT_EQ(read->length, written.length);
    EXPECT_EQ(read->validator, written.validator);
    EXPECT_EQ(read->lastModified, written.lastModified);
    EXPECT_EQ(read->filled, written.filled);
    EXPECT_FALSE(read->complete);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.record"}); // no temporary

    EXPECT_FALSE(LoadPartRecord(dir.path() + "/none", &problem));
    EXPECT_TRUE(problem.isEmpty()); // none at all is no problem

    const struct {
        const char *name;
        QByteArray text;
    } damaged[] = {
        {"empty", ""},
        {"not JSON", "{\"format\": 1, \"length\": 10"},
        {"another format", R"({"format":2,"length":10,"filled":[]})"},
        {"no ranges", R"({"format":1,"length":10})"},
        {"a range of one number", R"({"format":1,"length":10,"filled":[[0]]})"},
        {"a negative start", R"({"format":1,"length":10,"filled":[[-5,3]]})"},
        {"a fraction", R"({"format":1,"length":10.5,"filled":[]})"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.text);
        EXPECT_FALSE(LoadPartRecord(path, &problem));
        EXPECT_TRUE(problem.contains("damaged")) << problem.toStdString();
    }
    QFile::remove(path);
    // The link is made while its target does not exist yet. The save that follows puts a good
    // record there, so the refusal can only be due to the link, not to a missing or damaged file.
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", path));
    SavePartRecord(dir.path() + "/elsewhere", written, &error);
    EXPECT_FALSE(LoadPartRecord(path, &problem)); // a link is never followed
    EXPECT_EQ(problem, path + " is not a record of ours (it is a symbolic link)");

    // Nor is a FIFO waited on, or a file larger than any record read.
    QFile::remove(path);
    {
        const FifoGuard fifo(path, 10000);
        ASSERT_TRUE(fifo.made());
        EXPECT_FALSE(LoadPartRecord(path, &problem));
        EXPECT_FALSE(fifo.hung());
        EXPECT_EQ(problem, path + " is not a record of ours (it is a FIFO)");
    }
    QFile::remove(path);
    // 262145 bytes, one more than the limit. Blanks are no valid record either, so the exact
    // message below shows that the size is what was objected to.
    writeFile(path, QByteArray(256 * 1024 + 1, ' '));
    EXPECT_FALSE(LoadPartRecord(path, &problem));
    EXPECT_EQ(problem, path + " is not a record of ours (it is larger than 256 KiB)");
}

TEST(PartRecord, FitsOnlyAPartFileItCanDescribe) {
    const auto record = [](qint64 length, QList<PartRecord::Range> filled, bool complete = false) {
        PartRecord r;
        r.length = length;
        r.filled = filled;
        r.complete = complete;
        return r;
    };
    // With a known length the file must have exactly that size, and the ranges must be non-empty,
    // ascending, apart and within it. With length -1 there may be one range from 0, and the file
    // may be longer than it: 70 bytes filled fit a file of 80 but not one of 60.
    const struct {
        const char *name;
        PartRecord record;
        qint64 fileSize;
        bool fits;
    } cases[] = {
        {"gaps within the length", record(100, {{0, 10}, {50, 60}}), 100, true},
        {"a file of another size", record(100, {{0, 10}}), 99, false},
        {"ranges out of order", record(100, {{50, 60}, {0, 10}}), 100, false},
        {"ranges that overlap", record(100, {{0, 50}, {40, 60}}), 100, false},
        {"a range past the end", record(100, {{90, 110}}), 100, false},
        {"an empty range", record(100, {{10, 10}}), 100, false},
        {"complete with a gap", record(100, {{0, 50}}, true), 100, false},
        {"unknown length, from 0", record(-1, {{0, 70}}), 80, true},
        {"unknown length, longer than the file", record(-1, {{0, 70}}), 60, false},
        {"unknown length, two ranges", record(-1, {{0, 10}, {20, 30}}), 80, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.record.fits(c.fileSize), c.fits) << c.name;
}

// A transfer stopped midway keeps its part file and record, with what its
// connections had received; the next one asks only for the rest. (What was
// still on its way when it stopped is lost: the kill test below bounds the
// total.)
TEST_F(TransferTest, AStoppedTransferContinuesInTheNextOne) {
    constexpr qint64 size = 8000000;
    const struct {
        const char *name;
        Stop how;
        int connections;
    } cases[] = {
        {"cancelled", Stop::Cancel, 1},
        {"destroyed", Stop::Destroy, 1},
        {"cancelled, four connections", Stop::Cancel, 4},
        {"destroyed, four connections", Stop::Destroy, 4},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The running number gives each case a URL of its own, while all of them share one target
        // path.
        const QString url = bytes(size, "rate=4000000&case=" + QString::number(number++));
        // The stop is queued once 4000000 of the 8000000 bytes are reported. The rate in the URL
        // keeps the body from being finished before the stop gets its turn.
        ASSERT_TRUE(runUntil(url, keeping(c.connections), size / 2, c.how));
        EXPECT_EQ(leftovers(), (QStringList{"tin.MP4.part", "tin.MP4.record"}));
        QString problem;
        const std::optional<PartRecord> kept = LoadPartRecord(RecordPath(target()), &problem);
        ASSERT_TRUE(kept) << problem.toStdString();
        // The stop came after progress had reported this much, so a record still at an older,
        // lower count would fail here.
        EXPECT_GE(kept->filledBytes(), size / 2);

        // The site's count runs on across all cases, so only the difference belongs to the second
        // run. With 4000000 bytes kept, the bound below is 8000000 - 4000000 + 800000 = 4800000.
        const qint64 sentBefore = site.bodyBytesSent();
        const JobResult r = run(url, keeping(c.connections));
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(size));
        EXPECT_TRUE(log.join('\n').contains("Continuing from " + AmountText(kept->filledBytes()) +
                                            " kept from an earlier attempt"))
            << log.join('\n').toStdString();
        // Only the rest: a tenth of the body covers the ranges a connection
        // added on the way had already had sent on its neighbour's behalf
        // (more of it on a loaded machine), far below a start from byte 0.
        EXPECT_LE(site.bodyBytesSent() - sentBefore, size - kept->filledBytes() + size / 10);
        // Complete, and recorded so, until the job that owns it is done with it.
        EXPECT_EQ(leftovers(), (QStringList{"tin.MP4", "tin.MP4.record"}));
        EXPECT_TRUE(CompleteOnDisk(target()));
        // Cleared so that the message looked for below can only come from this third run, which
        // finds the finished body and its record in place.
        log.clear();
        EXPECT_EQ(run(url, keeping(c.connections)).status, JobResult::Status::Done);
        EXPECT_TRUE(log.join('\n').contains("complete after an earlier attempt"));
        // Both must go, or the next case would find a complete body at the same target instead of
        // starting from nothing.
        QFile::remove(target());
        QFile::remove(RecordPath(target()));
    }
}

// Another version on the server between attempts: the kept bytes go and
// the body comes whole, of the new version.
TEST_F(TransferTest, AFileChangedBetweenAttemptsStartsAfresh) {
    constexpr qint64 size = 2000000;
    // Run once with the site's validators and once with novalidators=1: the change has to be
    // noticed either way.
    for (const char *validators : {"", "&novalidators=1"}) {
        SCOPED_TRACE(validators);
        log.clear();
        // The first request sees version 1, every later one version 2.
        const QString url = bytes(size, QString("changes=1&rate=4000000") + validators);
        ASSERT_TRUE(runUntil(url, keeping(1), size / 2, Stop::Cancel));
        const JobResult r = run(url, keeping(1));
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        // Byte i is (i + 2) % 251 here and (i + 1) % 251 in version 1. The two differ at every
        // offset, so even one byte kept from the first run would fail the comparison.
        EXPECT_TRUE(result() == pattern(size, 2));
        EXPECT_TRUE(log.join('\n').contains("The file changed on the server"))
            << log.join('\n').toStdString();
        QFile::remove(target());
        QFile::remove(RecordPath(target()));
    }
}

// A record that cannot be read, or that does not fit the part file beside
// it, is set aside: the body comes afresh, whole, and the log says why.
TEST_F(TransferTest, ARecordThatDoesNotFitStartsAfresh) {
    constexpr qint64 size = 300000;
    // Claims the first 100000 of 300000 bytes. It is sound in itself, so in the cases that use it
    // the fault lies with the part file.
    const QByteArray fitting =
        R"({"format":1,"length":300000,"declared":true,"validator":"","filled":[[0,100000]]})";
    // The third record has no "declared" and is still expected to be refused for its range, not as
    // damaged: 400000 lies past the length of 300000.
    const struct {
        const char *name;
        QByteArray record;
        qint64 partSize; // -1: no part file
        const char *said;
    } cases[] = {
        {"damaged", "{\"format\":1,", size, "is damaged"},
        {"a part of another length", fitting, size - 1, "does not fit"},
        {"ranges past the end",
         R"({"format":1,"length":300000,"validator":"","filled":[[0,400000]]})", size,
         "does not fit"},
        {"no part file", fitting, -1, "cannot open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        writeFile(RecordPath(target()), c.record);
        // The filler is 'x' throughout, unlike the pattern, so a stretch of it taken over as
        // received would show in the result. With -1 nothing is written; the last case relies on
        // the earlier runs having left no part file behind.
        if (c.partSize >= 0)
            writeFile(target() + ".part", QByteArray(c.partSize, 'x'));
        const JobResult r = run(bytes(size), keeping(1));
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(size));
        const QString said = log.join('\n');
        EXPECT_TRUE(said.contains(c.said) && said.contains("starts afresh")) << said.toStdString();
        QFile::remove(target());
        QFile::remove(RecordPath(target()));
    }
}

// Whenever the record changes during a transfer, the bytes it lists are
// the body's, in the part file.
TEST_F(TransferTest, TheRecordListsOnlyBytesThatAreWritten) {
    constexpr qint64 size = 3000000;
    const QByteArray body = pattern(size);
    TransferOptions options = keeping(4);
    // A record every 65536 bytes allows some 45 of them over the 3000000 bytes, so that several
    // states can be caught on the way.
    options.recordEveryBytes = 64 * 1024;
    TransferJob job(bytes(size, "rate=2000000"), target(), options);
    int checked = 0;
    QByteArray lastSeen;
    QObject::connect(&job, &TransferJob::progress, [&] {
        QFile recordFile(RecordPath(target()));
        // Until the first record is saved there is nothing to compare.
        if (!recordFile.open(QIODevice::ReadOnly))
            return;
        const QByteArray now = recordFile.readAll();
        // The whole part file is read for each check, so this is done only when the record has
        // changed since the last signal.
        if (now == lastSeen)
            return;
        lastSeen = now;
        QString problem;
        const std::optional<PartRecord> record = LoadPartRecord(RecordPath(target()), &problem);
        ASSERT_TRUE(record) << problem.toStdString();
        // Opened by its path, apart from the job's own handle, so the check sees what has reached
        // the file and not what is still held in memory.
        QFile part(target() + ".part");
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        const QByteArray onDisk = part.readAll();
        for (const PartRecord::Range &r : record->filled)
            EXPECT_TRUE(onDisk.mid(r.first, r.second - r.first) ==
                        body.mid(r.first, r.second - r.first))
                << r.first << "-" << r.second;
        ++checked;
    });
    QSignalSpy ended(&job, &TransferJob::finished);
    job.start();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(ended.first().first().value<JobResult>().status, JobResult::Status::Done);
    // Without this the test would also pass if no record had ever been seen. A check cut short by
    // an ASSERT above does not count, as that leaves the lambda before the increment.
    EXPECT_GE(checked, 3);
}

// A transfer killed with SIGKILL (no chance to write anything at the end)
// continues from its last record in the next process.
TEST_F(TransferTest, AKilledTransferContinuesInTheNextProcess) {
    constexpr qint64 size = 16000000;
    // A separate program, since SIGKILL would otherwise end the test itself. The demo site lives
    // in this process, so it outlasts the kill and its count covers both runs.
    const QString program = TAVRIX_BINARY_DIR "/tests/transfer-run";
    const QString url = bytes(size, "rate=1000000");
    const QStringList arguments{url, target(),         "--keep", "--connections",
                                "4", "--record-bytes", "262144"};
    const qint64 sentBefore = site.bodyBytesSent();

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bool killed = false;
    QObject::connect(&first, &QProcess::readyReadStandardOutput, [&] {
        // Output arrives in arbitrary chunks; canReadLine holds back a line until it is whole, so
        // a number cut in two is never parsed.
        while (first.canReadLine()) {
            const QList<QByteArray> words = first.readLine().trimmed().split(' ');
            if (!killed && words.size() == 3 && words[0] == "progress" &&
                words[1].toLongLong() >= size / 2) {
                ::kill(pid_t(first.processId()), SIGKILL);
                // Lines already in the pipe may still be read after the kill. The flag keeps them
                // from sending a second signal to a process id that may be gone.
                killed = true;
            }
        }
    });
    first.start(program, arguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, 60000));
    // Fails if the transfer ended by itself before half the body, in which case the second run
    // would prove nothing.
    ASSERT_TRUE(killed);
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(RecordPath(target())));

    QProcess second;
    second.start(program, arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    const QString said = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("kept from an earlier attempt")) << said.toStdString();
    EXPECT_TRUE(result() == pattern(size));
    // Both runs together may send 16800000 bytes, 800000 more than the body, for what came after
    // the last record. Starting over after the kill at 8000000 would take about 24000000.
    EXPECT_LE(site.bodyBytesSent() - sentBefore, size * 105 / 100);
}
