#include "pipelines/audioplan.h"

#include "media/audiotagwriter.h"
#include "pipelines/formattable.h"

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
        plan.normalize = normalize;
        break;
    case AudioOptions::Mode::ReplayGain:
        plan.normalize = normalize && CarriesTags(extension);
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
