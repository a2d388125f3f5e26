#pragma once

#include "core/reporter.h"

#include <QStringList>

// A front end for tests: records what a job reports, like the window would show it.
class TestReporter : public Reporter {
public:
    JobState state;
    QStringList statuses;
    QStringList logLines;
    QStringList steps;
    QStringList messages;
    int pos = 0; // the bar

    TestReporter() { state.audioRow = 0; }

    JobState &job() override { return state; }
    void setStatus(const QString &text) override { statuses << text; }
    void setPosition(int percent) override { pos = percent; }
    void showStep(const QString &caption) override { steps << caption; }
    void log(const QString &line) override { logLines << line; }
    void showMessage(const QString &text) override { messages << text; }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};
