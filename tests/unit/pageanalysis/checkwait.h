#pragma once

#include "core/canceltoken.h"
#include "pageanalysis/pagecheck.h"
#include "pageanalysis/pagefetch.h"
#include "pageanalysis/streamprobe.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

// The page analysis's steps run in the event loop; these wait for one end as
// a front end does, the loopback servers of the test answering meanwhile.

// Starts a check and waits for its one finished().
inline CheckResult RunCheck(PageCheck &y, const QString &address) {
    std::optional<CheckResult> end;
    const auto c = QObject::connect(&y, &PageCheck::finished, [&](const CheckResult &r) {
        EXPECT_FALSE(end) << "a second finished()";
        end = r;
    });
    EXPECT_TRUE(y.start(address));
    EXPECT_FALSE(end) << "finished() from inside start()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 180000));
    QObject::disconnect(c);
    return end.value_or(CheckResult{});
}

inline PageFetchResult Fetch(const QByteArray &address, const FetchLimits &limits = {},
                             const CancelToken *cancel = nullptr) {
    PageFetch fetch(QUrl::fromEncoded(address), limits, cancel);
    std::optional<PageFetchResult> end;
    QObject::connect(&fetch, &PageFetch::finished, [&](const PageFetchResult &r) { end = r; });
    fetch.start();
    EXPECT_FALSE(end) << "finished() from inside start()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 60000));
    return end.value_or(PageFetchResult{});
}

inline QList<bool> Probe(const QByteArrayList &addresses, int parallel = 16,
                         int timeoutMs = 15000) {
    StreamProbe probe(parallel, timeoutMs);
    std::optional<QList<bool>> end;
    QObject::connect(&probe, &StreamProbe::finished, [&](const QList<bool> &r) { end = r; });
    probe.start(addresses);
    EXPECT_FALSE(end) << "finished() from inside start()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 60000));
    return end.value_or(QList<bool>{});
}
