/*
 * Sends what a job reports out as Qt signals and then calls the follower, if one is set, with the
 * same arguments. Slots connected directly therefore run before the follower does.
 */
#include "pipelines/itemreporter.h"

void ItemReporter::setStatus(const QString &text) {
    emit status(text);
    if (follower_)
        follower_->setStatus(text);
}

void ItemReporter::setPosition(int percent) {
    emit position(percent);
    if (follower_)
        follower_->setPosition(percent);
}

void ItemReporter::showStep(const QString &caption) {
    emit step(caption);
    if (follower_)
        follower_->showStep(caption);
}

void ItemReporter::log(const QString &line) {
    emit logLine(line);
    if (follower_)
        follower_->log(line);
}

// The signal carries only the text; the kind reaches the follower alone.
void ItemReporter::logAs(LogKind kind, const QString &line) {
    emit logLine(line);
    if (follower_)
        follower_->logAs(kind, line);
}

void ItemReporter::setPhase(JobPhase now) {
    emit phase(now);
    if (follower_)
        follower_->setPhase(now);
}

void ItemReporter::showMessage(const QString &text) {
    emit logLine(text);
    if (follower_)
        follower_->showMessage(text);
}

// Has no signal of its own: without a follower the byte counts go nowhere.
void ItemReporter::transferProgress(qint64 received, qint64 total) {
    if (follower_)
        follower_->transferProgress(received, total);
}

// Emits two signals for one line, so a receiver connected to both gets it twice.
void ItemReporter::transferLog(const QString &line) {
    emit logLine(line);
    emit transferLine(line);
    if (follower_)
        follower_->transferLog(line);
}
