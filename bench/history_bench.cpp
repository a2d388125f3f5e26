// The history's lookup with 100,000 entries: how long finding whether a
// video was downloaded takes, the check each queued video of a page makes.
#include "benchsupport.h"
#include "history/downloadhistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    constexpr int kEntries = 100000;
    constexpr int kLookups = 2000;
    QTemporaryDir dir;
    QString cause;
    auto history = DownloadHistory::open(dir.filePath(QStringLiteral("history.sqlite")), &cause);
    if (!history)
        qFatal("%s", qPrintable(cause));
    QByteArray archive;
    for (int i = 0; i < kEntries; ++i)
        archive += "youtube v" + QByteArray::number(i) + '\n';
    if (history->importArchive(archive) != kEntries)
        qFatal("the entries were not written");

    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < kLookups; ++i) {
        const QString id = QStringLiteral("v%1").arg((i * 7919) % (2 * kEntries)); // half absent
        clock.start();
        const bool found = history->downloaded(QStringLiteral("Youtube"), id, {}, {}).has_value();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (found != ((i * 7919) % (2 * kEntries) < kEntries))
            qFatal("a lookup gave the wrong answer");
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[ms.size() * 99 / 100];
    PrintBenchResult(
        {{"benchmark", "history"},
         {"figure", "history lookup, 100,000 entries, median"},
         {"ours", median},
         {"reference", 5.0},
         {"unit", "ms"},
         {"reference_tool", "the 5 ms goal"},
         {"ratio", 5.0 / median},
         {"target", "< 5 ms"},
         {"met", p99 < 5.0},
         {"note",
          QStringLiteral("99th percentile %1 ms; half the ids absent").arg(p99, 0, 'f', 3)}});
    return 0;
}
