#pragma once

#include "media/mediaprobe.h"

#include <QSignalSpy>

// The probe run to its end, as a job runs it: the piece SId of its report, or
// "no end" when finished() never came.
inline QString ProbePiece(Reporter &reporter, int SId, const QString &file,
                          const QString &program = {}, int timeLimitMs = kProbeTimeLimitMs) {
    MediaProbe probe(reporter);
    probe.setProgram(program);
    probe.setTimeLimit(timeLimitMs);
    QSignalSpy ended(&probe, &MediaProbe::finished);
    probe.start(file);
    if (!ended.wait(timeLimitMs + 30000))
        return QStringLiteral("no end");
    return ReadVideoMeta(reporter, SId, ended.first().at(1).toByteArray());
}
