#include "media/mediaprobe.h"

#include "core/fileutil.h"
#include "core/reporter.h"
#include "media/childprocess.h"
#include "media/ffmpegcommand.h"
#include "media/ffmpegprogress.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace {

const QString kError = QStringLiteral("error");

// Two characters from a 1-based column, 0 when they are not a number.
int column(const QString &line, int from) {
    bool ok = false;
    const int value = line.mid(from - 1, 2).toInt(&ok, 10);
    return ok ? value : 0;
}

QStringList reportLines(const QByteArray &report) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(report).split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString ReadVideoMeta(Reporter &reporter, int SId, const QByteArray &report) {
    QString InpStr, DurStr, VidStr, AudStr;
    reporter.log(QStringLiteral("------BUSCO DURACION-----"));
    for (const QString &line : reportLines(report)) {
        reporter.log(line);
        if (Str_Contains(QStringLiteral("Input #0"), line))
            InpStr = TrimControls(line);
        if (Str_Contains(QStringLiteral("Duration:"), line))
            DurStr = TrimControls(line);
        if (Str_Contains(QStringLiteral("Video:"), line))
            VidStr = TrimControls(line);
        if (Str_Contains(QStringLiteral("Audio:"), line))
            AudStr = TrimControls(line);
    }
    for (QString *piece : {&InpStr, &DurStr, &VidStr, &AudStr}) {
        if (piece->isEmpty())
            *piece = kError;
    }

    if (DurStr != kError) {
        // "Duration: hh:mm:ss.ff, ...": the hundredths are dropped.
        const qint32 Hour = column(DurStr, 11);
        const qint32 Min = column(DurStr, 14);
        const qint32 Sec = column(DurStr, 17);
        reporter.job().Duration = Hour * 3600 + Min * 60 + Sec;
        DurStr = QString::number(reporter.job().Duration);
        reporter.log(QStringLiteral("   Duracion : ") + DurStr + QStringLiteral("-----"));
    } else {
        DurStr = QStringLiteral("1000");
    }

    switch (SId) {
    case 1:
        return InpStr;
    case 2:
        return DurStr;
    case 3:
        return VidStr;
    case 4:
        return AudStr;
    default:
        return kError;
    }
}

QString GetVideoMeta(Reporter &reporter, int SId, const QString &FileName,
                     const QString &ffmpegProgram, int timeLimitMs) {
    const QString program = ffmpegProgram.isEmpty() ? DefaultFfmpeg() : ffmpegProgram;
    QProcess Proc;
    QEventLoop loop;
    QObject::connect(&Proc, &QProcess::finished, &loop, &QEventLoop::quit);
    DieWithUs(Proc);
    StartFfmpeg(Proc, reporter, program, {QStringLiteral("-y"), QStringLiteral("-i"), FileName});

    if (Proc.state() != QProcess::NotRunning) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeLimitMs);
        // The window repaints but takes no input: the probe is short and has no cancel.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (Proc.state() != QProcess::NotRunning) {
        reporter.log(QStringLiteral("ffmpeg did not finish describing the file in time: ") +
                     FileName);
        Proc.kill();
        Proc.waitForFinished();
    } else if (Proc.exitStatus() != QProcess::NormalExit) {
        // A description cut short by a crash is not trusted: it reads as none.
        reporter.log(QStringLiteral("ffmpeg ended abnormally (crashed or killed) while "
                                    "describing the file: ") +
                     FileName);
        Proc.readAll();
        return ReadVideoMeta(reporter, SId, {});
    }
    return ReadVideoMeta(reporter, SId, Proc.readAll());
}
