#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "transferfixture.h"

#include <QElapsedTimer>

#include <memory>

namespace {

// Two downloads side by side under one limit, as two queued downloads of
// four connections each run: their bytes on disk summed as they come.
struct TwoDownloads {
    std::unique_ptr<TransferJob> a, b;
    qint64 gotA = 0, gotB = 0;
    QStringList log;
    qint64 total() const { return gotA + gotB; }
};

qint64 BytesOver(const TwoDownloads &d, int ms) {
    const qint64 from = d.total();
    QTest::qWait(ms);
    return d.total() - from;
}

} // namespace

// Over a 5 s window the two downloads together keep within 10 % of the
// limit; a new limit holds within a second. Our own pause is no slow server:
// no stall is reported, no connection beyond the configured four is tried,
// and no request goes out again.
TEST_F(TransferTest, OneLimitHoldsOverTwoDownloadsAndChangesWithinASecond) {
    constexpr qint64 kFirst = 256 * 1024, kSecond = 96 * 1024;
    auto limiter = std::make_shared<RateLimiter>();
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    TransferOptions options = quick(4);
    options.stallTimeoutMs = 400; // far shorter than a held connection's wait for its turn
    options.rampWindowMs =
        400; // the ramp would add connections if it took our pace for the server's

    TwoDownloads d;
    limiter->setBytesPerSecond(kFirst);
    const qint64 size = 3 * 1024 * 1024; // lasts past the test at these rates
    d.a = std::make_unique<TransferJob>(bytes(size), dir.path() + "/a.mp4", options);
    d.b = std::make_unique<TransferJob>(bytes(size), dir.path() + "/b.mp4", options);
    for (auto [job, got] : {std::pair{d.a.get(), &d.gotA}, std::pair{d.b.get(), &d.gotB}}) {
        QObject::connect(job, &TransferJob::progress, [got](qint64 r) { *got = r; });
        QObject::connect(job, &TransferJob::retrying, [&d](const QString &l) { d.log << l; });
    }
    QSignalSpy endedA(d.a.get(), &TransferJob::finished);
    QSignalSpy endedB(d.b.get(), &TransferJob::finished);
    d.a->start();
    d.b->start();

    QTest::qWait(500); // both under way, four connections each
    const qint64 first = BytesOver(d, 5000);
    limiter->setBytesPerSecond(kSecond);
    QTest::qWait(1000);
    const qint64 second = BytesOver(d, 5000);

    EXPECT_NEAR(double(first), 5.0 * kFirst, 0.1 * 5.0 * kFirst);
    EXPECT_NEAR(double(second), 5.0 * kSecond, 0.1 * 5.0 * kSecond);
    EXPECT_GT(d.gotA, 0);
    EXPECT_GT(d.gotB, 0);
    EXPECT_TRUE(endedA.isEmpty() && endedB.isEmpty());
    EXPECT_TRUE(d.log.isEmpty()) << d.log.join('\n').toStdString();
    EXPECT_EQ(requests, 8); // one per connection: none retried, none added
    d.a.reset();
    d.b.reset();
}

// An answer the limit holds back after its server has sent all of it is
// read to its end, not taken for a lost connection.
TEST_F(TransferTest, AnAnswerHeldBackPastItsEndIsReadWhole) {
    auto limiter = std::make_shared<RateLimiter>();
    limiter->setBytesPerSecond(128 * 1024);
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    const JobResult r = run(bytes(100000), quick());
    EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
    EXPECT_TRUE(result() == pattern(100000));
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(requests, 1);
}

// yt-dlp paces itself with a share of the limit, taken from what our own
// transfers read while it runs and given back when it ends.
TEST(RateLimiterTest, ASelfPacingProgramTakesAnEqualShare) {
    RateLimiter limiter;
    EXPECT_EQ(limiter.takeShare().bytesPerSecond(), 0); // no limit: none to share
    limiter.setBytesPerSecond(1024 * 1024);
    limiter.setShares(2);
    NetworkContext network;
    {
        RateLimiter::Share share = limiter.takeShare();
        EXPECT_EQ(share.bytesPerSecond(), 512 * 1024);
        EXPECT_EQ(network.ytdlpArguments(share), QStringList({"--limit-rate", "524288"}));
        RateLimiter::Share moved = std::move(share);
        EXPECT_EQ(share.bytesPerSecond(), 0);
        EXPECT_EQ(moved.bytesPerSecond(), 512 * 1024);
    }
    EXPECT_TRUE(network.ytdlpArguments({}).isEmpty());
}
