#pragma once

#include "core/causekind.h"

#include <QString>

// What a job is doing, told by the step that does it.
enum class JobPhase { Checking, Downloading, Converting, Normalising, Tagging, Placing };

// Normal lines say what happened; Detail lines (rules, the converter's
// verdict and time marks) read like any other in the log, but never explain
// a failure.
enum class LogKind { Normal, Detail };

// The progress sink through which the page analysis, the pipelines and the
// media layer tell whoever runs them (the window, the command-line front end,
// or a test) how a job goes: status text, step, percentage and bytes, log
// lines, the phase and a modal notice. How a job ends is its JobResult, not a call here.
// Implementations run on the GUI thread.
class Reporter {
public:
    virtual ~Reporter() = default;

    // Status line. Plain text; the colour is the front end's business.
    virtual void setStatus(const QString &text) = 0;

    // Progress bar, in percent (0-100). Jobs set it through their
    // JobProgress, which keeps the value they last set; they never read the bar back.
    virtual void setPosition(int percent) = 0;

    // Step label: shows the caption ("Step1/2") and makes the label visible.
    virtual void showStep(const QString &caption) = 0;

    // Log memo: one line per call.
    virtual void log(const QString &line) = 0;
    virtual void logAs(LogKind kind, const QString &line) {
        Q_UNUSED(kind);
        log(line);
    }

    // The step that starts says what the job does now.
    virtual void setPhase(JobPhase phase) { Q_UNUSED(phase); }

    // A notice whose text may come from the network: shown as plain text.
    // A front end that waits for the user shows it later, from its event
    // loop, never inside this call.
    virtual void showMessage(const QString &text) = 0;

    // The notice of a failure the user must hear about at once (a page that
    // is no watch page), by its kind: each front end words it; the bare word
    // "failure" where it has no sentence of its own.
    virtual void showFailure(CauseKind kind) {
        Q_UNUSED(kind);
        showMessage(QStringLiteral("failure"));
    }

    // Byte counts of a running transfer; total is -1 when unknown.
    virtual void transferProgress(qint64 received, qint64 total) {
        Q_UNUSED(received);
        Q_UNUSED(total);
    }

    // News of a running transfer (a retry, the offset it resumes from): the
    // log, and wherever else a front end shows such lines.
    virtual void transferLog(const QString &line) { log(line); }
};
