// A saved queue of many items: how long the engine takes to load it (the
// start-up's share), to save it after one change of state, and how much
// memory it holds. Prints BENCH-RESULT lines. With --write FILE it only
// writes such a queue.
#include "benchsupport.h"
#include "core/queuestore.h"
#include "pipelines/downloadqueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The figure texts in main() spell out 1,000 items and the targets 3000 ms and 64 MiB as literals,
// so a change to these constants needs the same change there.
constexpr int kItems = 1000;
constexpr double kLoadGoalMs = 3000;
constexpr double kMemoryGoalMiB = 64;

// Finds the line that starts with field, colon included, and takes the first word after it, which
// the kernel gives in kB: "VmRSS:   20480 kB" yields 20480 / 1024 = 20. Returns 0 when the file
// can't be opened or has no such line.
double statusMiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Read in one go because files in /proc report a size of 0, which makes a loop on atEnd() stop
    // too early.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

QList<QueueItem> manyItems() {
    QList<QueueItem> items;
    for (int i = 0; i < kItems; ++i) {
        QueueItem item;
        item.id = 1765900000000000 + i;
        // The number is padded with zeros to 11 digits, so item 42 gets v=00000000042 and each
        // item has its own address.
        item.pageUrl = QStringLiteral("https://www.example.org/watch?v=%1&list=PLx")
                           .arg(i, 11, 10, QChar('0'));
        item.entry = i;
        item.title =
            QStringLiteral("A reasonably long video title, as playlists have, number %1").arg(i);
        item.kind = i % 2 ? DownloadKind::Audio : DownloadKind::Video;
        item.row = 0;
        item.folder = QStringLiteral("/home/user/Music/A playlist");
        item.quality.text = QStringLiteral("1080p60 - MP4");
        // Items 0 to 499 are done and 500 to 999 wait. The last one must stay unfinished, as
        // main() cancels it to cause the timed change of state.
        item.state = i < kItems / 2 ? ItemState::Done : ItemState::Waiting;
        if (item.state == ItemState::Done)
            item.path = item.folder + QLatin1Char('/') + item.title + QStringLiteral(".mp3");
        items.append(item);
    }
    return items;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // "--write FILE": only the saved queue, for bench/queue's window figures.
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0) {
        QString error;
        if (SaveQueue(QString::fromLocal8Bit(argv[2]), manyItems(), &error))
            return 0;
        std::fprintf(stderr, "queue_bench: %s\n", qPrintable(error));
        return 1;
    }
    // Declared before the queue, so it is destroyed after it: the folder lasts as long as the
    // queue that uses it.
    QTemporaryDir home;
    // Must come before the call of StateFolder(), so that a folder taken from this variable is the
    // temporary one and not the user's own.
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    const QString file = StateFolder() + QStringLiteral("queue.json");
    QString error;
    if (!SaveQueue(file, manyItems(), &error)) {
        std::fprintf(stderr, "queue_bench: %s\n", qPrintable(error));
        return 1;
    }
    // Read after the list was built and saved, so it includes whatever memory that work left
    // resident.
    const double before = statusMiB("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    // Constructed with the timer already running: its construction counts towards the load time.
    DownloadQueue queue(file);
    const QString warning = queue.load();
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    if (!warning.isEmpty() || queue.items().size() != kItems) {
        std::fprintf(stderr, "queue_bench: the queue did not load: %s\n", qPrintable(warning));
        return 1;
    }
    // One change of state: the whole file is written again, atomically.
    timer.restart();
    queue.cancel(queue.items().constLast().id);
    const double saveMs = double(timer.nsecsElapsed()) / 1e6;
    // VmHWM is the highest resident size since the process began, so it also covers building and
    // saving the test items, not just the load.
    const double peak = statusMiB("VmHWM:");

    PrintBenchResult({{"benchmark", "queue"},
                      {"figure", "start-up share: load of a 1,000-item saved queue"},
                      {"ours", loadMs},
                      {"unit", "ms"},
                      {"ratio", loadMs / kLoadGoalMs},
                      {"target", "< 3000 ms (ratio to the goal < 1)"},
                      {"met", loadMs < kLoadGoalMs},
                      {"peak_rss_mib", peak},
                      {"note", QStringLiteral("the engine alone (DownloadQueue::load); %1 MiB "
                                              "resident before it")
                                   .arg(before, 0, 'f', 1)}});
    PrintBenchResult({{"benchmark", "queue"},
                      {"figure", "a 1,000-item queue, peak resident memory of the process"},
                      {"ours", peak},
                      {"unit", "MiB"},
                      {"ratio", peak / kMemoryGoalMiB},
                      {"target", "< 64 MiB (ratio to the goal < 1)"},
                      {"met", peak < kMemoryGoalMiB},
                      {"peak_rss_mib", peak},
                      {"note", "Qt Core and the engine, no window"}});
    PrintBenchResult({{"benchmark", "queue"},
                      {"figure", "save of a 1,000-item queue after one change of state"},
                      {"ours", saveMs},
                      {"unit", "ms"},
                      {"ratio", saveMs / 100},
                      {"target", "< 100 ms (ratio to the goal < 1)"},
                      {"met", saveMs < 100},
                      {"note", "temporary file, fsync, rename, fsync of the folder"}});
    // A missed goal shows only as "met" being false; exit code 1 is kept for a queue that could
    // not be saved or loaded.
    return 0;
}
