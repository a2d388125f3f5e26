#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "transferfixture.h"

#include <QTcpServer>

// A process-wide budget holds the transfer back without changing what
// arrives: every byte read is drawn from the budget, on every connection.
TEST_F(TransferTest, ABudgetAcrossTransfersKeepsTheirBodiesExact) {
    auto limiter = std::make_shared<RateLimiter>();
    limiter->setBytesPerSecond(2 * 1024 * 1024);
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        const JobResult r = run(bytes(1500000), quick(connections));
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(1500000));
        QFile::remove(target());
    }
    EXPECT_GE(limiter->spent(), 2 * 1500000);
}

// The context's silence bound reaches a transfer whose own stall clock would
// wait far longer: a server that never answers is a fault at once.
TEST_F(TransferTest, TheContextsSilenceBoundEndsAMuteAnswer) {
    QTcpServer mute; // accepts, reads nothing, answers nothing
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    NetworkSettings settings;
    settings.silenceMs = 200;
    NetworkContext network(settings);
    TransferOptions options = quick();
    options.stallTimeoutMs = 120000;
    options.failuresInARow = 1;

    const JobResult r =
        run(QStringLiteral("http://127.0.0.1:%1/x").arg(mute.serverPort()), options);

    EXPECT_EQ(r.status, JobResult::Status::Failed);
    EXPECT_TRUE(r.cause.contains("Timed out")) << r.cause.toStdString();
}
