#pragma once

#include "core/jobprogress.h"
#include "core/reporter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

// A front end that shows nothing: each benchmark overrides what it watches.
// It records no history, so a benchmark's memory does not grow with the
// number of progress reports.
class BenchReporter : public Reporter {
public:
    int pos = 0;
    JobProgress progress{*this};

    void setStatus(const QString &) override {}
    void setPosition(int value) override { pos = value; }
    void showStep(const QString &) override {}
    void log(const QString &) override {}
    void showMessage(const QString &) override {}
};

// One figure for bench/run-all, which collects these lines into docs/benchmarks.md.
inline void PrintBenchResult(const QJsonObject &figure) {
    std::printf("BENCH-RESULT %s\n",
                QJsonDocument(figure).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}
