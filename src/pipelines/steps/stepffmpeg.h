#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class CancelToken;
class Reporter;

// One short ffmpeg run of a step (a remux, a subtitle conversion, reading a
// file's chapters), driven by the event loop: run() returns at once and
// then(ok, what it printed, its last word) comes once, from the event loop,
// unless stop() came first. ok means exit status 0 and no cancel. Ended by
// the job's cancel token, by a time limit (limitMs, for a run that is
// known to take longer) and with this object; it dies with us.
class StepFfmpeg : public QObject {
    Q_OBJECT
public:
    using Then = std::function<void(bool ok, const QByteArray &out, const QString &said)>;
    static constexpr int kTimeLimitMs = 120000;

    StepFfmpeg(Reporter &reporter, CancelToken &token, QString ffmpeg, QObject *parent = nullptr);
    ~StepFfmpeg() override;

    void run(const QStringList &args, Then then, int limitMs = kTimeLimitMs);
    void stop();

private:
    Reporter &reporter_;
    CancelToken &token_;
    const QString ffmpeg_;
    std::unique_ptr<QProcess> process_;
    QTimer limit_;
};
