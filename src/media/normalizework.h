#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class AudioDecoder;

// How a normalisation ended. path is the normalised file when it is Done;
// otherwise the name it would have had, which then names no file.
struct NormalizeResult {
    enum class Outcome { Done, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString cause; // why it failed
    QString path;
    qint32 peak = 0; // the level the scan found, 0 to 32768 (Done)
};

// One normalisation as the worker thread sees it: everything it needs, read
// on the GUI thread when the job starts.
struct NormalizeTask {
    QString input;  // ffmpeg's output, MP3 or WAV
    QString output; // the temporary name of a normalised MP3 (WAV: "aoun.wav" beside it)
    QString lame;   // the lame executable; empty when none was found
    int row = -1;   // the audio format list's row: 0-3 MP3 through lame, 4 WAV
};

// What the work tells as it goes, called on the worker thread in this order:
// (MP3) the lame command line once the peak scan is over, block per block,
// and done when every sample has been handed to the encoder.
struct NormalizeEvents {
    std::function<void(const QString &line)> log;
    std::function<void(int percent)> block;
    std::function<void()> done;
};

// The peak level of the whole stream, 0 to 32768, read from its current
// position to its end; stops early once cancelled is set.
qint32 GetPeak(AudioDecoder &decoder, const std::atomic_bool &cancelled);

// Brings task.input to full scale in a temporary file: one decoding pass finds the
// peak, a second one scales every block by NormalizeDSP and hands it to the
// encoder of the row. cancelled is looked at between blocks and while lame
// catches up. The output exists afterwards only when the result is Done;
// lame has ended whatever the result. Blocks, and throws JobError when no
// temporary name can be made: run it on a worker thread.
NormalizeResult NormalizeAudio(const NormalizeTask &task, const std::atomic_bool &cancelled,
                               const NormalizeEvents &events);
