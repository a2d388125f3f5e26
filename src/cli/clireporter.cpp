/*
 * Passes what the engine reports straight on to the progress view and keeps a short tail of the
 * log, from which lastLogLine later picks the reason for a failure. log and transferLog both end
 * up in logAs, the one place where entries are stored and trimmed. Messages for the user go
 * through the view too, under the program's name.
 */
#include "cli/clireporter.h"

#include <QRegularExpression>

namespace {
constexpr int kLogKept = 40;
} // namespace

CliReporter::CliReporter(ProgressView &view) : view_(view) {}

void CliReporter::setStatus(const QString &text) {
    status_ = text;
    view_.setStatus(text);
}

void CliReporter::setPosition(int percent) {
    view_.setBar(percent);
}

void CliReporter::showStep(const QString &caption) {
    view_.setStep(caption);
}

void CliReporter::log(const QString &line) {
    logAs(LogKind::Normal, line);
    // The normaliser's summary: which mode ran and the loudness before and after.
    if (line.startsWith(QLatin1String("Normalize mode ")))
        view_.message(QStringLiteral("tavrix-cli: ") + line);
}

void CliReporter::logAs(LogKind kind, const QString &line) {
    log_.append({kind, line});
    // The 41st entry pushes out the oldest.
    if (log_.size() > kLogKept)
        log_.removeFirst();
}

void CliReporter::showMessage(const QString &text) {
    view_.message(QStringLiteral("tavrix-cli: ") + text);
}

void CliReporter::transferProgress(qint64 received, qint64 total) {
    view_.setTransfer(received, total);
}

void CliReporter::transferLog(const QString &line) {
    log(line);
    view_.message(QStringLiteral("tavrix-cli: ") + line);
}

QString CliReporter::lastLogLine() const {
    for (auto entry = log_.crbegin(); entry != log_.crend(); ++entry) {
        // The runner's own verdict lines, rules and time marks say nothing about the cause.
        if (entry->kind == LogKind::Detail)
            continue;
        // One entry can hold several lines, and a carriage return ends one too: "bad file\r\n \n"
        // gives "bad file" and a blank, and the backward walk skips the blank.
        const QStringList lines =
            entry->text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
        for (auto line = lines.crbegin(); line != lines.crend(); ++line)
            if (const QString text = line->trimmed(); !text.isEmpty())
                return text;
    }
    // Empty when only Detail entries or blanks are kept.
    return {};
}

QString FailureStatus(const JobResult &result) {
    return result.kind == CauseKind::Conversion
               ? QStringLiteral("STATUS: ERROR")
               : QStringLiteral("STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again.");
}
