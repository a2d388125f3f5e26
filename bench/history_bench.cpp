// The history's lookup with 100,000 entries: how long finding whether a
// video was downloaded takes, the check each queued video of a page makes;
// and a page of the history window deep in the list, by the key against
// the same page counted off by OFFSET.
#include "benchsupport.h"
#include "history/downloadhistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    // Fills the history through its archive import, one line per video from v0 to v99999. The
    // lookups below rely on exactly this range to know which ids are present.
    QByteArray archive;
    for (int i = 0; i < kEntries; ++i)
        archive += "youtube v" + QByteArray::number(i) + '\n';
    if (history->importArchive(archive) != kEntries)
        qFatal("the entries were not written");

    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < kLookups; ++i) {
        // 7919 shares no factor with 200,000, so the 2,000 ids are all different and jump about
        // the range instead of following the order of insertion. For example, i = 13 gives
        // v102947, which is absent, and i = 26 gives v5894, which is present.
        const QString id = QStringLiteral("v%1").arg((i * 7919) % (2 * kEntries)); // half absent
        clock.start();
        const bool found = history->downloaded(QStringLiteral("Youtube"), id, {}, {}).has_value();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Checked after the time is taken, so the comparison costs the measurement nothing.
        if (found != ((i * 7919) % (2 * kEntries) < kEntries))
            qFatal("a lookup gave the wrong answer");
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    // In the sorted list of 2,000 this is index 1980, leaving 19 slower lookups above it. The
    // target is judged by this value, while the figure and the ratio use the median.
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

    // The window's last page: its key is the id before it; OFFSET walks
    // every row before the page.
    constexpr int kPage = 200;
    constexpr int kRuns = 20;
    const QList<HistoryEntry> newest = history->searchPage({}, 0, 1);
    if (newest.isEmpty())
        qFatal("no entry");
    // Counts back from the newest id, which relies on the ids being consecutive. If they run from
    // 1 to 100,000, the key is 100000 - 99800 + 1 = 201, and the page before it holds ids 200 down
    // to 1.
    const qint64 deepKey = newest.first().id - (kEntries - kPage) + 1;
    std::vector<double> keyed, counted;
    // A connection of its own name leaves Qt's default connection alone, and lets the plain SQL
    // below read the same file without going through DownloadHistory.
    QSqlDatabase offsetDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "offset");
    offsetDb.setDatabaseName(dir.filePath(QStringLiteral("history.sqlite")));
    if (!offsetDb.open())
        qFatal("the database did not open a second time");
    // Both ways run in every round, so a change in the machine's load touches both series.
    for (int run = 0; run < kRuns; ++run) {
        clock.start();
        const QList<HistoryEntry> page = history->searchPage({}, deepKey, kPage);
        keyed.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (page.size() != kPage)
            qFatal("the page holds %d entries", int(page.size()));
        QSqlQuery q(offsetDb);
        // The clock runs until the last row has been read, not just over exec(), because rows are
        // still fetched from SQLite while next() steps through them.
        clock.start();
        q.exec(QStringLiteral("SELECT id, page, video_id, extractor, title, format, path, size, "
                              "time FROM downloads ORDER BY id DESC LIMIT %1 OFFSET %2")
                   .arg(kPage)
                   .arg(kEntries - kPage));
        int rows = 0;
        while (q.next())
            ++rows;
        counted.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Both pages must hold 200 rows, otherwise the two times would not be for the same amount
        // of work.
        if (rows != kPage)
            qFatal("the OFFSET page holds %d entries", rows);
    }
    std::sort(keyed.begin(), keyed.end());
    std::sort(counted.begin(), counted.end());
    // A search that matches nothing reads every row once.
    clock.start();
    if (!history->searchPage(QStringLiteral("nothing holds this"), 0, kPage).isEmpty())
        qFatal("the search found what is not there");
    // A single run, reported only in the note; it has no part in whether the target is met.
    const double searchMs = double(clock.nsecsElapsed()) / 1e6;
    const double keyedMedian = keyed[keyed.size() / 2];
    const double countedMedian = counted[counted.size() / 2];
    // Here a ratio below 1 means the key is faster than OFFSET: 1 ms against 20 ms gives 0.05.
    // This is the reverse of the lookup figure above, whose ratio grows as lookups get faster. The
    // target looks at the keyed median alone.
    PrintBenchResult({{"benchmark", "history"},
                      {"figure", "history window's last page of 200, 100,000 entries, median"},
                      {"ours", keyedMedian},
                      {"reference", countedMedian},
                      {"unit", "ms"},
                      {"reference_tool", "the same page by LIMIT ... OFFSET"},
                      {"ratio", keyedMedian / countedMedian},
                      {"target", "< 50 ms (off the window's thread)"},
                      {"met", keyedMedian < 50.0},
                      {"note", QStringLiteral("a search that matches none of the entries: %1 ms")
                                   .arg(searchMs, 0, 'f', 1)}});
    return 0;
}
