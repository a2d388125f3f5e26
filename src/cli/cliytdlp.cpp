/*
 * Answers the ytdlp command: status prints what is known about the program in use and returns,
 * while update runs the event loop until the updater finishes or a signal comes. In an update both
 * handlers write the exit code into one local variable and then end the loop; the value given to
 * exit itself is not used.
 */
#include "cli/cliytdlp.h"

#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "cli/interruptwatch.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pipelines/ytdlpstore.h"
#include "pipelines/ytdlpupdate.h"

#include <QCoreApplication>
#include <QDate>

namespace {

// An invalid time, one that was not set, reads "never"; others are turned to UTC, so the text does
// not depend on the machine's time zone.
QString When(const QDateTime &time) {
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))
                          : QCoreApplication::translate("CliYtdlp", "never");
}

int Status() {
    TidyYtdlpFolder();
    const YtdlpChoice choice = ChooseYtdlp();
    if (choice.program.isEmpty())
        PrintLine(stdout, QCoreApplication::translate("CliYtdlp", "yt-dlp in use: none (%1)")
                              .arg(choice.whyMissing));
    else
        PrintLine(stdout,
                  QCoreApplication::translate("CliYtdlp", "yt-dlp in use: %1").arg(choice.program));
    PrintLine(
        stdout,
        QCoreApplication::translate("CliYtdlp", "from: %1").arg(YtdlpSourceText(choice.source)));
    const YtdlpUpdateRecord record = ReadYtdlpUpdateRecord();
    // The version is asked of the program itself, so there must be one; the lines from the record
    // further down do not depend on it.
    if (!choice.program.isEmpty()) {
        const YtdlpVersion version = YtdlpProgramVersion(choice.program);
        if (version.valid())
            PrintLine(stdout, QCoreApplication::translate("CliYtdlp", "version: %1, %2 days old")
                                  .arg(version.text)
                                  .arg(YtdlpAgeDays(version, QDate::currentDate())));
        else
            PrintLine(stdout, QCoreApplication::translate(
                                  "CliYtdlp", "version: unknown (--version named none)"));
    }
    if (!record.version.isEmpty())
        PrintLine(stdout, QCoreApplication::translate("CliYtdlp", "updated: yt-dlp %1 from %2, %3")
                              .arg(record.version, record.from, When(record.installed)));
    // With no check on record this reads "last check: never". Both values go into one arg call, so
    // a percent sign in the outcome is not taken for a placeholder.
    PrintLine(stdout,
              QCoreApplication::translate("CliYtdlp", "last check: %1%2")
                  .arg(When(record.lastCheck), record.lastOutcome.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(", ") + record.lastOutcome));
    return ExitDone;
}

int Update() {
    InterruptWatch interrupts;
    YtdlpUpdate update;
    int code = ExitFailed;
    QObject::connect(&update, &YtdlpUpdate::logLine,
                     [](const QString &line) { PrintLine(stderr, line); });
    QObject::connect(&update, &YtdlpUpdate::finished, [&code](const YtdlpUpdateResult &result) {
        // Refused alone counts as a failure; other outcomes print their cause on standard output
        // and return success.
        if (result.outcome == YtdlpUpdateResult::Outcome::Refused) {
            PrintLine(stderr,
                      QCoreApplication::translate("CliYtdlp", "tavrix-cli: yt-dlp not updated: %1")
                          .arg(result.cause));
            code = ExitFailed;
        } else {
            PrintLine(stdout, result.cause);
            code = ExitDone;
        }
        QCoreApplication::exit(0);
    });
    QObject::connect(&interrupts, &InterruptWatch::interrupted, [&code](int signalNumber) {
        // SIGTERM, number 15, gives 143.
        code = ExitSignalBase + signalNumber;
        QCoreApplication::exit(0);
    });
    update.start();
    QCoreApplication::exec();
    return code;
}

} // namespace

// The whole list must match, so an extra word after "status", or no word at all, ends in the usage
// error.
int RunYtdlpCommand(const QStringList &arguments) {
    if (arguments == QStringList{QStringLiteral("status")})
        return Status();
    if (arguments == QStringList{QStringLiteral("update")})
        return Update();
    PrintLine(stderr, QCoreApplication::translate(
                          "CliYtdlp", "tavrix-cli: ytdlp takes one of: update, status"));
    PrintLine(stderr, QCoreApplication::translate("tavrix-cli",
                                                  "Try 'tavrix-cli --help' for more information."));
    return ExitUsage;
}
