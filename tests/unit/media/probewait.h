#pragma once

#include "media/mediaprobe.h"

#include <QSignalSpy>

// The probe run to its end, as a job runs it: its report read, or every
// piece "no end" when finished() never came.
inline MediaReport ProbeReport(Reporter &reporter, const QString &file, const QString &program = {},
                               int timeLimitMs = kProbeTimeLimitMs) {
    MediaProbe probe(reporter);
    probe.setProgram(program);
    probe.setTimeLimit(timeLimitMs);
    QSignalSpy ended(&probe, &MediaProbe::finished);
    probe.start(file);
    if (!ended.wait(timeLimitMs + 30000))
        return {"no end", "no end", "no end", "no end", {}};
    return ReadMediaReport(reporter, ended.first().at(1).toByteArray());
}
