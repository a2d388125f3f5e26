/*
 * Runs ffmpeg as a blocking child process whose error output passes through to this program's own,
 * and kills it if it outlasts the wait.
 */
#include "demoffmpeg.h"

#include <QProcess>

bool RunDemoFfmpeg(const QString &ffmpeg, const QStringList &args) {
    if (ffmpeg.isEmpty())
        return false;
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(ffmpeg, args);
    const bool ok = run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit &&
                    run.exitCode() == 0;
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished();
    }
    return ok;
}
