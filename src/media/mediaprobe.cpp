/*
 * Runs ffmpeg on a file under a time limit and turns the text it prints into a few fields. start()
 * launches the child and then the timer; a normal end, a kill by the timer and a kill by cancel()
 * all arrive at ended(), where two flags tell them apart before finished() is emitted.
 * ReadMediaReport() is a separate step that works on the report alone and needs no probe.
 */
#include "media/mediaprobe.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "core/childprocess.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegprogress.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kError = QStringLiteral("error");

// Two characters from a 1-based column, 0 when they are not a number.
int column(const QString &line, int from) {
    bool ok = false;
    const int value = line.mid(from - 1, 2).toInt(&ok, 10);
    return ok ? value : 0;
}

QStringList reportLines(const QByteArray &report) {
    // The CR LF pair comes first, so a Windows line end splits once and adds no blank line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(report).split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

MediaReport ReadMediaReport(Reporter &reporter, const QByteArray &report) {
    MediaReport pieces;
    reporter.logAs(LogKind::Detail, QStringLiteral("------BUSCO DURACION-----"));
    for (const QString &line : reportLines(report)) {
        reporter.log(line);
        // The four tests are independent, and a later matching line replaces an earlier one.
        if (line.contains(QStringLiteral("Input #0")))
            pieces.inputLine = TrimControls(line);
        if (line.contains(QStringLiteral("Duration:")))
            pieces.duration = TrimControls(line);
        if (line.contains(QStringLiteral("Video:")))
            pieces.videoLine = TrimControls(line);
        if (line.contains(QStringLiteral("Audio:")))
            pieces.audioLine = TrimControls(line);
    }
    for (QString *piece :
         {&pieces.inputLine, &pieces.duration, &pieces.videoLine, &pieces.audioLine}) {
        if (piece->isEmpty())
            *piece = kError;
    }

    if (pieces.duration != kError) {
        // "Duration: hh:mm:ss.ff, ...": the hundredths are dropped.
        const qint32 hours = column(pieces.duration, 11);
        const qint32 minutes = column(pieces.duration, 14);
        const qint32 seconds = column(pieces.duration, 17);
        // "Duration: 01:02:03.45" has 01 at column 11, 02 at 14 and 03 at 17: 3600 + 120 + 3 =
        // 3723. For "Duration: N/A" the columns read 0, so seconds is 0, not unset.
        pieces.seconds = hours * 3600 + minutes * 60 + seconds;
        pieces.duration = QString::number(*pieces.seconds);
        reporter.log(QStringLiteral("   Duracion : ") + pieces.duration + QStringLiteral("-----"));
    } else {
        // seconds stays unset, which tells this 1000 from one that was read.
        pieces.duration = QStringLiteral("1000");
    }

    return pieces;
}

MediaProbe::MediaProbe(Reporter &reporter, QObject *parent) : QObject(parent), reporter_(reporter) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        reporter_.log(QStringLiteral("ffmpeg did not finish describing the file in time: ") +
                      file_);
        // Set before the kill, so ended() keeps what was printed up to now.
        timedOut_ = true;
        process_.kill();
    });
    connect(&process_, &QProcess::finished, this, &MediaProbe::ended);
}

MediaProbe::~MediaProbe() {
    // Ended here, not by QProcess's destructor, so no signal reaches a half-destroyed probe.
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

void MediaProbe::start(const QString &FileName) {
    file_ = FileName;
    timedOut_ = false;
    cancelled_ = false;
    const QString program = program_.isEmpty() ? DefaultFfmpeg() : program_;
    DieWithUs(process_);
    StartFfmpeg(process_, reporter_, program,
                {QStringLiteral("-y"), QStringLiteral("-i"), FileName});
    // Reached only once StartFfmpeg has returned, so a start that throws does not start the timer.
    limit_.start(timeLimitMs_);
}

void MediaProbe::cancel() {
    if (process_.state() == QProcess::NotRunning)
        return;
    cancelled_ = true;
    process_.kill();
}

void MediaProbe::ended() {
    limit_.stop();
    QByteArray report = process_.readAll();
    // Tested first: a cancel outranks a timeout, and the killed child is not logged as a crash.
    if (cancelled_) {
        emit finished(true, {});
        return;
    }
    // The timer's own kill is an abnormal exit too; timedOut_ keeps its partial report from being
    // cleared.
    if (!timedOut_ && process_.exitStatus() != QProcess::NormalExit) {
        // A description cut short by a crash is not trusted: it reads as none.
        reporter_.log(QStringLiteral("ffmpeg ended abnormally (crashed or killed) while "
                                     "describing the file: ") +
                      file_);
        report.clear();
    }
    emit finished(false, report);
}
