#include "pageanalysis/ytdlpbatch.h"

#include "pageanalysis/groupprocess.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ytdlprun.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr qsizetype kLineChars = 500;
// Reads asked for this soon after the first of an idle moment share its run:
// the checks a queue starts together reach yt-dlp a few milliseconds apart.
constexpr int kGatherMs = 50;
// yt-dlp's exit code for options it cannot use: no address of the run would fare better.
constexpr int kUsageError = 2;

} // namespace

struct YtdlpBatch::Run {
    std::unique_ptr<GroupProcess> process;
    QList<Request> requests; // in the order of the batch file
    qsizetype head = 0;      // the one yt-dlp reads now
    QByteArray buffer;       // the start of a line not yet ended
    QString errorLine;       // yt-dlp's last "ERROR:" line for the head
    QString lastLine;        // else its last other line
    QTimer limit;
};

YtdlpBatch::YtdlpBatch(QObject *parent) : QObject(parent) {}

YtdlpBatch::~YtdlpBatch() {
    // The children are ended and reaped as the runs go; nothing they report reaches us.
    for (auto &[key, run] : runs_)
        run->process->disconnect(this);
}

QStringList YtdlpBatch::Arguments(const QStringList &userArguments) {
    QStringList args{QStringLiteral("--ignore-config"), QStringLiteral("--dump-single-json"),
                     QStringLiteral("--flat-playlist"), QStringLiteral("--no-playlist"),
                     QStringLiteral("--no-warnings"),   QStringLiteral("--ignore-errors")};
    args += userArguments;
    args << QStringLiteral("--batch-file") << QStringLiteral("/dev/stdin");
    return args;
}

QByteArray YtdlpBatch::Input(const QStringList &urls) {
    // yt-dlp strips a line, and cuts it at whitespace followed by "#" (a
    // comment): no address may lose a part, or its line, or the answers
    // would no longer follow the addresses one for one.
    QByteArray input;
    for (QString url : urls)
        input += url.replace(QLatin1Char('\r'), QLatin1String("%0D"))
                     .replace(QLatin1Char('\n'), QLatin1String("%0A"))
                     .replace(QLatin1Char('\t'), QLatin1String("%09"))
                     .replace(QLatin1Char(' '), QLatin1String("%20"))
                     .toUtf8() +
                 '\n';
    return input;
}

YtdlpBatch::Ticket YtdlpBatch::read(const QString &program, const QString &url,
                                    const QStringList &userArguments, int timeLimitMs,
                                    QObject *context, Done done) {
    const Ticket ticket = ++lastTicket_;
    pending_.append({ticket, program, url, userArguments, timeLimitMs, context, std::move(done)});
    live_.insert(ticket);
    if (!std::exchange(startQueued_, true))
        QTimer::singleShot(kGatherMs, this, &YtdlpBatch::startRuns);
    return ticket;
}

void YtdlpBatch::cancel(Ticket ticket) {
    answering_.erase(ticket);
    if (live_.erase(ticket) == 0)
        return;
    pending_.removeIf([ticket](const Request &r) { return r.ticket == ticket; });
    for (auto &[key, run] : runs_) {
        Run *r = key;
        const auto at = std::find_if(r->requests.begin(), r->requests.end(),
                                     [ticket](const Request &q) { return q.ticket == ticket; });
        if (at == r->requests.end())
            continue;
        // Read now: yt-dlp starts again on the others, which need not wait for it.
        if (at - r->requests.begin() == r->head)
            return restart(r);
        if (std::none_of(r->requests.begin() + r->head, r->requests.end(),
                         [this](const Request &q) { return wanted(q); }))
            retire(r);
        return;
    }
}

void YtdlpBatch::startRuns() {
    startQueued_ = false;
    while (int(runs_.size()) < parallel_ && !pending_.isEmpty()) {
        // The free runs share what waits, each one program with one set of options.
        const int free = parallel_ - int(runs_.size());
        const qsizetype share = (pending_.size() + free - 1) / free;
        const Request &first = pending_.constFirst();
        const QString program = first.program;
        const QStringList arguments = first.arguments;
        QList<Request> batch;
        for (auto it = pending_.begin(); it != pending_.end() && batch.size() < share;) {
            if (it->program == program && it->arguments == arguments) {
                batch.append(std::move(*it));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        startRun(std::move(batch));
    }
}

void YtdlpBatch::startRun(QList<Request> requests) {
    auto owned = std::make_unique<Run>();
    Run *run = owned.get();
    run->requests = std::move(requests);
    run->process = std::make_unique<GroupProcess>();
    run->limit.setSingleShot(true);
    connect(&run->limit, &QTimer::timeout, this, [this, run] { onTimeLimit(run); });
    GroupProcess *process = run->process.get();
    // One pipe for both: an "ERROR:" line comes before the "null" of its address.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProcessEnvironment(NetworkContext::current().childEnvironment()); // its proxy
    connect(process, &QProcess::readyReadStandardOutput, this, [this, run] { onOutput(run); });
    connect(process, &QProcess::finished, this,
            [this, run](int exitCode, QProcess::ExitStatus status) {
                onEnded(run, status != QProcess::NormalExit, exitCode);
            });
    connect(process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // finished() follows
        const QString cause =
            QStringLiteral("%1 could not be started: %2")
                .arg(run->requests.constFirst().program, run->process->errorString());
        for (qsizetype i = run->head; i < run->requests.size(); ++i)
            if (wanted(run->requests.at(i)))
                deliver(run->requests.at(i), {JobResult::Status::Failed, {}, cause});
        retire(run);
        startRuns();
    });
    QStringList urls;
    for (const Request &request : std::as_const(run->requests))
        urls << request.url;
    runs_.emplace(run, std::move(owned));
    ++runsStarted_;
    armHead(run);
    process->start(run->requests.constFirst().program,
                   Arguments(run->requests.constFirst().arguments), QIODevice::ReadWrite);
    if (process->state() == QProcess::NotRunning)
        return; // errorOccurred() has told
    // Buffered until the child runs; yt-dlp reads its batch file to the end first.
    process->write(Input(urls));
    process->closeWriteChannel();
}

void YtdlpBatch::armHead(Run *run) {
    run->limit.stop();
    if (run->head < run->requests.size())
        run->limit.start(run->requests.at(run->head).timeLimitMs);
}

void YtdlpBatch::onOutput(Run *run) {
    run->buffer += run->process->readAllStandardOutput();
    qsizetype start = 0;
    for (qsizetype end; (end = run->buffer.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = run->buffer.mid(start, end - start);
        onLine(run, line);
        if (runs_.count(run) == 0)
            return; // ended by that line
    }
    run->buffer.remove(0, start);
    if (run->buffer.size() > maxOutput_ && run->head < run->requests.size()) {
        answerHead(run, {JobResult::Status::Failed,
                         {},
                         QStringLiteral("yt-dlp printed more than %1 MiB")
                             .arg(double(maxOutput_) / (1024 * 1024))});
        restart(run);
    }
}

void YtdlpBatch::onLine(Run *run, const QByteArray &raw) {
    const QByteArray line = raw.trimmed();
    if (run->head >= run->requests.size() || line.isEmpty())
        return;
    if (line.startsWith('{'))
        return answerHead(run, {JobResult::Status::Done, line, {}});
    if (line == "null") {
        QString cause = !run->errorLine.isEmpty() ? ReadableYtdlpError(run->errorLine)
                        : !run->lastLine.isEmpty()
                            ? run->lastLine
                            : QStringLiteral("yt-dlp gave no answer for the address");
        return answerHead(run, {JobResult::Status::Failed, {}, cause});
    }
    const QString text = QString::fromUtf8(line).left(kLineChars);
    if (line.startsWith("ERROR:"))
        run->errorLine = text;
    else
        run->lastLine = text;
}

void YtdlpBatch::answerHead(Run *run, const YtdlpBatchAnswer &answer) {
    const Request &head = run->requests.at(run->head++);
    if (wanted(head))
        deliver(head, answer);
    run->errorLine.clear();
    run->lastLine.clear();
    if (std::none_of(run->requests.begin() + run->head, run->requests.end(),
                     [this](const Request &q) { return wanted(q); })) {
        // Nothing left to wait for: the run goes, and what waits gets its place.
        retire(run);
        if (!std::exchange(startQueued_, true))
            QTimer::singleShot(0, this, &YtdlpBatch::startRuns);
        return;
    }
    armHead(run);
}

void YtdlpBatch::onTimeLimit(Run *run) {
    const int limitMs = run->requests.at(run->head).timeLimitMs;
    YtdlpBatchAnswer answer{
        JobResult::Status::Failed,
        {},
        QStringLiteral("yt-dlp did not answer within %1 s").arg(limitMs / 1000.0)};
    answer.timedOut = true;
    answerHead(run, answer);
    if (runs_.count(run) > 0)
        restart(run);
}

void YtdlpBatch::onEnded(Run *run, bool crashed, int exitCode) {
    onOutput(run);
    if (runs_.count(run) == 0)
        return;
    if (!run->buffer.isEmpty()) { // a last line without its end
        onLine(run, std::exchange(run->buffer, {}));
        if (runs_.count(run) == 0)
            return;
    }
    const QString name = QFileInfo(run->requests.constFirst().program).fileName();
    QString cause;
    if (crashed)
        cause = QStringLiteral("%1 ended abnormally").arg(name);
    else if (!run->errorLine.isEmpty())
        cause = ReadableYtdlpError(run->errorLine);
    else if (exitCode != 0)
        cause = QStringLiteral("%1 ended with exit code %2").arg(name).arg(exitCode) +
                (run->lastLine.isEmpty() ? QString() : QStringLiteral(": ") + run->lastLine);
    else
        cause = QStringLiteral("yt-dlp gave no answer for the address");
    if (!crashed && exitCode == kUsageError) {
        // Its options are refused: every address of the run would meet the same.
        for (qsizetype i = run->head; i < run->requests.size(); ++i)
            if (wanted(run->requests.at(i)))
                deliver(run->requests.at(i), {JobResult::Status::Failed, {}, cause});
        retire(run);
        return startRuns();
    }
    // The address it ended on fails; the ones after it are read by a new run.
    answerHead(run, {JobResult::Status::Failed, {}, cause});
    if (runs_.count(run) > 0)
        restart(run);
}

void YtdlpBatch::restart(Run *run) {
    QList<Request> rest;
    for (qsizetype i = run->head; i < run->requests.size(); ++i)
        if (wanted(run->requests.at(i)))
            rest.append(run->requests.at(i));
    retire(run);
    pending_ = rest + pending_;
    if (!std::exchange(startQueued_, true))
        QTimer::singleShot(0, this, &YtdlpBatch::startRuns);
}

void YtdlpBatch::retire(Run *run) {
    const auto at = runs_.find(run);
    if (at == runs_.end())
        return;
    std::unique_ptr<Run> gone = std::move(at->second);
    runs_.erase(at);
    gone->limit.stop();
    GroupProcess *process = gone->process.release();
    process->disconnect(this);
    process->killGroup();
    // It may be the one reporting: it goes, reaped, once that has returned.
    process->deleteLater();
}

void YtdlpBatch::deliver(const Request &request, const YtdlpBatchAnswer &answer) {
    live_.erase(request.ticket);
    answering_[request.ticket] = Answering{request.context, request.done, answer};
    QTimer::singleShot(0, this, [this, ticket = request.ticket] {
        const auto at = answering_.find(ticket);
        if (at == answering_.end())
            return; // cancelled meanwhile
        Answering answering = std::move(at->second);
        answering_.erase(at);
        if (answering.context)
            answering.done(answering.answer);
    });
}
