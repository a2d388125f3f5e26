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
    int pos = 0;
    int max = 100;
    int audioIndex = 0;
    bool urlCaptionCleared = false;
    int resets = 0;
    bool stepVisible = false;

    JobState &job() override { return state; }
    void setStatus(const QString &text) override { statuses << text; }
    int position() const override { return pos; }
    void setPosition(int value) override { pos = value; }
    int maximum() const override { return max; }
    void setMaximum(int value) override { max = value; }
    void showStep(const QString &caption) override {
        steps << caption;
        stepVisible = true;
    }
    void log(const QString &line) override { logLines << line; }
    void clearUrlCaption() override { urlCaptionCleared = true; }
    void showMessage(const QString &text) override { messages << text; }
    void cancelTexts() override {
        ++resets;
        state.FCancel = true;
        pos = 0;
        stepVisible = false;
        statuses << QStringLiteral("STATUS: READY");
    }
    int audioFormatIndex() const override { return audioIndex; }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};
