#pragma once

#include <QString>

// The state one running job shares between its steps: the download job, the
// ffmpeg runner and the normaliser. Everything runs on the GUI thread, so
// these are plain fields. The front ends keep their own state (the last
// check's lists, settings paths, the Cancel record) themselves.
struct JobState {
    qint32 Paso = 0;         // current step of the job
    qint32 Pasos = 0;        // number of steps of the job
    qint32 Percent = 0;      // the bar as the job last set it (ShowPercent)
    QString Status2;         // status suffix after the percentage, e.g. "% Downloading file..."
    QString FfmpFileIn;      // file the converter writes (temporary)
    QString FfmpFileOut;     // final name of the job's result
    QString FfmpFileNor;     // temporary name of the normalised MP3
    bool Normalizar = false; // the front end may set it while the job runs
    qint32 AudioRow = -1;    // the audio format list's row of the job; -1 for a video job
    qint32 Duration = 0;     // source length in whole seconds (probe)
};
