#pragma once

#include "core/ytdlpoptions.h"
#include "pageanalysis/ytdlpresult.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class YtdlpBatch;
class YtdlpRun;

// The page analysis by yt-dlp: asks it for everything it knows about one page
// as JSON, with the user's cookie options it is given. The
// first job of the process logs yt-dlp's version, as its answer gives it. The
// whole job is bounded in time and its output in size; missing, failing,
// slow and garbage-printing programs all end in finished() with a cause in
// plain words. Exactly one finished() per start(), always from the event loop.
// Given a batch, the address is read there among others (a queue's items),
// with the same bound counted from when yt-dlp starts on it.
class YtdlpExtract : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeLimitMs = 60000;
    static constexpr qsizetype DefaultMaxOutput = 32 * 1024 * 1024;

    explicit YtdlpExtract(QObject *parent = nullptr);
    ~YtdlpExtract() override;

    void setTimeLimit(int ms) { timeLimitMs_ = ms; }
    void setMaxOutput(qsizetype bytes) { maxOutput_ = bytes; }
    void setUserOptions(const YtdlpUserOptions &options) { userOptions_ = options; }
    void setBatch(YtdlpBatch *batch);

    void start(const QString &url);

public slots:
    // Ends yt-dlp and its children at once; finished() reports Cancelled.
    void cancel();

signals:
    void logLine(const QString &line);
    void finished(const YtdlpExtractResult &result);

private:
    void askPage();
    void askBatch();
    void onPage(const YtdlpRunEnd &end);
    // yt-dlp's answer, from its own run or a batch's.
    void onAnswer(JobResult::Status status, const QString &cause);
    void onTimeLimit();
    void finish(const YtdlpExtractResult &result);

    QString program_;
    QString url_;
    YtdlpRun *run_ = nullptr; // the current step's, owned through this object
    QByteArray output_;
    QTimer deadline_;
    int timeLimitMs_ = DefaultTimeLimitMs;
    qsizetype maxOutput_ = DefaultMaxOutput;
    YtdlpUserOptions userOptions_;
    QPointer<YtdlpBatch> batch_;
    quint64 ticket_ = 0; // the batch's read, while it runs
    bool cancelled_ = false;
    bool timedOut_ = false;
};
