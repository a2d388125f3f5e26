#pragma once

#include "core/jobprogress.h"
#include "core/reporter.h"

#include <QStringList>

// A front end for tests: records what a job reports, like the window would show it.
class TestReporter : public Reporter {
public:
    QStringList statuses;
    QStringList logLines;
    QStringList steps;
    QStringList messages;
    int pos = 0; // the bar
    // The progress of the job a test runs by hand (a conversion, a normalisation).
    JobProgress progress{*this};

    void setStatus(const QString &text) override { statuses << text; }
    void setPosition(int percent) override { pos = percent; }
    void showStep(const QString &caption) override { steps << caption; }
    void log(const QString &line) override { logLines << line; }
    void showMessage(const QString &text) override { messages << text; }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};
