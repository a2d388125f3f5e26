#include "cli/cliargs.h"
#include "cli/clihistory.h"
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/cliytdlp.h"
#include "cli/exitcodes.h"
#include "cli/interruptwatch.h"
#include "core/uilanguage.h"
#include "pageanalysis/networkcontext.h"

#include <QCoreApplication>

// tavrix-cli: the window's check and download from a terminal or a script.
int main(int argc, char **argv) {
    // Before any thread exists, so that none of them (and no child) takes SIGINT.
    InterruptWatch::blockInterrupt();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    // Before the first line is printed: language.cfg, else LANGUAGE, LC_MESSAGES, LANG.
    QString languageWarning;
    const InstalledLanguage language(ConfiguredLanguage(&languageWarning));
    if (!languageWarning.isEmpty())
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + languageWarning);

    // "ytdlp update|status": a command of its own, with its own arguments.
    if (QCoreApplication::arguments().value(1) == QLatin1String("ytdlp")) {
        NetworkContext network;
        return RunYtdlpCommand(QCoreApplication::arguments().mid(2));
    }
    const CliParse parse = ParseCommandLine(QCoreApplication::arguments().mid(1));
    if (!parse.cause.isEmpty()) {
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + parse.cause);
        PrintLine(stderr, QCoreApplication::translate(
                              "tavrix-cli", "Try 'tavrix-cli --help' for more information."));
        return ExitUsage;
    }
    const CliOptions &options = parse.options;
    switch (options.command) {
    case CliCommand::Help:
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return ExitDone;
    case CliCommand::Version:
        PrintLine(stdout, QStringLiteral("tavrix-cli ") + QStringLiteral(TAVRIX_VERSION));
        return ExitDone;
    case CliCommand::ListFormats:
        PrintFormats(options.json);
        return ExitDone;
    case CliCommand::History:
        return RunHistory(options);
    case CliCommand::Check:
    case CliCommand::Download:
    case CliCommand::Queue:
    case CliCommand::Resume:
        break;
    }
    // What every request of the process's one thread shares; it outlives the job.
    NetworkContext network;
    CliJob job(options);
    job.start([](int code) { QCoreApplication::exit(code); });
    return QCoreApplication::exec();
}
