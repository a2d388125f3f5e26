#pragma once

#include "core/causekind.h"
#include "core/joblock.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Waits for the job lock: tries at once, and again every JobLock::kRetryMs
// while a live owner holds it. Ends with exactly one held() or failed(), from
// the event loop; stop() ends the wait without either. waiting() comes once,
// when the first attempt finds the lock busy, for the front end to say so.
class JobLockWait : public QObject {
    Q_OBJECT
public:
    explicit JobLockWait(QObject *parent = nullptr);

    void start();
    void stop();
    // The lock, held from held() until this object goes.
    JobLock &lock() { return lock_; }

signals:
    void waiting();
    void held();
    void failed(CauseKind kind, const QString &cause);

private:
    void attempt();

    JobLock lock_;
    QTimer retry_;
    bool waiting_ = false;
};
