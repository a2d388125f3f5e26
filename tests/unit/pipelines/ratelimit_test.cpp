#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "transferfixture.h"

// A process-wide budget holds the transfer back without changing what
// arrives: every byte read waits for the budget, on every connection.
TEST_F(TransferTest, ABudgetAcrossTransfersKeepsTheirBodiesExact) {
    auto limiter = std::make_shared<RateLimiter>();
    limiter->setBytesPerSecond(2 * 1024 * 1024);
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        const JobResult r = run(bytes(1500000), quick(connections));
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.error.toStdString();
        EXPECT_TRUE(result() == pattern(1500000));
        QFile::remove(target());
    }
    // Every byte of both bodies was drawn from the budget.
    EXPECT_GE(limiter->spent(), 2 * 1500000);
}
