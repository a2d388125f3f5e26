/*
 * Does the work of the history command: opens the record of past downloads, carries out one
 * request on it and returns the exit code. The requests are tried in a fixed order, forget,
 * import, export, and the first whose option is set returns, so the listing runs when none of them
 * is given. The entries and an archive exported to "-" go to standard output; notices, counts and
 * errors go to standard error and stay out of a pipe.
 */
#include "cli/clihistory.h"

#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "history/downloadhistory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoreApplication>
#include <cstdio>

namespace {

QJsonObject JsonOf(const HistoryEntry &e) {
    return {{QStringLiteral("id"), e.id},
            {QStringLiteral("page"), e.page},
            {QStringLiteral("videoId"), e.videoId},
            {QStringLiteral("extractor"), e.extractor},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("format"), e.format},
            {QStringLiteral("path"), e.path},
            {QStringLiteral("size"), e.size},
            {QStringLiteral("time"), e.when.toString(Qt::ISODate)}};
}

int Fail(const QString &cause) {
    PrintLine(stderr, QStringLiteral("tavrix-cli: ") + cause);
    return ExitFailed;
}

} // namespace

int RunHistory(const CliOptions &options) {
    QString cause;
    // A null history means it could not be opened, with the reason in cause. A notice, by
    // contrast, comes with a history that did open, so the command says it and goes on.
    const std::unique_ptr<DownloadHistory> history =
        DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
    if (!history)
        return Fail(cause);
    if (!history->notice().isEmpty())
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + history->notice());

    if (!options.forget.isEmpty()) {
        if (options.forget == QLatin1String("all")) {
            // A negative count means the write failed; 0 is a success that found nothing to
            // forget.
            const int gone = history->forgetAll();
            if (gone < 0)
                return Fail(QCoreApplication::translate("CliHistory", "cannot write the history"));
            PrintLine(stderr, QCoreApplication::translate(
                                  "CliHistory", "tavrix-cli: %n entries forgotten", "", gone));
            return ExitDone;
        }
        if (!history->forget(options.forget.toLongLong()))
            return Fail(QCoreApplication::translate("CliHistory", "the history has no entry %1")
                            .arg(options.forget));
        return ExitDone;
    }
    if (!options.importFile.isEmpty()) {
        QFile file(options.importFile);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(QCoreApplication::translate("CliHistory", "cannot read %1: %2")
                            .arg(options.importFile, file.errorString()));
        const int added = history->importArchive(file.readAll());
        if (added < 0)
            return Fail(QCoreApplication::translate("CliHistory", "cannot write the history"));
        PrintLine(stderr, QCoreApplication::translate("CliHistory",
                                                      "tavrix-cli: %n videos imported", "", added));
        return ExitDone;
    }
    if (!options.exportFile.isEmpty()) {
        const QByteArray text = history->exportArchive();
        if (options.exportFile == QLatin1String("-")) {
            // The raw bytes, not PrintLine: that would add a newline and rewrite the text.
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return ExitDone;
        }
        QFile file(options.exportFile);
        // QFile buffers its writes, so a full disk may show only at flush(). The first step that
        // fails ends the chain, and errorString() then tells of that one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text) != text.size() || !file.flush())
            return Fail(QCoreApplication::translate("CliHistory", "cannot write %1: %2")
                            .arg(options.exportFile, file.errorString()));
        return ExitDone;
    }
    const QList<HistoryEntry> entries = history->search(options.search);
    if (options.json) {
        QJsonArray list;
        for (const HistoryEntry &e : entries)
            list.append(JsonOf(e));
        PrintJson(QJsonObject{{QStringLiteral("entries"), list}});
        return ExitDone;
    }
    // The three texts go in by a single arg() call, so a title holding "%4" is printed as it is
    // and not filled with the path. A video without a title shows its extractor and video id
    // instead.
    for (const HistoryEntry &e : entries)
        PrintLine(stdout,
                  QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(e.id)
                      .arg(e.when.toString(Qt::ISODate),
                           e.title.isEmpty() ? e.extractor + QLatin1Char(' ') + e.videoId : e.title,
                           e.path));
    return ExitDone;
}
