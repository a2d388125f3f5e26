#pragma once

#include "core/reporter.h"

#include <QObject>

// The Reporter of one queued item: what its check and
// job report (the phase too) as signals, for the queue to pass on with the item's id. A
// modal notice becomes a log line: an item in the background must not stop
// the window. A front end that shows one item as a job of its own (tavrix-cli's
// single download) has everything reported passed on to its reporter as well.
class ItemReporter : public QObject, public Reporter {
    Q_OBJECT
public:
    using QObject::QObject;

    // Told everything reported from now on; null for none. It must outlive the item's run.
    void setFollower(Reporter *follower) { follower_ = follower; }

    void setStatus(const QString &text) override;
    void setPosition(int percent) override;
    void showStep(const QString &caption) override;
    void log(const QString &line) override;
    void logAs(LogKind kind, const QString &line) override;
    void setPhase(JobPhase now) override;
    void showMessage(const QString &text) override;
    void transferProgress(qint64 received, qint64 total) override;
    void transferLog(const QString &line) override;

signals:
    void status(const QString &text);
    void position(int percent);
    void step(const QString &caption);
    void logLine(const QString &line);
    // A line of the transfer (a retry, a resume): also a logLine; a front end says these.
    void transferLine(const QString &line);
    void phase(JobPhase phase);

private:
    Reporter *follower_ = nullptr;
};
