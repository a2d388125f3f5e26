/*
 * Builds the arguments for an ffmpeg run, the text that describes it in the log, and starts the
 * process. The argument list goes to QProcess without a shell, so paths need no quoting there; the
 * quoted text serves readers alone. StartFfmpeg blocks until the child is up and turns a failed
 * start into a log line and a JobError.
 */
#include "media/ffmpegcommand.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/reporter.h"

#include <QProcess>

namespace {

// The longest the calling thread is held while the child starts.
constexpr int kStartWaitMs = 30000;

QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString DefaultFfmpeg() {
    return FindProgram(QStringLiteral("ffmpeg"));
}

// "-b:a  192k" becomes two arguments, the doubled blank adding none. A value that itself holds a
// blank must come through extra. Both stand after the input and before the output, so ffmpeg
// applies them to the output.
QStringList ConversionArguments(const QString &input, const QString &options, const QString &output,
                                const QStringList &extra) {
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), input};
    args += options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args += extra;
    args += output;
    return args;
}

QStringList MetadataArguments(const AudioTags &tags) {
    QStringList args;
    // Key and value form one argument, so blanks in a title do not split it.
    const auto add = [&args](const char *key, const QString &value) {
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    };
    add("title", tags.title);
    add("artist", tags.artist);
    add("date", tags.date);
    add("comment", tags.comment);
    return args;
}

// Leaves out the extra arguments. options is joined to the output as it is, so a blank between
// them has to come from its end.
QString ConversionCommandText(const QString &program, const QString &input, const QString &options,
                              const QString &output) {
    return quoted(program) + QStringLiteral(" -y -i ") + quoted(input) + QLatin1Char(' ') +
           options + quoted(output);
}

void StartFfmpeg(QProcess &process, Reporter &reporter, const QString &program,
                 const QStringList &args) {
    if (program.isEmpty()) {
        const QString why = QStringLiteral("Cannot start ffmpeg: it is neither beside the "
                                           "program nor on PATH");
        reporter.log(why);
        throw JobError(why.toStdString(), CauseKind::Tool);
    }
    // Channel mode and input must be set before start() to affect this child.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(kStartWaitMs)) {
        // The message is composed before kill(), which could change errorString().
        const QString why = QStringLiteral("Cannot start ffmpeg: ") + program +
                            QStringLiteral(" (") + process.errorString() + QLatin1Char(')');
        // After a timeout the child may still be coming up; it is ended and collected before the
        // exception leaves.
        process.kill();
        process.waitForFinished();
        reporter.log(why);
        throw JobError(why.toStdString(), SystemCauseIn(why, CauseKind::Tool));
    }
}
