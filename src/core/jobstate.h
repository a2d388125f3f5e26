#pragma once

#include "core/audiooptions.h"

#include <QString>

// The state one running job shares between its steps: the download job, the
// ffmpeg runner and the normaliser. Everything runs on the GUI thread, so
// these are plain fields. The front ends keep their own state (the last
// check's lists, settings paths, the Cancel record) themselves.
struct JobState {
    qint32 step = 0;            // current step of the job
    qint32 stepCount = 0;       // number of steps of the job
    qint32 percent = 0;         // the bar as the job last set it (ShowPercent)
    QString statusSuffix;       // after the percentage, e.g. "% Downloading file..."
    QString convertedFile;      // file the converter writes (temporary)
    QString finalFile;          // final name of the job's result
    QString normalizedFile;     // temporary name of the normalised result
    bool normalize = false;     // the front end may set it while the job runs
    qint32 audioRow = -1;       // the audio format list's row of the job; -1 for a video job
    qint32 duration = 0;        // source length in whole seconds (probe)
    bool encodePending = false; // convertedFile is decoded sound the normaliser still encodes
    QString encodeOptions;      // the audio row's ffmpeg options, for that encode
    AudioOptions audio;         // how the audio job levels and tags its result
    AudioTags tags;             // what the result's tags say (when audio.tags)
};
