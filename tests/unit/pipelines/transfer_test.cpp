#include "pipelines/responsecheck.h"
#include "transferfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(TransferTest, RedirectsUpToFifteenAreFollowed) {
    EXPECT_EQ(run(bytes(1000, "redirects=15"), quick()).status, JobResult::Status::Done);
    EXPECT_EQ(result(), pattern(1000));
    QFile::remove(target());
    EXPECT_EQ(run(bytes(1000, "redirects=16"), quick()).status, JobResult::Status::Failed);
    EXPECT_TRUE(leftovers().isEmpty());
}

// Behind a redirect Qt may hand over the redirect's Content-Length joined
// with the final one; a complete body must not then count as truncated.
TEST(AnnouncedLength, TakesTheFinalResponsesValue) {
    const struct {
        const char *header;
        qint64 length;
    } cases[] = {{"", -1},    {"524288", 524288}, {" 512 ", 512}, {"0", 0}, {"43, 524288", 524288},
                 {"abc", -1}, {"-5", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(AnnouncedLength(c.header), c.length) << c.header;
}

TEST_F(TransferTest, PassingFaultsEndWithTheExactBody) {
    const struct {
        const char *name;
        qint64 size;
        QString faults;
        int connections;
        int version; // of the body that must arrive
        const char *logged;
        int leastRequests = 1; // more than one: the body came over several connections
    } cases[] = {
        {"reset every 100 kB", 600000, "resetevery=100000", 1, 0, "Connection lost at 16%"},
        {"chunked, reset every 100 kB", 300000, "chunked=1&resetevery=100000", 1, 0,
         "retrying from 100.0 kB"},
        {"stall after 100 kB", 300000, "stallafter=100000", 1, 0,
         "the server sent nothing for 0.3 s"},
        {"503 with Retry-After", 1000, "busy=1&retryafter=1", 1, 0, "in 1 s (attempt 2)"},
        {"500 three times", 1000, "busy=3", 1, 0, "HTTP 503"},
        // Another version is no network fault: asked for at once, without a back-off.
        {"changed between requests", 600000, "changes=2&resetevery=200000", 1, 3,
         "The file changed on the server at 33%: the body starts again from byte 0 (attempt 3)"},
        {"parallel, reset every 300 kB", 2000000, "resetevery=300000", 4, 0, "", 8},
        {"parallel, throttled per connection", 1500000, "rate=3000000", 4, 0, "", 4},
        // Bursts of 1.2 MB every 400 ms: one connection's first burst is no
        // reason to drop the others.
        {"parallel, bursty throttle", 6000000, "rate=3000000&burst=400", 4, 0, "", 4},
        {"parallel, Range ignored", 1000000, "norange=1", 4, 0, ""},
        {"parallel, extra connections refused", 1000000, "maxconn=1", 4, 0, ""},
        // Compressed although identity was asked: decoded, on one connection.
        {"gzip", 1000, "gzip=1", 1, 0, "decoded as it comes"},
        {"gzip, large and throttled", 2000000, "gzip=1&chunked=1&rate=20000", 4, 0,
         "decoded as it comes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        requests = 0;
        const JobResult r = run(bytes(c.size, c.faults), quick(c.connections));
        EXPECT_GE(requests, c.leastRequests);
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(c.size, c.version));
        EXPECT_EQ(leftovers(), QStringList{"tin.MP4"});
        EXPECT_TRUE(log.join('\n').contains(c.logged)) << log.join('\n').toStdString();
        QFile::remove(target());
    }
}

TEST_F(TransferTest, HopelessFaultsFailWithTheirCauseAndLeaveNothing) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QString("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();

    const struct {
        const char *name;
        QString url;
        const char *cause;
        int requests; // -1: not counted
    } cases[] = {
        {"404 at once", bytes(1000, "status=404"), "HTTP 404 Not Found", 1},
        {"403 at once", bytes(1000, "status=403"), "HTTP 403", 1},
        {"not http", "ftp://127.0.0.1/x", "only http and https", 0},
        {"refused", refused, "Connection refused (4 failures in a row)", 0},
        {"503 for ever", bytes(1000, "status=503"), "HTTP 503 Service Unavailable (4 failures", 4},
        // Qt may send a request again itself when a connection closes early.
        {"reset at the same place each time", bytes(600000, "reset=1"),
         "Connection lost (4 failures in a row)", -1},
        {"silent at the same place each time", bytes(600000, "stall=1"),
         "the server sent nothing for 0.3 s (4 failures in a row)", -1},
        {"a new version at every request", bytes(600000, "changes=1000&resetevery=200000"),
         "the file changed on the server while it was downloaded", -1},
        {"empty 200", bytes(1000, "empty=1"), "the server sent an empty body", 1},
        {"empty 416 to bytes=0-", bytes(0), "the server sent an empty body", 1},
        // Every answer, from byte 0, is cut at the same coded byte.
        {"gzip cut at the same place each time", bytes(600000, "gzip=1&resetevery=300"),
         "Connection lost (4 failures in a row)", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        requests = 0;
        const JobResult r = run(c.url, quick());
        EXPECT_EQ(r.status, JobResult::Status::Failed);
        EXPECT_TRUE(r.cause.contains(c.cause)) << r.cause.toStdString();
        if (c.requests >= 0) {
            EXPECT_EQ(requests, c.requests);
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
    }

    TransferOptions patient = quick();
    patient.failuresInARow = 100;
    patient.noProgressLimitMs = 400;
    const JobResult r = run(bytes(1000, "status=503"), patient);
    EXPECT_TRUE(r.cause.contains("(no progress for 0.")) << r.cause.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(TransferTest, CancelEndsAtOnceAlsoDuringABackoffWait) {
    TransferOptions slowRetry = quick();
    slowRetry.firstBackoffMs = 20000;
    slowRetry.maxBackoffMs = 20000;
    const struct {
        const char *name;
        QString url;
        TransferOptions options;
    } cases[] = {
        {"receiving", bytes(2000000, "rate=100000"), quick()},
        {"receiving on four connections", bytes(2000000, "rate=100000"), quick(4)},
        {"silence", bytes(600000, "stall=1"), slowRetry},
        {"waiting to retry", bytes(1000, "status=503"), slowRetry},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const JobResult r = run(c.url, c.options, 300);
        EXPECT_EQ(r.status, JobResult::Status::Cancelled);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
    }
}

// A link planted at the partial file's name is replaced, never followed.
TEST_F(TransferTest, APlantedLinkIsNotFollowed) {
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    ASSERT_TRUE(QFile::link(victim, target() + ".part"));
    EXPECT_EQ(run(bytes(5000), quick()).status, JobResult::Status::Done);
    EXPECT_EQ(result(), pattern(5000));
    EXPECT_FALSE(QFileInfo(target()).isSymLink());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
}

// A write that fails says why, in the system's words.
TEST_F(TransferTest, AWriteErrorNamesItsCause) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const JobResult known = run(bytes(300000), quick());
    const JobResult unknown = run(bytes(300000, "chunked=1&norange=1"), quick());
    setrlimit(RLIMIT_FSIZE, &before);
    for (const JobResult &r : {known, unknown}) {
        EXPECT_EQ(r.status, JobResult::Status::Failed);
        EXPECT_TRUE(r.cause.contains("File too large")) << r.cause.toStdString();
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

// Servers whose answers past byte 0 are broken, whose body changes under the
// transfer, or that answer in pieces: the exact body of one version, with a
// bounded number of requests and bytes, or a named failure and nothing left.
TEST_F(TransferTest, MisbehavingServersGiveOneVersionWithinABudget) {
    constexpr qint64 size = 2000000;
    const struct {
        const char *name;
        QString faults;
        int connections;
        bool done;        // else the transfer fails
        const char *said; // in the log, or in the error of a failure
        int mostRequests;
    } cases[] = {
        // Throttled, so that the extra connections answer before the first is through.
        {"range shifted past byte 0", "shift=100&rate=4000000", 4, true,
         "another range than asked for", 8},
        {"Range ignored past byte 0, with ETag", "rangefrom0=1&rate=4000000", 4, true,
         "ignored the range", 8},
        {"Range ignored past byte 0, no validator", "rangefrom0=1&novalidators=1", 4, true, "", 1},
        {"503 for every connection but the first", "onlyfirst=1&rate=4000000", 4, true, "HTTP 503",
         8},
        {"a strong ETag that changes at every request", "changes=1000&rate=4000000", 4, true,
         "another version", 8},
        {"weak ETags that differ, parallel", "changes=2&weak=1&resetevery=700000", 4, true,
         "The file changed on the server", 12},
        {"weak ETags that differ", "changes=2&weak=1&resetevery=700000", 1, true,
         "The file changed on the server", 10},
        {"no validator, body changes", "changes=2&novalidators=1&resetevery=700000", 1, true,
         "The file changed on the server", 12},
        {"answers capped at 300 kB", "cap=300000", 1, true, "", 8},
        {"answers capped at 300 kB, parallel", "cap=300000", 4, true, "", 14},
        {"unknown total", "unknowntotal=1", 4, true, "", 2},
        {"unknown total, no validator, capped", "unknowntotal=1&novalidators=1&cap=700000", 4, true,
         "", 5},
        // Each answer from byte 0 ends where the bytes on disk do.
        {"Range ignored past byte 0, no validator, resets",
         "rangefrom0=1&novalidators=1&resetevery=900000", 1, false, "Connection lost (", 8},
        {"shifted resumes and resets at the same place", "shift=100&resetevery=700000", 4, false,
         "Connection lost (", 12},
        {"no validator, a new body at every request",
         "changes=1000&novalidators=1&resetevery=700000", 1, false,
         "the file changed on the server while it was downloaded", 6},
        {"weak ETag, a new body at every request", "changes=1000&weak=1&resetevery=700000", 4,
         false, "the file changed on the server while it was downloaded", 6},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const qint64 sentBefore = site.bodyBytesSent();
        // Its own address, so that the site counts its requests afresh.
        const QString url = bytes(size, c.faults + "&case=" + QString::number(number++));
        const JobResult r = run(url, quick(c.connections));
        const QString said = log.join('\n') + '\n' + r.cause;
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_LE(
            requestsFor.value(QUrl(url).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)),
            c.mostRequests);
        // Answers cut off still fill the socket buffers: 2 MB of slack for them.
        EXPECT_LE(site.bodyBytesSent() - sentBefore, 3 * size + 2000000);
        if (!c.done) {
            EXPECT_EQ(r.status, JobResult::Status::Failed);
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
            continue;
        }
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        const QByteArray body = result();
        EXPECT_TRUE(!body.isEmpty() && body == pattern(size, quint8(body[0]))); // one version
        EXPECT_EQ(leftovers(), QStringList{"tin.MP4"});
        if (QString(c.said).isEmpty()) {
            EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
        }
        QFile::remove(target());
    }
}

// A site that refuses ranges larger than its chunk size (yt-dlp's
// http_chunk_size) gets every request of every connection within it.
TEST_F(TransferTest, RequestsStayWithinTheChunkSize) {
    constexpr qint64 size = 3000000;
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        TransferOptions options = quick(connections);
        const QString faults = "maxrange=400000&case=" + QString::number(connections);
        EXPECT_EQ(run(bytes(size, faults), options).status, JobResult::Status::Failed);
        options.requestBytes = 400000;
        const JobResult r = run(bytes(size, faults), options);
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        const QByteArray body = result();
        EXPECT_TRUE(body == pattern(size, quint8(body[0])));
        QFile::remove(target());
    }
}

// A stream sent on to another origin (a CDN) is followed; the hop keeps the
// stream's headers but not its credentials, and no host sees the page's
// credentials in the Referer.
TEST_F(TransferTest, ARedirectToAnotherOriginDropsCredentials) {
    DemoSite cdn;
    ASSERT_TRUE(cdn.listen());
    QByteArray atOrigin;
    QByteArray atCdn;
    QObject::connect(&site, &DemoSite::requestHeaders,
                     [&](const QByteArray &, const QByteArray &h) { atOrigin += h; });
    QObject::connect(&cdn, &DemoSite::requestHeaders,
                     [&](const QByteArray &, const QByteArray &h) { atCdn += h; });
    TransferOptions options = quick(4);
    const QUrl origin(site.baseUrl());
    options.headersFor = [origin](const QUrl &to) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (to.port() == origin.port())
            headers = {{"Cookie", "session=1"},
                       {"Authorization", "Bearer t"},
                       {"Referer", "http://viewer:Pa55w0rd@example.org/watch"}};
        return headers;
    };
    const JobResult r = run(bytes(2000000, "redirectport=" + QString::number(cdn.port())), options);
    EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_TRUE(result() == pattern(2000000));
    EXPECT_TRUE(atOrigin.contains("Cookie: session=1"));
    EXPECT_TRUE(atOrigin.contains("Referer: http://example.org/watch")) << atOrigin.toStdString();
    EXPECT_TRUE(atCdn.contains("Referer: http://example.org/watch")) << atCdn.toStdString();
    EXPECT_FALSE(atOrigin.contains("Pa55w0rd") || atCdn.contains("Pa55w0rd"));
    EXPECT_FALSE(atCdn.contains("Cookie")) << atCdn.toStdString();
    EXPECT_FALSE(atCdn.contains("Authorization")) << atCdn.toStdString();
}

// A process stopped for longer than the silence limit (SIGSTOP, a laptop's
// sleep) did not hear the server's silence: the transfer goes on without a
// retry.
TEST_F(TransferTest, TimeTheProcessDidNotRunIsNotSilence) {
    const pid_t parent = ::getpid();
    pid_t waker = -1;
    QTimer::singleShot(150, [parent, &waker] {
        waker = ::fork();
        if (waker == 0) {
            ::kill(parent, SIGSTOP);
            ::usleep(1000 * 1000);
            ::kill(parent, SIGCONT);
            ::_exit(0);
        }
    });
    const JobResult r = run(bytes(600000, "rate=1000000"), quick());
    ASSERT_GT(waker, 0);
    ::waitpid(waker, nullptr, 0);
    EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_TRUE(result() == pattern(600000));
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// A body that starts again after another version showed, and then gets new
// bytes before each reset, waits the first back-off each time: the back-off
// grows only while nothing new arrives.
TEST_F(TransferTest, TheBackoffGrowsOnlyWhileNothingNewArrives) {
    TransferOptions options = quick();
    options.firstBackoffMs = 200;
    options.maxBackoffMs = 30000;
    options.failuresInARow = 10;
    const JobResult r = run(bytes(600000, "changes=1&resetevery=200000"), options);
    ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_TRUE(result() == pattern(600000, 2));
    const QRegularExpression wait(" in ([0-9.]+) s \\(attempt");
    int waits = 0;
    for (const QString &line : std::as_const(log))
        if (const QRegularExpressionMatch m = wait.match(line); m.hasMatch()) {
            EXPECT_LE(m.captured(1).toDouble(), 0.2) << line.toStdString();
            ++waits;
        }
    EXPECT_GE(waits, 3) << log.join('\n').toStdString();
}

// A server that limits each connection: one more connection is tried after
// each window and kept while the total rises, up to twice the configured
// number; one it refuses goes again, and the configured ones go on.
TEST_F(TransferTest, MoreConnectionsThanConfiguredWhileTheyPay) {
    const struct {
        const char *name;
        QString faults;
        const char *said;
    } cases[] = {
        {"throttled per connection", "rate=1000000", "3 connections are faster than 2"},
        {"a third connection refused", "rate=1000000&maxconn=2",
         "on connection 3, beyond the 2 configured: going on with 2"},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TransferOptions options = quick(2);
        options.rampWindowMs = 300;
        const QString url = bytes(4000000, c.faults + "&case=" + QString::number(number++));
        const JobResult r = run(url, options);
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(4000000));
        const QString said = log.join('\n');
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_FALSE(said.contains("one connection")) << said.toStdString();
        QFile::remove(target());
    }
}
