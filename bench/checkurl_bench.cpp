// Check Url benchmarks, printed as BENCH-RESULT lines:
//  1. A whole check on a page of 15 streams, the site adding 100 ms to every
//     request: the concurrent reachability tests against testing one stream
//     after the other, in the same run (goal: at least 5 times faster).
//  2. PassesPageTest, the stream map (PlanStreamTests, then ListAnswered with
//     every address answering) and PageTitle on a 5 MB page and on a hostile page
//     (20,000 occurrences of the domain, no watch link), against the literal
//     regular expressions they stand for (goal: under 50 ms each).
#include "benchsupport.h"
#include "demosite.h"
#include "pageanalysis/pagecheck.h"
#include "pageanalysis/pagetest.h"
#include "pageanalysis/streammap.h"
#include "pageanalysis/title.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <functional>

namespace {

// Returns the shortest of the rounds in milliseconds, since other load can only lengthen a round.
// The work runs once per round, so it must be repeatable.
double BestMs(int rounds, const std::function<void()> &work) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Each number becomes one stream of the made-up page. CheckUrlSpeed expects exactly 15 qualities,
// so a change in the length of this list has to be made there and in the figure's text as well.
const int Formats[] = {37, 22, 18, 46, 45, 44, 43, 38, 35, 34, 6, 5, 13, 17, 36};

QByteArray StreamMap(const QString &base) {
    QByteArrayList entries;
    for (int f : Formats) {
        const QString address = base + QStringLiteral("/media/clip.mp4?itag=") + QString::number(f);
        // Percent-encoding the whole address keeps its own "?" and "=" from being read as
        // separators of the entry around it.
        entries << "url=" + QUrl::toPercentEncoding(address) + "\\u0026sig=S" +
                       QByteArray::number(f) + "\\u0026itag=" + QByteArray::number(f);
    }
    return "\"url_encoded_fmt_stream_map\": \"" + entries.join(',') + "\"";
}

// Makes an ordinary watch page of about padding bytes. The same filler stands before and after the
// stream map, so a routine has to cross half the page to reach the map and all of it to reach the
// last link. With padding 0 the filler is empty and only the small frame remains.
QByteArray WatchPage(const QString &base, qsizetype padding) {
    QByteArray filler;
    const QByteArray line =
        "<div class=\"c\"><a href=\"/channel/x\">Some text &amp; more</a></div>\n";
    while (filler.size() < padding / 2)
        filler += line;
    return "<html><head><title>Bench: a &amp; b</title>\n"
           "<link rel=\"canonical\" href=\"http://www.youtube.com/watch?v=bench\"></head><body>\n" +
           filler + "<script>var a = {" + StreamMap(base) + "};</script>\n" + filler +
           "<a href=\"/watch?v=bench&amp;x=1\">x</a></body></html>\n";
}

QByteArray HostilePage() {
    // An open title that runs to the last ">", a stream map that never ends,
    // 20,000 domains, pieces with signatures, and no watch link.
    QByteArray page = "<title>x stream_map\"";
    for (int i = 0; i < 20000; ++i) {
        // Each piece comes close to a watch link without being one: "/watch" is followed by a
        // space, and "watch?v" has no slash directly before it and no "=" after it. A backtracking
        // pattern can therefore start at each domain and search on in vain. A piece is about 240
        // bytes, which makes the page roughly 4.8 MB.
        page += "www.youtube.com/watch url=http%3A%2F%2Fh%2Fv%3Fitag%3D22\\u0026sig=S" +
                QByteArray::number(i) + ",<<<<%%%%" + QByteArray(150, '<') + " =/ watch?v";
    }
    // Apart from the one in the opening title tag, this is the only ">" in the page, so the title
    // pattern has to reach the very end to match.
    page += ">";
    return page;
}

void CheckUrlSpeed() {
    QTemporaryDir dir;
    QFile clip(dir.filePath(QStringLiteral("clip.mp4")));
    clip.open(QIODevice::WriteOnly);
    clip.write(QByteArray(1024, 'm'));
    clip.close();
    DemoSite site;
    site.addFile(QStringLiteral("/media/clip.mp4"), clip.fileName());
    if (!site.listen())
        qFatal("cannot listen");
    // The page can only be built once the site listens, because its stream addresses start with
    // the site's baseUrl().
    site.addPage(QStringLiteral("/watch"), WatchPage(site.baseUrl(), 0));
    site.setDelayMs(100);
    const QString url = site.watchUrl();

    // One complete check with the given number of tests at once; 1 gives the one-after-the-other
    // reference. A new PageCheck each time keeps results of an earlier round out of this one, and
    // the event loop holds the caller until finished arrives, so BestMs times the whole check.
    auto run = [&](int parallel) {
        PageCheck y;
        y.MaxParallelChecks = parallel;
        QEventLoop waiting;
        bool found = false;
        QObject::connect(&y, &PageCheck::finished, &waiting, [&](const CheckResult &end) {
            found = end.found();
            waiting.quit();
        });
        y.start(url);
        waiting.exec();
        // A check that ends early with too few streams would look fast, so it stops the benchmark
        // instead of giving a time.
        if (!found || y.qualities().size() != 15)
            qFatal("the bench page did not list its 15 streams");
    };
    double ours = 1e18, reference = 1e18;
    for (int round = 0; round < 3; ++round) { // alternating, best of three each
        // The limit is read from a fresh PageCheck, so the benchmark follows the default when that
        // changes.
        ours = qMin(ours, BestMs(1, [&] { run(PageCheck().MaxParallelChecks); }));
        reference = qMin(reference, BestMs(1, [&] { run(1); }));
    }
    // Here larger is better, unlike the ratios of RoutineSpeed: 1600 ms one by one against 200 ms
    // together gives 8, which meets the goal of 5.
    const double ratio = reference / ours;
    PrintBenchResult(
        {{"benchmark", "checkurl"},
         {"figure", "Check Url, 15 streams, 100 ms per request"},
         {"ours", ours},
         {"reference", reference},
         {"unit", "ms"},
         {"reference_tool", "one stream after the other"},
         {"ratio", ratio},
         {"target", ">= 5"},
         {"met", ratio >= 5},
         {"note", QStringLiteral("ratio = one-by-one time / concurrent time (%1 at once); both "
                                 "include the page fetch")
                      .arg(PageCheck().MaxParallelChecks)}});
}

// Pairs a routine with the pattern timed beside it. All routines return bytes, so that a yes or
// no, a count and a title fit in one table.
struct Routine {
    const char *name;
    std::function<QByteArray(const QByteArray &)> ours;
    QString pattern;
};

void RoutineSpeed() {
    // With the dot also matching line ends, each ".*" can run on to the end of the page and not
    // just of its line.
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    const Routine routines[] = {
        {"PassesPageTest",
         [](const QByteArray &p) { return QByteArray(PassesPageTest(p) ? "1" : "0"); },
         QStringLiteral("(http:\\/\\/|www|http:\\/\\/www)\\.youtube.com.*(&|\\/)watch\\?v=.+")},
        {"Stream map",
         [](const QByteArray &p) {
             const StreamTests tests = PlanStreamTests(p, {});
             QList<Quality> qualities;
             // One true per planned address stands in for the network answers, so only the parsing
             // and listing are timed.
             ListAnswered(tests, QList<bool>(tests.addresses.size(), true), qualities);
             return QByteArray::number(qualities.size());
         },
         QStringLiteral("stream_map\"([^&]*)")},
        {"PageTitle", [](const QByteArray &p) { return PageTitle(p); },
         QStringLiteral("<title>.*([^<]*).*>")},
    };
    const std::pair<const char *, QByteArray> pages[] = {
        {"5 MB page", WatchPage(QStringLiteral("http://127.0.0.1:1"), 5 * 1024 * 1024)},
        {"hostile page", HostilePage()},
    };
    for (const auto &[pageName, page] : pages) {
        for (const Routine &r : routines) {
            QByteArray result;
            const double ours = BestMs(5, [&] { result = r.ours(page); });
            const QRegularExpression literal(r.pattern, options);
            // Compiles the pattern before the clock starts, so the reference rounds measure
            // matching alone.
            literal.optimize();
            bool matched = false;
            const double reference =
                BestMs(3, [&] { matched = literal.match(QString::fromLatin1(page)).hasMatch(); });
            // The verdict and ratio depend only on the 50 ms budget: 12.5 ms gives 0.25 whatever
            // the reference took.
            PrintBenchResult(
                {{"benchmark", "checkurl"},
                 {"figure", QStringLiteral("%1, %2 (%3 MB)")
                                .arg(QLatin1String(r.name), QLatin1String(pageName))
                                .arg(page.size() / 1e6, 0, 'f', 1)},
                 {"ours", ours},
                 {"reference", reference},
                 {"unit", "ms"},
                 {"reference_tool", "the literal pattern alone (PCRE2)"},
                 {"ratio", ours / 50},
                 {"target", "<= 1 (50 ms budget)"},
                 {"met", ours < 50},
                 {"note", QStringLiteral("ratio = our time / 50 ms; the reference is only "
                                         "the routine's literal pattern, which %1")
                              .arg(matched ? QStringLiteral("matched")
                                           : QStringLiteral("found no match"))}});
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    RoutineSpeed();
    CheckUrlSpeed();
    return 0;
}
