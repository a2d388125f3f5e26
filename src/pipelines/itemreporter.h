#pragma once

#include "core/reporter.h"

#include <QObject>

// The Reporter of one queued item: what its check and job report (the phase too) as signals, for
// the queue to pass on with the item's id. A modal notice becomes a log line: an item in the
// background must not stop the window.
class ItemReporter : public QObject, public Reporter {
    Q_OBJECT
public:
    using QObject::QObject;

    void setStatus(const QString &text) override { emit status(text); }
    void setPosition(int percent) override { emit position(percent); }
    void showStep(const QString &caption) override { emit step(caption); }
    void log(const QString &line) override { emit logLine(line); }
    void setPhase(JobPhase now) override { emit phase(now); }
    void showMessage(const QString &text) override { emit logLine(text); }

signals:
    void status(const QString &text);
    void position(int percent);
    void step(const QString &caption);
    void logLine(const QString &line);
    void phase(JobPhase phase);
};
