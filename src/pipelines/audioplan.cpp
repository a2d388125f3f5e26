#include "pipelines/audioplan.h"

#include "media/audiotagwriter.h"
#include "pipelines/formattable.h"

#include <QRegularExpression>

namespace {

// What the row's own options say of one setting ("-ac 2"); empty when nothing.
QString optionOf(const QString &arguments, const QString &name) {
    const QStringList words = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(name);
    return at >= 0 && at + 1 < words.size() ? words.at(at + 1) : QString();
}

// The mixing of every row: ffmpeg's matrix, its sums held to full scale,
// in float; a codec of at most two channels keeps mono as it is.
QString mixing(const FormatRow &format) {
    QString filter = QStringLiteral("aresample=rematrix_maxval=1:internal_sample_fmt=fltp");
    if (format.maxChannels == 2)
        filter += QStringLiteral(",aformat=channel_layouts=mono|stereo");
    return QStringLiteral(" -af ") + filter;
}

// ffmpeg copies no tag of the source and adds none of its own.
const QString kNoSourceTags =
    QStringLiteral(" -map_metadata -1 -fflags +bitexact -flags:a +bitexact ");

} // namespace

QString RowLayoutOptions(int row) {
    const FormatRow &format = AudioRow(row);
    const QString arguments = QString::fromLatin1(format.arguments);
    QString options = mixing(format);
    for (const QString name : {QStringLiteral("-ac"), QStringLiteral("-ar")})
        if (const QString value = optionOf(arguments, name); !value.isEmpty())
            options += QLatin1Char(' ') + name + QLatin1Char(' ') + value;
    return options + QLatin1Char(' ');
}

AudioPlan PlanAudio(int row, bool normalize, const AudioOptions &options) {
    AudioPlan plan;
    if (row < 0 || row >= kAudioRowCount)
        return plan;
    const FormatRow &format = AudioRow(row);
    const QString extension = QString::fromLatin1(format.extension);
    const bool kept = row == kOriginalAudioRow;
    // The row's options stay as the table has them; the mixing and the tag
    // rule come after them (a later -ac or -ar is the same value).
    plan.conversionOptions = QString::fromLatin1(format.arguments) + kNoSourceTags +
                             (kept ? QString() : RowLayoutOptions(row));
    plan.convertedExtension = extension;
    switch (options.mode) {
    case AudioOptions::Mode::Peak:
        plan.normalize = normalize && format.normalizable;
        break;
    case AudioOptions::Mode::Loudness:
        // A gain would mean encoding again: the kept sound stays as it is.
        plan.normalize = normalize && !kept;
        break;
    case AudioOptions::Mode::ReplayGain:
        // The kept sound's containers all carry the tags but Matroska's,
        // whose result the normaliser then leaves untagged.
        plan.normalize = normalize && (kept || CarriesTags(extension));
        return plan; // measured on the converted file itself
    }
    if (plan.normalize) {
        // One lossy generation: ffmpeg decodes, the normaliser encodes once.
        // Float keeps what a gain below 0 dB can still save, RF64 a long
        // recording whose float samples pass 4 GiB.
        plan.decodeFirst = true;
        plan.conversionOptions = QStringLiteral(" -vn") + kNoSourceTags + RowLayoutOptions(row) +
                                 QStringLiteral("-rf64 auto -acodec pcm_f32le ");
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
