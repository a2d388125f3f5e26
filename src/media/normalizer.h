#pragma once

#include "core/reporter.h"

#include <QString>

class AudioDecoder;

// Brings the audio ffmpeg produced (job().FfmpFileIn, MP3 or WAV) to full
// scale: one decoding pass finds the peak, a second one scales every block by
// NormalizeDSP and hands it to the encoder of the chosen audio format (rows 0
// to 3: MP3 through lame at 320/192/128/96 kbit/s; row 4: 16-bit PCM WAV).
// Runs on the GUI thread and lets the front end handle events once per block.
class Normalizer {
public:
    explicit Normalizer(Reporter &reporter);

    // The lame executable; by default the one beside the program, else on PATH.
    void setLameProgram(const QString &path) { m_lame = path; }

    // Advances the step, shows "STATUS: Normalizando" and then the progress
    // ("STATUS: " + previous position + "% Normalizing audio..."). The output
    // goes to a temporary name (MP3: FfmpFileNor; WAV: "aoun.wav" in the same
    // folder); FfmpFileIn is pointed at it, so on success the runner moves the
    // normalised file to FfmpFileOut. On cancel (FCancel) or failure the
    // partial output is removed, FfmpFileIn names no existing file, failures
    // are logged with their cause, and the result is false. Clears Normalizar;
    // does not reset the window.
    bool Normalizo();

    // The peak level of the whole stream, 0 to 32768, read from its current
    // position to its end; stops early when FCancel is set. Lets the front end
    // handle events once per block.
    qint32 GetPeak(AudioDecoder &decoder);

private:
    bool normalize();
    bool fail(const QString &cause);

    Reporter &m_reporter;
    QString m_lame;
};
