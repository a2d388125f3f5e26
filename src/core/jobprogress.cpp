#include "core/jobprogress.h"

void JobProgress::setStepCount(int count) {
    reporter_.job().stepCount = count;
    reporter_.job().step = 0;
    reporter_.job().percent = 0;
}

int JobProgress::stepCount() const {
    return reporter_.job().stepCount;
}

void JobProgress::advance() {
    AdvanceStep(reporter_);
}

void JobProgress::setSuffix(const QString &suffix) {
    reporter_.job().statusSuffix = suffix;
}

QString JobProgress::suffix() const {
    return reporter_.job().statusSuffix;
}

int JobProgress::percent() const {
    return reporter_.job().percent;
}

void JobProgress::setBar(int percent) {
    ShowPercent(reporter_, percent);
}

void JobProgress::showStatus(int percent) {
    reporter_.setStatus(PercentStatus(percent, suffix()));
}

void JobProgress::show(int percent) {
    showStatus(this->percent());
    setBar(percent);
}
