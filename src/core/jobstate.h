#pragma once

#include <QString>
#include <QStringList>

// The state one job shares between the window, the pipelines, the ffmpeg
// runner and the normaliser. Everything runs on the GUI thread, so these are
// plain fields. A running job hears Cancel through its own CancelToken;
// FCancel and Cancelado only record the front end's Cancel and its reset.
struct JobState {
    bool FCancel = false;   // Cancel pressed (or the window reset); cleared by the next command
    bool Cancelado = false; // set by the window's one-shot cancel timer
    qint32 Paso = 0;        // current step of the job
    qint32 Pasos = 0;       // number of steps of the job
    QString Status2;        // status suffix after the percentage, e.g. "% Downloading file..."
    QString FfmpFileIn;     // file the converter writes (temporary)
    QString FfmpFileOut;    // final name of the job's result
    QString FfmpFileNor;    // temporary name of the normalised MP3
    bool Normalizar = false;
    qint32 Duration = 0; // source length in whole seconds (probe)
    QString FfmpegP;     // the converter prefix as written to the log
    QStringList Urls;    // stream addresses of the last successful check
    QStringList Tipos;   // quality labels of the last successful check
    qint32 Peak = 0;     // peak level found by the normaliser's scan
    QString Fitxer;      // full path of cfg.txt
    QString MyAppExe;    // default download folder
};
