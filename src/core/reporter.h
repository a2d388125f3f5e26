#pragma once

#include "core/jobstate.h"

#include <QString>

// The one interface through which the page analysis, the pipelines and the
// media layer talk to whoever runs them: the window, the command-line front
// end, or a test. Implementations run on the GUI thread.
class Reporter {
public:
    virtual ~Reporter() = default;

    virtual JobState &job() = 0;

    // Status line. Plain text; the colour is the front end's business.
    virtual void setStatus(const QString &text) = 0;

    // Progress bar.
    virtual int position() const = 0;
    virtual void setPosition(int value) = 0;
    virtual int maximum() const = 0;
    virtual void setMaximum(int value) = 0;

    // Step label: shows the caption ("Step1/2") and makes the label visible.
    virtual void showStep(const QString &caption) = 0;

    // Log memo: one line per call.
    virtual void log(const QString &line) = 0;

    // The caption in front of the address field, cleared at the end of every converter run.
    virtual void clearUrlCaption() = 0;

    // A modal notice whose text may come from the network: shown as plain text.
    virtual void showMessage(const QString &text) = 0;

    // Back to the ready state; ends the job and sets FCancel.
    virtual void cancelTexts() = 0;

    // The running job's row of the audio format list, as chosen when the job
    // started (-1: none).
    virtual int audioFormatIndex() const = 0;

    // Byte counts of a running transfer; total is -1 when unknown.
    virtual void transferProgress(qint64 received, qint64 total) {
        Q_UNUSED(received);
        Q_UNUSED(total);
    }

    // News of a running transfer (a retry, the offset it resumes from): the
    // log, and wherever else a front end shows such lines.
    virtual void transferLog(const QString &line) { log(line); }
};

// Advances the step counter and shows "Step" + Paso + "/" + Pasos.
void IncPaso(Reporter &reporter);

// A running step's status line: "STATUS: " + percent + suffix, the suffix
// being the step's Status2 ("% Downloading file...").
QString PercentStatus(int percent, const QString &suffix);
