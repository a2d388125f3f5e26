// The check command, and the check that starts every download.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/exitcodes.h"

#include <QScopedValueRollback>

bool CliJob::startUrls() {
    reporter_.job().FCancel = false;
    bool found = false;
    {
        const QScopedValueRollback<bool> checking(checking_, true);
        found = Youtube.StartUrls(options_.url) || Youtube.StartUrls(options_.url);
    }
    if (!found) {
        reporter_.setStatus(QStringLiteral("STATUS: No videos Found..."));
        return false;
    }
    title_ = Youtube.DameTitle();
    labels_ = Youtube.DameTip();
    urls_ = Youtube.DameUrls();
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
    for (qsizetype i = 0; i < labels_.size(); ++i)
        PrintLine(stdout, QString::number(i) + QLatin1Char('\t') + labels_.at(i) +
                              QLatin1Char('\t') + urls_.value(i));
    return ExitDone;
}
