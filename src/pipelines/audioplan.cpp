#include "pipelines/audioplan.h"

#include "media/audiotagwriter.h"
#include "pipelines/formattable.h"

#include <QRegularExpression>

AudioPlan PlanAudio(int row, bool normalize, const AudioOptions &options) {
    AudioPlan plan;
    if (row < 0 || row >= kAudioRowCount)
        return plan;
    const FormatRow &format = AudioRow(row);
    const QString extension = QString::fromLatin1(format.extension);
    plan.conversionOptions = QString::fromLatin1(format.arguments);
    plan.convertedExtension = extension;
    switch (options.mode) {
    case AudioOptions::Mode::Peak:
        plan.normalize = normalize && format.normalizable;
        break;
    case AudioOptions::Mode::Loudness:
        // A gain would mean encoding again: the kept sound stays as it is.
        plan.normalize = normalize && row != kOriginalAudioRow;
        break;
    case AudioOptions::Mode::ReplayGain:
        // The kept sound's containers all carry the tags but Matroska's,
        // whose result the normaliser then leaves untagged.
        plan.normalize = normalize && (row == kOriginalAudioRow || CarriesTags(extension));
        return plan; // measured on the converted file itself
    }
    if (plan.normalize) {
        // One lossy generation: ffmpeg decodes, the normaliser encodes once.
        plan.decodeFirst = true;
        plan.conversionOptions = format.normalizable
                                     ? QStringLiteral(" -vn -ar 44100 -ac 2 -acodec pcm_s16le ")
                                     : QStringLiteral(" -vn -acodec pcm_s16le ");
        plan.convertedExtension = QStringLiteral(".wav");
    }
    return plan;
}

QString OriginalAudioExtension(const QString &audioLine) {
    static const QRegularExpression codecOf(QStringLiteral("Audio: ([0-9a-z_]+)"));
    const QString codec = codecOf.match(audioLine).captured(1);
    static const struct {
        const char *codec;
        const char *extension;
    } kContainers[] = {
        {"aac", ".m4a"},    {"alac", ".m4a"}, {"opus", ".opus"},
        {"vorbis", ".ogg"}, {"mp3", ".mp3"},  {"flac", ".flac"},
    };
    for (const auto &container : kContainers)
        if (codec == QLatin1String(container.codec))
            return QString::fromLatin1(container.extension);
    return QStringLiteral(".mka"); // Matroska holds any other sound as it is
}
