// The check command, and the check that starts every download.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/exitcodes.h"

#include <QEventLoop>
#include <QScopedValueRollback>

CheckResult CliJob::runCheck() {
    const QScopedValueRollback<bool> checking(checking_, true);
    QEventLoop waiting;
    CheckResult result;
    QObject::connect(&pageCheck_, &PageCheck::finished, &waiting, [&](const CheckResult &end) {
        result = end;
        waiting.quit();
    });
    pageCheck_.start(options_.url);
    waiting.exec();
    return result;
}

bool CliJob::startUrls() {
    CheckResult result = runCheck();
    // As Check Url: a second run when the first found nothing, unless
    // yt-dlp's answer about the page would only be repeated.
    if (result.status == CheckStatus::NotFound && !result.final)
        result = runCheck();
    if (!result.found()) {
        reporter_.setStatus(QStringLiteral("STATUS: No videos Found..."));
        return false;
    }
    title_ = pageCheck_.title();
    qualities_ = pageCheck_.qualities();
    reporter_.setStatus(QStringLiteral("STATUS: Ready to Download ..."));
    return true;
}

int CliJob::check() {
    if (!startUrls())
        return failed(reporter_.lastStatus(), reporter_.lastLogLine());
    view_.finish();
    if (options_.json) {
        PrintJson(report(QStringLiteral("ok")));
        return ExitDone;
    }
    PrintLine(stdout, title_);
    for (qsizetype i = 0; i < qualities_.size(); ++i)
        PrintLine(stdout, QString::number(i) + QLatin1Char('\t') + qualities_.at(i).label() +
                              QLatin1Char('\t') + QString::fromUtf8(qualities_.at(i).url));
    return ExitDone;
}
