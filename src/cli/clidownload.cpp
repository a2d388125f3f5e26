// The download command: one job exactly as the window's Download runs it.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "core/downloadfolder.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/joblock.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

int CliJob::download() {
    const bool folderGiven = !options_.folder.isEmpty();
    // A relative --to is taken from the working folder, so the printed path can be used anywhere.
    const QString folderText =
        folderGiven ? QDir(options_.folder).absolutePath() : settingsFolder();
    // As at the window's start; a folder named with --to is never made.
    if (QString why;
        !folderGiven && !MakeDefaultDownloadFolder(folderText, reporter_.job().MyAppExe, &why))
        view_.message(QStringLiteral("tavrix-cli: ") + why);
    if (!QFileInfo(folderText).isDir()) {
        view_.finish();
        PrintLine(stderr,
                  QStringLiteral("tavrix-cli: the target folder does not exist: ") + folderText);
        // A folder named on the command line is the caller's mistake.
        return folderGiven ? ExitUsage : ExitFailed;
    }

    if (!startUrls())
        return failed(reporter_.lastStatus(), reporter_.lastLogLine());

    QString why;
    quality_ = pickQuality(&why);
    if (quality_ < 0) {
        view_.finish();
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + why);
        return ExitUsage;
    }
    if (title_.isEmpty())
        return failed(QStringLiteral("STATUS: Errors. See Red markers and correct ..."),
                      QStringLiteral("the page gives no title to name the file by"));
    const QString target = DownloadTarget(folderText, title_, labels_.at(quality_));

    JobLock lock;
    const bool locked = lock.acquire(
        [this] {
            view_.message(QStringLiteral("tavrix-cli: waiting for another Tavrix job to end ..."));
        },
        [this] { return !interrupted(); });
    if (interrupted())
        return interruptedExit();
    if (!locked)
        throw JobError("cannot lock the temporary folder");

    JobState &state = reporter_.job();
    state.FCancel = false;
    reporter_.audioRow = options_.kind == CliKind::Audio ? options_.row : -1;
    reporter_.setStatus(QStringLiteral("STATUS: Starting Download ..."));

    bool ended = false;
    bool success = false;
    QEventLoop waiting;
    QObject::connect(&Pipeline, &Pipelines::jobEnded, &waiting,
                     [&](bool ok, const QString &finalPath) {
                         ended = true;
                         success = ok;
                         result_ = finalPath;
                         waiting.quit();
                     });

    const QString &address = urls_.at(quality_);
    Pipeline.setYtdlpPick(
        PickYtdlp(Youtube.DameYtdlp(), quality_, options_.kind == CliKind::Audio));
    if (options_.kind == CliKind::Video)
        Pipeline.DoDownloadVideo(address, target, folderText, options_.row);
    else
        Pipeline.DoDownloadVideo2(address, target, folderText, options_.row, options_.normalize);

    // A conversion goes on in the runner after the call has returned.
    if (!ended && !interrupted() && Runner.running()) {
        waiting_ = &waiting;
        waiting.exec();
        waiting_ = nullptr;
    }

    if (ended && success) {
        // Done before a late interrupt could stop it: the file is complete and stays.
        view_.finish();
        if (options_.json)
            PrintJson(report(QStringLiteral("ok")));
        else
            PrintLine(stdout, result_);
        return ExitDone;
    }
    if (interrupted()) {
        if (Runner.running())
            Pipeline.Cancel();
        return interruptedExit();
    }
    if (!ended)
        return failed(QStringLiteral("STATUS: ERROR"),
                      QStringLiteral("the job stopped before its end"));
    return failed(reporter_.lastStatus(), reporter_.lastLogLine());
}
