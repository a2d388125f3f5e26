// The speed limit's accuracy: bytes per 5 s window against the limit, worst
// window of a run, for two of our downloads of four connections each (the
// limit halved half-way) and for curl --limit-rate on one download.
#include "benchsupport.h"
#include "demosite.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/transferjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kLimit = 4 * kMiB;
constexpr int kTickMs = 100;
constexpr int kWindowTicks = 50; // 5 s

// A sample of the bytes so far every tick, as a function gives them.
QList<qint64> Sample(int ticks, const std::function<qint64()> &bytes,
                     const std::function<void(int)> &atTick = {}) {
    QList<qint64> samples;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i <= ticks; ++i) {
        if (atTick)
            atTick(i);
        QTest::qWait(int(qMax<qint64>(0, i * kTickMs - clock.elapsed())));
        samples << bytes();
    }
    return samples;
}

// The worst window of samples from..to (ticks), as a share off the limit.
double WorstWindow(const QList<qint64> &s, int from, int to, qint64 limit) {
    double worst = 0;
    for (int i = from; i + kWindowTicks <= to; ++i) {
        const double got = double(s[i + kWindowTicks] - s[i]) / (kWindowTicks * kTickMs / 1000.0);
        worst = qMax(worst, qAbs(got - double(limit)) / double(limit));
    }
    return worst;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DemoSite site;
    if (!site.listen())
        qFatal("cannot listen");
    const QString url = site.baseUrl() + QStringLiteral("/bytes?size=%1").arg(512 * kMiB);

    // Ours: 12 s at the limit, then 12 s at half of it.
    auto limiter = std::make_shared<RateLimiter>();
    NetworkSettings settings;
    settings.rateLimiter = limiter;
    NetworkContext network(settings);
    limiter->setBytesPerSecond(kLimit);
    TransferOptions options;
    options.connections = 4;
    options.parallelFrom = kMiB;
    qint64 gotA = 0, gotB = 0;
    auto a = std::make_unique<TransferJob>(url, dir.filePath(QStringLiteral("a")), options);
    auto b = std::make_unique<TransferJob>(url, dir.filePath(QStringLiteral("b")), options);
    QObject::connect(a.get(), &TransferJob::progress, [&](qint64 r) { gotA = r; });
    QObject::connect(b.get(), &TransferJob::progress, [&](qint64 r) { gotB = r; });
    a->start();
    b->start();
    QTest::qWait(1000);
    const QList<qint64> ours = Sample(
        240, [&] { return gotA + gotB; },
        [&](int tick) {
            if (tick == 120)
                limiter->setBytesPerSecond(kLimit / 2);
        });
    a.reset();
    b.reset();
    // The windows wholly at one limit, the second from a second after the change.
    const double oursWorst =
        qMax(WorstWindow(ours, 0, 120, kLimit), WorstWindow(ours, 130, 240, kLimit / 2));

    // curl on one connection, sampled by the size of what it wrote.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        qFatal("curl is needed");
    const QString out = dir.filePath(QStringLiteral("curl.bin"));
    QProcess child;
    child.start(curl, {QStringLiteral("--silent"), QStringLiteral("--limit-rate"),
                       QString::number(kLimit), QStringLiteral("-o"), out, url});
    if (!child.waitForStarted())
        qFatal("curl did not start");
    QTest::qWait(1000);
    const QList<qint64> theirs = Sample(120, [&] { return QFileInfo(out).size(); });
    child.kill();
    child.waitForFinished();
    const double curlWorst = WorstWindow(theirs, 0, 120, kLimit);

    PrintBenchResult({{"benchmark", "ratelimit"},
                      {"figure", "speed limit, worst 5 s window off the limit"},
                      {"ours", qRound(oursWorst * 1000) / 10.0},
                      {"reference", qRound(curlWorst * 1000) / 10.0},
                      {"unit", "%"},
                      {"reference_tool", "curl --limit-rate, one download"},
                      {"ratio", oursWorst > 0 ? curlWorst / oursWorst : 0},
                      {"target", "ours <= 10 %"},
                      {"met", oursWorst <= 0.10},
                      {"note", QStringLiteral("two downloads of 4 connections each, 4 MiB/s for "
                                              "12 s then 2 MiB/s; windows a second after the "
                                              "change on")}});
    return 0;
}
