/*
 * Converts the audio settings between text and AudioOptions, both as a single mode text and as a
 * file of name=value lines. Reading starts from the defaults and lets each accepted line replace
 * its own setting, while a refused value leaves the options untouched. Writing goes through
 * NormalizeModeText, whose words ParseNormalizeMode reads back.
 */
#include "core/audiooptions.h"

#include "core/settingsfile.h"

namespace {

std::optional<double> number(const QString &text, double low, double high) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Both bounds are allowed: a ceiling of exactly -9 or 0 passes, -9.5 does not.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AudioOptions> ParseNormalizeMode(const QString &text, const AudioOptions &base) {
    // Only the mode and, for loudness, the target change; ceiling and tags come through from base.
    AudioOptions options = base;
    const QString mode = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const bool hasValue = text.contains(QLatin1Char(':'));
    if ((mode.isEmpty() || mode == QLatin1String("peak")) && !hasValue) {
        options.mode = AudioOptions::Mode::Peak;
    } else if (mode == QLatin1String("replaygain") && !hasValue) {
        options.mode = AudioOptions::Mode::ReplayGain;
    } else if (mode == QLatin1String("loudness")) {
        options.mode = AudioOptions::Mode::Loudness;
        // A bare "loudness" means -14 even when base carries another target, say -20.
        options.targetLufs = AudioOptions::kDefaultTarget;
        if (hasValue) {
            // Takes everything after the first colon, so "loudness:" (empty) and "loudness:-16:2"
            // are no numbers and are refused.
            const auto target = number(text.section(QLatin1Char(':'), 1), AudioOptions::kMinTarget,
                                       AudioOptions::kMaxTarget);
            if (!target)
                return std::nullopt;
            options.targetLufs = *target;
        }
    } else {
        return std::nullopt;
    }
    return options;
}

QString NormalizeModeText(const AudioOptions &options) {
    switch (options.mode) {
    case AudioOptions::Mode::Peak:
        return QStringLiteral("peak");
    case AudioOptions::Mode::Loudness:
        return QStringLiteral("loudness:") + QString::number(options.targetLufs);
    case AudioOptions::Mode::ReplayGain:
        return QStringLiteral("replaygain");
    }
    return {};
}

AudioOptions ReadAudioSettings(const QString &path, QString *warning) {
    AudioOptions options;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &bytes) {
            const QString value = QString::fromUtf8(bytes);
            if (name == "normalize") {
                // The options read so far serve as base, so a ceiling or tags line that came
                // earlier survives this one.
                const auto parsed = ParseNormalizeMode(value, options);
                if (parsed)
                    options = *parsed;
                return parsed.has_value();
            }
            if (name == "ceiling") {
                const auto ceiling = number(value, AudioOptions::kMinCeiling, 0.0);
                if (ceiling)
                    options.ceilingDbtp = *ceiling;
                return ceiling.has_value();
            }
            // Just the single characters 1 and 0 count; "true" falls through to the refusal below.
            if (name == "tags" && (bytes == "1" || bytes == "0")) {
                options.tags = bytes == "1";
                return true;
            }
            return false;
        },
        QStringLiteral("normalize=peak|loudness[:LUFS]|replaygain, ceiling=-9 to 0, tags=1|0"),
        warning);
    return options;
}

bool WriteAudioSettings(const QString &path, const AudioOptions &options) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(old,
                                 {{"normalize", "normalize=" + NormalizeModeText(options).toUtf8()},
                                  {"ceiling", "ceiling=" + QByteArray::number(options.ceilingDbtp)},
                                  {"tags", options.tags ? "tags=1" : "tags=0"}},
                                 KeyValueName);
    });
}
