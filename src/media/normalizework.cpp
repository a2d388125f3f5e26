#include "media/normalizework.h"

#include "core/fileutil.h"
#include "media/audiodecoder.h"
#include "media/audiolevel.h"
#include "media/audiopipeencoder.h"
#include "media/audiotagwriter.h"
#include "media/audiowavwriter.h"
#include "media/ffmpegcommand.h"
#include "media/loudnessmeter.h"
#include "media/normalizedsp.h"
#include "media/pipeddecoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One decoding step: about 57 ms of 44100 Hz 16-bit stereo, which sets how
// often the status line and the bar are refreshed and how soon Cancel is seen.
constexpr qsizetype kBlockBytes = 10000;
constexpr int kWavRow = 4;

// The lame bit rate of an MP3 row of the audio format list; 0 for other rows.
int mp3Kbps(int row) {
    constexpr int rates[] = {320, 192, 128, 96};
    return row >= 0 && row < 4 ? rates[row] : 0;
}

int percentOf(qint64 position, qint64 length) {
    if (length <= 0)
        return 100;
    // The length of an MP3 is an estimate; never show more than 100.
    return int(std::clamp<qint64>(qRound64(double(position) * 100.0 / double(length)), 0, 100));
}

QString db(double value) {
    return QString::number(value, 'f', 1);
}

QString lufs(std::optional<double> value) {
    return value ? db(*value) + QStringLiteral(" LUFS") : QStringLiteral("silent");
}

QString peakDbfs(qint32 peak) {
    return peak > 0 ? db(20.0 * std::log10(peak / 32768.0)) : QStringLiteral("-inf");
}

double gainDbOfPeak(qint32 peak) {
    return peak > 0 ? 20.0 * std::log10(32767.0 / peak) : 0.0;
}

// Removes the output on every way out except a completed encode. Declared
// before the encoder, so the encoder has closed the file (and its program
// has ended) when this runs.
class PartialOutput {
public:
    explicit PartialOutput(QString path) : path_(std::move(path)) {}
    ~PartialOutput() {
        if (!complete_)
            QFile::remove(path_);
    }
    PartialOutput(const PartialOutput &) = delete;
    PartialOutput &operator=(const PartialOutput &) = delete;
    void complete() { complete_ = true; }

private:
    QString path_;
    bool complete_ = false;
};

struct Measurement {
    qint32 peak = 0;
    std::optional<double> integrated;
    std::optional<double> truePeak;
};

// Reads the decoder to its end: sample peak, loudness and (when asked) true
// peak. block, when given, hears the progress.
template <typename Decoder>
Measurement measure(Decoder &decoder, bool truePeak, const std::atomic_bool &cancelled,
                    const std::function<void(int)> &block) {
    LoudnessMeter meter(decoder.channels(), decoder.sampleRate(), truePeak);
    std::vector<qint16> samples(kBlockBytes / sizeof(qint16));
    Measurement found;
    const qsizetype frameBytes = qsizetype(decoder.channels()) * qsizetype(sizeof(qint16));
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype bytes = decoder.read(samples.data(), kBlockBytes);
        found.peak = qMax(found.peak, BlockPeak(samples.data(), bytes / qsizetype(sizeof(qint16))));
        meter.add(samples.data(), bytes / frameBytes);
        if (block)
            block(percentOf(decoder.positionBytes(), decoder.lengthBytes()));
    }
    found.integrated = meter.integrated();
    found.truePeak = meter.truePeakDb();
    return found;
}

NormalizeResult tagReplayGain(const NormalizeTask &task, const std::atomic_bool &cancelled,
                              const NormalizeEvents &events) {
    NormalizeResult result{JobResult::Status::Failed, {}, task.input};
    Measurement found;
    QString error;
    if (AudioDecoder decoder(task.input); decoder.isOpen()) {
        found = measure(decoder, false, cancelled, events.block);
        error = decoder.errorString();
    } else {
        // What libsndfile does not read (AAC, ALAC in M4A) ffmpeg decodes.
        PipedDecoder piped(task.ffmpeg, task.input);
        found = measure(piped, false, cancelled, events.block);
        error = piped.errorString();
    }
    if (cancelled.load()) {
        result.status = JobResult::Status::Cancelled;
        return result;
    }
    if (!error.isEmpty()) {
        result.cause = error;
        return result;
    }
    events.done();
    result.peak = found.peak;
    result.loudnessBefore = result.loudnessAfter = found.integrated;
    const std::optional<ReplayGainValues> values =
        found.integrated
            ? std::optional(ReplayGainValues{ReplayGainDb(*found.integrated), found.peak / 32768.0})
            : std::nullopt;
    result.gainDb = values ? values->gainDb : 0.0;
    events.log(QStringLiteral("Normalize mode replaygain: measured ") + lufs(found.integrated) +
               (values ? QStringLiteral(", track gain ") + db(values->gainDb) +
                             QStringLiteral(" dB written as a tag, no sample changed")
                       : QStringLiteral(", no gain written")));
    if (!CarriesTags(QLatin1Char('.') + QFileInfo(task.input).suffix())) {
        events.log(QStringLiteral("This format carries no ReplayGain tags"));
    } else if (values || task.tags) {
        const QString error = WriteAudioTags(task.input, task.tags.value_or(AudioTags{}), values);
        if (!error.isEmpty()) {
            result.cause = error;
            return result;
        }
    }
    result.status = JobResult::Status::Done;
    return result;
}

} // namespace

qint32 GetPeak(AudioDecoder &decoder, const std::atomic_bool &cancelled) {
    std::vector<qint16> block(kBlockBytes / sizeof(qint16));
    qint32 peak = 0;
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype bytes = decoder.read(block.data(), kBlockBytes);
        peak = qMax(peak, BlockPeak(block.data(), bytes / qsizetype(sizeof(qint16))));
    }
    return peak;
}

double LoudnessGainDb(std::optional<double> integrated, std::optional<double> truePeak,
                      double target, double ceiling) {
    if (!integrated)
        return 0.0;
    const double gain = target - *integrated;
    return truePeak ? std::min(gain, ceiling - *truePeak) : gain;
}

void ApplyGain(qint16 *samples, qsizetype count, double gain) {
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = qint16(std::clamp(std::lround(samples[i] * gain), -32768L, 32767L));
}

NormalizeResult NormalizeAudio(const NormalizeTask &task, const std::atomic_bool &cancelled,
                               const NormalizeEvents &events) {
    if (task.options.mode == AudioOptions::Mode::ReplayGain && task.applyGain)
        return tagReplayGain(task, cancelled, events);

    const auto isCancelled = [&cancelled] { return cancelled.load(std::memory_order_relaxed); };
    const int kbps = mp3Kbps(task.row);
    QString output = task.output;
    if (task.row == kWavRow) {
        const QString folder =
            QFileInfo(output.isEmpty() ? task.input : output).absolutePath() + QLatin1Char('/');
        output = NewTempIn(folder, QStringLiteral("aoun"), QStringLiteral(".wav"));
    }
    const auto failed = [&output](const QString &cause) {
        return NormalizeResult{JobResult::Status::Failed, cause, output};
    };
    const auto cancelledResult = [&output] {
        return NormalizeResult{JobResult::Status::Cancelled, {}, output};
    };
    PartialOutput partial(output);
    const bool peakMode = task.options.mode == AudioOptions::Mode::Peak;
    if (kbps == 0 && task.row != kWavRow && (peakMode || task.encodeOptions.isEmpty()))
        return failed(QStringLiteral("the chosen audio format is neither MP3 nor WAV"));
    if (output.isEmpty())
        return failed(QStringLiteral("no temporary name for the normalised audio"));
    if (kbps != 0 && task.lame.isEmpty())
        return failed(QStringLiteral("lame was found neither beside the program nor on PATH"));

    Measurement found;
    {
        AudioDecoder scan(task.input);
        if (!scan.isOpen())
            return failed(scan.errorString());
        // Peak mode needs only the sample peak before it encodes; its
        // loudness is measured while lame encodes (below).
        if (peakMode)
            found.peak = GetPeak(scan, cancelled);
        else
            found = measure(scan, true, cancelled, {});
        if (isCancelled())
            return cancelledResult();
        if (scan.hasError())
            return failed(scan.errorString());
    }
    double gainDb = 0;
    if (task.applyGain)
        gainDb = peakMode ? gainDbOfPeak(found.peak)
                          : LoudnessGainDb(found.integrated, found.truePeak,
                                           task.options.targetLufs, task.options.ceilingDbtp);
    AudioDecoder decoder(task.input);
    if (!decoder.isOpen())
        return failed(decoder.errorString());
    std::unique_ptr<AudioEncoder> encoder;
    if (task.row == kWavRow) {
        encoder =
            std::make_unique<AudioWavWriter>(output, decoder.channels(), decoder.sampleRate());
    } else {
        QStringList args;
        QString name;
        QString program;
        if (kbps != 0) {
            program = task.lame;
            name = QStringLiteral("lame");
            args = AudioPipeEncoder::lameArguments(kbps, output);
        } else {
            program = task.ffmpeg;
            name = QStringLiteral("ffmpeg");
            args = AudioPipeEncoder::ffmpegArguments(
                task.encodeOptions, task.tags ? MetadataArguments(*task.tags) : QStringList(),
                output);
        }
        events.log(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
        auto pipe = std::make_unique<AudioPipeEncoder>(program, args, name, decoder.channels(),
                                                       decoder.sampleRate());
        // The encoder can fall behind: Cancel ends the wait for it.
        pipe->setStopRequested(isCancelled);
        encoder = std::move(pipe);
    }
    if (encoder->failed())
        return failed(encoder->errorString());

    const double gain = std::pow(10.0, gainDb / 20.0);
    const qint64 length = decoder.lengthBytes();
    std::vector<qint16> block(kBlockBytes / sizeof(qint16));
    // Peak mode's loudness before the gain, measured while lame works; a
    // meter without a sample rate (the other modes) takes nothing.
    LoudnessMeter unscaled(decoder.channels(), peakMode ? decoder.sampleRate() : 0, false);
    const qsizetype frameBytes = qsizetype(decoder.channels()) * qsizetype(sizeof(qint16));
    while (decoder.isActive()) {
        const qsizetype bytes = decoder.read(block.data(), kBlockBytes);
        unscaled.add(block.data(), bytes / frameBytes);
        if (task.applyGain && peakMode)
            NormalizeDSP(block.data(), bytes, found.peak);
        else if (gainDb != 0)
            ApplyGain(block.data(), bytes / qsizetype(sizeof(qint16)), gain);
        if (bytes > 0 && !encoder->write(block.data(), bytes))
            return isCancelled() ? cancelledResult() : failed(encoder->errorString());
        events.block(percentOf(decoder.positionBytes(), length));
        if (isCancelled())
            return cancelledResult();
    }
    if (decoder.hasError())
        return failed(decoder.errorString());
    if (peakMode)
        found.integrated = unscaled.integrated();
    NormalizeResult done{JobResult::Status::Done, {}, output, found.peak};
    done.gainDb = gainDb;
    done.loudnessBefore = found.integrated;
    if (found.integrated)
        done.loudnessAfter = *found.integrated + gainDb;
    QString measured = QStringLiteral("Normalize mode ") +
                       (task.applyGain ? NormalizeModeText(task.options) : QStringLiteral("off")) +
                       QStringLiteral(": measured ") + lufs(found.integrated) +
                       QStringLiteral(", sample peak ") + peakDbfs(found.peak) +
                       QStringLiteral(" dBFS");
    if (found.truePeak)
        measured += QStringLiteral(", true peak ") + db(*found.truePeak) + QStringLiteral(" dBTP");
    measured += QStringLiteral("; gain ") + (gainDb >= 0 ? QStringLiteral("+") : QString()) +
                db(gainDb) + QStringLiteral(" dB; result ") + lufs(done.loudnessAfter);
    events.log(measured);
    events.done();
    if (!encoder->finish())
        return isCancelled() ? cancelledResult() : failed(encoder->errorString());
    // lame writes no tags of ours: TagLib adds them (ffmpeg wrote its own).
    // A good MP3 without its title is still delivered; the log says why.
    if (task.tags && kbps != 0) {
        if (const QString error = WriteAudioTags(output, *task.tags, std::nullopt);
            !error.isEmpty())
            events.log(QStringLiteral("Tags not written: ") + error);
    }
    partial.complete();
    return done;
}
