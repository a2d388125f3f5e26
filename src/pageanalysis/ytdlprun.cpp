#include "pageanalysis/ytdlprun.h"

#include "pageanalysis/networkcontext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr qsizetype kStderrTail = 64 * 1024;
constexpr qsizetype kMessageChars = 500;

} // namespace

QString ReadableYtdlpError(const QString &line) {
    QString text = line.trimmed();
    if (text.startsWith(QLatin1String("ERROR:")))
        text = text.mid(6).trimmed();
    // "[generic] None: ", "[youtube] abc123: ": which extractor and video, not what happened.
    static const QRegularExpression tag(QStringLiteral("^\\[[^\\]\\s]+\\]\\s*(?:[^\\s:]+:\\s+)?"));
    text.remove(tag);
    // The request to report a bug and Python's name for the exception.
    static const QRegularExpression report(
        QStringLiteral("[;.,]?\\s*please report this issue.*$|\\s*Confirm you are on the latest "
                       "version.*$"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(report);
    static const QRegularExpression causedBy(QStringLiteral("\\s*\\(caused by <[^>]*>\\)"));
    text.remove(causedBy);
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(',')))
        text.chop(1);
    // "ERROR:" stays: it tells yt-dlp's own verdict on the page from a program that broke.
    return text.isEmpty() ? line.trimmed() : QStringLiteral("ERROR: ") + text;
}

YtdlpRun::YtdlpRun(QObject *parent) : QObject(parent) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process_, &QProcess::readyReadStandardOutput, this,
            [this] { emit output(process_.readAllStandardOutput()); });
    connect(&process_, &QProcess::readyReadStandardError, this, &YtdlpRun::readStderr);
    connect(&process_, &QProcess::finished, this, &YtdlpRun::onFinished);
    connect(&process_, &QProcess::errorOccurred, this, &YtdlpRun::onError);
}

YtdlpRun::~YtdlpRun() {
    // The child is ended and reaped as the member goes; what it reports then
    // must not reach this half-destroyed object.
    process_.disconnect(this);
}

void YtdlpRun::start(const QString &program, const QStringList &args, const QByteArray &input) {
    program_ = program;
    process_.setProcessEnvironment(NetworkContext::current().childEnvironment()); // its proxy
    if (input.isEmpty()) {
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.start(program, args, QIODevice::ReadOnly);
        return;
    }
    process_.start(program, args, QIODevice::ReadWrite);
    if (process_.state() == QProcess::NotRunning)
        return; // errorOccurred() tells
    // Buffered until the child runs; the channel closes once all is written.
    process_.write(input);
    process_.closeWriteChannel();
}

void YtdlpRun::cancel() {
    force({JobResult::Status::Cancelled, {}});
}

void YtdlpRun::stop(const QString &cause) {
    force({JobResult::Status::Failed, cause});
}

void YtdlpRun::force(const YtdlpRunEnd &result) {
    if (!forced_)
        forced_ = result;
    if (running())
        process_.killGroup(); // finished() follows
    else
        end(*forced_);
}

void YtdlpRun::readStderr() {
    stderrTail_ += process_.readAllStandardError();
    if (stderrTail_.size() > kStderrTail)
        stderrTail_.remove(0, stderrTail_.size() - kStderrTail);
}

QString YtdlpRun::errorLine() const {
    // yt-dlp's own "ERROR:" line, else the last line (a Python trace ends with its cause).
    const QList<QByteArray> lines = stderrTail_.split('\n');
    QByteArray last;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QByteArray line = it->trimmed();
        if (line.startsWith("ERROR:"))
            return QString::fromUtf8(line).left(kMessageChars);
        if (last.isEmpty())
            last = line;
    }
    return QString::fromUtf8(last).left(kMessageChars);
}

void YtdlpRun::onFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    // What is still buffered belongs to this run.
    if (const QByteArray rest = process_.readAllStandardOutput(); !rest.isEmpty())
        emit output(rest);
    readStderr();
    if (forced_)
        return end(*forced_);
    const QString name = QFileInfo(program_).fileName();
    if (exitStatus != QProcess::NormalExit)
        return end({JobResult::Status::Failed, QStringLiteral("%1 ended abnormally").arg(name)});
    if (exitCode != 0) {
        const QString line = errorLine();
        QString text = QStringLiteral("%1 ended with exit code %2").arg(name).arg(exitCode);
        if (line.startsWith(QLatin1String("ERROR:")))
            text = ReadableYtdlpError(line);
        else if (!line.isEmpty())
            text += QStringLiteral(": ") + line;
        return end({JobResult::Status::Failed, text});
    }
    end({JobResult::Status::Done, {}});
}

void YtdlpRun::onError(QProcess::ProcessError error) {
    // Every other error is followed by finished().
    if (error != QProcess::FailedToStart)
        return;
    end(forced_
            ? *forced_
            : YtdlpRunEnd{JobResult::Status::Failed, QStringLiteral("%1 could not be started: %2")
                                                         .arg(program_, process_.errorString())});
}

void YtdlpRun::end(const YtdlpRunEnd &result) {
    if (std::exchange(ended_, true))
        return;
    // Queued, so a receiver may delete this run from its slot.
    QTimer::singleShot(0, this, [this, result] { emit finished(result); });
}
