#include "core/audiooptions.h"

#include "core/settingsfile.h"

#include <QSaveFile>

namespace {

std::optional<double> number(const QString &text, double low, double high) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AudioOptions> ParseNormalizeMode(const QString &text, const AudioOptions &base) {
    AudioOptions options = base;
    const QString mode = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const bool hasValue = text.contains(QLatin1Char(':'));
    if ((mode.isEmpty() || mode == QLatin1String("peak")) && !hasValue) {
        options.mode = AudioOptions::Mode::Peak;
    } else if (mode == QLatin1String("replaygain") && !hasValue) {
        options.mode = AudioOptions::Mode::ReplayGain;
    } else if (mode == QLatin1String("loudness")) {
        options.mode = AudioOptions::Mode::Loudness;
        options.targetLufs = AudioOptions::kDefaultTarget;
        if (hasValue) {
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
    // A settings file is a few lines; anything longer is not one.
    const SettingsFile file = ReadSettingsFile(path, 64 * 1024);
    if (!file.problem.isEmpty()) {
        *warning = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.problem;
        return options;
    }
    for (const QByteArray &raw : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        bool understood = line.contains(QLatin1Char('='));
        if (understood && name == QLatin1String("normalize")) {
            const auto parsed = ParseNormalizeMode(value, options);
            understood = parsed.has_value();
            if (parsed)
                options = *parsed;
        } else if (understood && name == QLatin1String("ceiling")) {
            const auto ceiling = number(value, AudioOptions::kMinCeiling, 0.0);
            understood = ceiling.has_value();
            if (ceiling)
                options.ceilingDbtp = *ceiling;
        } else if (understood && name == QLatin1String("tags") &&
                   (value == QLatin1String("1") || value == QLatin1String("0"))) {
            options.tags = value == QLatin1String("1");
        } else {
            understood = false;
        }
        if (!understood)
            *warning = path + QStringLiteral(": ignored \"") + SettingsExcerpt(raw.trimmed()) +
                       QStringLiteral("\" (expected normalize=peak|loudness[:LUFS]|replaygain, "
                                      "ceiling=-9 to 0, tags=1|0)");
    }
    return options;
}

bool WriteAudioSettings(const QString &path, const AudioOptions &options) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("normalize=") + NormalizeModeText(options) +
                         QStringLiteral("\nceiling=") + QString::number(options.ceilingDbtp) +
                         QStringLiteral("\ntags=") + (options.tags ? "1" : "0") + QLatin1Char('\n');
    file.write(text.toUtf8());
    return file.commit();
}
