#pragma once

#include <QString>

#include <optional>

// How the audio of a job is brought to level, and whether it is tagged.
struct AudioOptions {
    enum class Mode {
        Peak,       // the loudest sample to full scale (MP3 and WAV rows)
        Loudness,   // a linear gain to an integrated loudness, under a true-peak ceiling
        ReplayGain, // nothing changes; the measured gain is written as tags
    };
    static constexpr double kDefaultTarget = -14.0; // LUFS
    static constexpr double kMinTarget = -30.0;
    static constexpr double kMaxTarget = -5.0;
    static constexpr double kDefaultCeiling = -1.0; // dBTP
    static constexpr double kMinCeiling = -9.0;

    Mode mode = Mode::Peak;
    double targetLufs = kDefaultTarget;
    double ceilingDbtp = kDefaultCeiling;
    bool tags = true; // title, artist, date and the page address in the result
};

// What the result's tags say; an empty field is left out.
struct AudioTags {
    QString title;
    QString artist;
    QString date;    // as the page gives it, e.g. 2024-05-01 or 2024
    QString comment; // the watch page's address
};

// "peak", "loudness", "loudness:-16" (LUFS, -30 to -5), "replaygain"; an
// empty text is peak. Nothing for any other text.
std::optional<AudioOptions> ParseNormalizeMode(const QString &text, const AudioOptions &base = {});

// The mode as the log, the settings file and the CLI name it: "peak",
// "loudness:-14", "replaygain".
QString NormalizeModeText(const AudioOptions &options);

// audio.cfg, beside cfg.txt (whose five lines stay as they are): lines of
// "name=value": normalize=<mode as above>, ceiling=<dBTP, -9 to 0>, tags=1|0.
// A missing file or name keeps the default; *warning says what was ignored.
AudioOptions ReadAudioSettings(const QString &path, QString *warning);
// Writes the three settings (temporary file, then rename), every other line
// kept as it was; false when it cannot.
bool WriteAudioSettings(const QString &path, const AudioOptions &options);

inline QString AudioSettingsName() {
    return QStringLiteral("audio.cfg");
}
