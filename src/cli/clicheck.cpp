// The check command, and the check that starts every download.
#include "cli/clijob.h"
#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "pageanalysis/checkagain.h"

// Keeps the continuation for checkEnded and returns ExitLater as a placeholder; the real exit code
// is whatever the continuation returns, passed on through settle once the check has ended.
int CliJob::startUrls(std::function<int(bool)> then) {
    afterCheck_ = std::move(then);
    checkRepeated_ = false;
    checking_ = true;
    pageCheck_.start(options_.url);
    return ExitLater;
}

void CliJob::checkEnded(const CheckResult &result) {
    // A repeat leaves checking_ set and the continuation waiting, so the caller sees one check,
    // however it came to its end.
    if (CheckAgain(result, checkRepeated_)) {
        checkRepeated_ = true;
        pageCheck_.start(options_.url);
        return;
    }
    checking_ = false;
    settle(guarded([this, found = result.found()] {
        if (!found) {
            reporter_.setStatus(QStringLiteral("STATUS: No videos Found..."));
            return afterCheck_(false);
        }
        // Filled before the continuation runs, since check prints both and downloadChecked picks
        // its quality from them.
        title_ = pageCheck_.title();
        qualities_ = pageCheck_.qualities();
        reporter_.setStatus(QStringLiteral("STATUS: Ready to Download ..."));
        return afterCheck_(true);
    }));
}

int CliJob::check() {
    return startUrls([this](bool found) {
        if (!found)
            return failed(reporter_.lastStatus(), reporter_.lastLogLine());
        view_.finish();
        if (options_.json) {
            PrintJson(report(QStringLiteral("ok")));
            return int(ExitDone);
        }
        PrintLine(stdout, title_);
        // The leading number counts from 0 and can be given back as --quality.
        for (qsizetype i = 0; i < qualities_.size(); ++i)
            PrintLine(stdout, QString::number(i) + QLatin1Char('\t') + qualities_.at(i).label() +
                                  QLatin1Char('\t') + QString::fromUtf8(qualities_.at(i).url));
        return int(ExitDone);
    });
}
