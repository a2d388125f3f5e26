#pragma once

#include "pageanalysis/groupprocess.h"
#include "pageanalysis/ytdlpresult.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What a yt-dlp "ERROR:" line says happened, in its own words: "ERROR: "
// and the message, without the extractor's tag ("[generic] None:"), Python's
// exception name ("(caused by <HTTPError 404: 'Not Found'>)") and the request
// to report a bug; "HTTP Error 404: Not Found" stays. The line itself when
// nothing is left.
QString ReadableYtdlpError(const QString &line);

// One run of yt-dlp (or of another program in its place): started with an
// argument vector, never a shell, in a process group of its own. Standard
// output is handed on as it arrives; of standard error only a bounded tail is
// kept: a failed run's cause is yt-dlp's own "ERROR:" line, else the exit
// code and the last line it wrote there. Ends with exactly one finished(), in a
// later turn of the event loop, never from inside start(), cancel() or stop().
class YtdlpRun : public QObject {
    Q_OBJECT
public:
    explicit YtdlpRun(QObject *parent = nullptr);
    ~YtdlpRun() override;

    // input, when there is any, is written to the child's standard input,
    // which is then closed; without it standard input is the null device.
    void start(const QString &program, const QStringList &args, const QByteArray &input = {});

    // Ends the child and its group at once. cancel() ends the run as
    // Cancelled, stop() as Failed with the cause given.
    void cancel();
    void stop(const QString &cause);

    bool running() const { return process_.state() != QProcess::NotRunning; }

signals:
    void output(const QByteArray &chunk);
    void finished(const YtdlpRunEnd &end);

private:
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onError(QProcess::ProcessError error);
    void readStderr();
    void force(const YtdlpRunEnd &result);
    void end(const YtdlpRunEnd &result);
    QString errorLine() const;

    GroupProcess process_;
    QString program_;
    QByteArray stderrTail_;
    std::optional<YtdlpRunEnd> forced_; // set by cancel() or stop()
    bool ended_ = false;
};
