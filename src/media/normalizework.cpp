#include "media/normalizework.h"

#include "core/fileutil.h"
#include "media/audiodecoder.h"
#include "media/audiolevel.h"
#include "media/audiopipeencoder.h"
#include "media/audiotagwriter.h"
#include "media/audiowavwriter.h"
#include "media/ffmpegcommand.h"
#include "media/loudnessmeter.h"
#include "media/mp3followmeter.h"
#include "media/normalizedsp.h"
#include "media/pipeddecoder.h"
#include "media/truepeakmeter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One decoding step: 2048 frames, about 46 ms of 44100 Hz, which sets how
// often the status line and the bar are refreshed and how soon Cancel is seen.
constexpr qsizetype kBlockFrames = 2048;
constexpr int kWavRow = 4;
constexpr int kMp3VbrRow = 14; // "MP3 V0": lame's best VBR
// Peak mode on a lossy row: the decoded result's true peak at most this
// (libebur128's meter; other meters read a few hundredths apart).
constexpr double kLossyPeakAimDbtp = -0.1;
// The first aim below the ceiling: inter-sample peaks and the encoder add
// about this much.
constexpr double kEncoderOvershootDb = 0.4;
// How many times a lossy result is encoded again when it came out too hot.
constexpr int kReencodes = 2;

// The lame bit rate of an MP3 row of the audio format list; 0 for other rows.
int mp3Kbps(int row) {
    constexpr int rates[] = {320, 192, 128, 96};
    return row >= 0 && row < 4 ? rates[row] : 0;
}

bool throughLame(int row) {
    return mp3Kbps(row) != 0 || row == kMp3VbrRow;
}

// Whether what the row writes decodes to other samples than it was given:
// everything but WAV, FLAC and plain PCM.
bool lossy(const NormalizeTask &task) {
    if (task.row == kWavRow)
        return false;
    if (throughLame(task.row))
        return true;
    return !task.encodeOptions.contains(QLatin1String("flac")) &&
           !task.encodeOptions.contains(QLatin1String("pcm_"));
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

QString signedDb(double value) {
    return (value >= 0 ? QStringLiteral("+") : QString()) + db(value);
}

QString peakDbfs(double peak) {
    return peak > 0 ? db(20.0 * std::log10(peak)) : QStringLiteral("-inf");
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
    double peak = 0;
    std::optional<double> integrated;
    std::optional<double> truePeak;
};

// Reads the decoder to its end: sample peak, loudness and (when asked) true
// peak. block, when given, hears the progress.
template <typename Decoder>
Measurement measure(Decoder &decoder, bool truePeak, const std::atomic_bool &cancelled,
                    const std::function<void(int)> &block) {
    LoudnessMeter meter(decoder.channels(), decoder.sampleRate(), truePeak);
    std::vector<float> samples(std::size_t(kBlockFrames * decoder.channels()));
    Measurement found;
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype frames = decoder.read(samples.data(), kBlockFrames);
        found.peak = std::max(found.peak, BlockPeak(samples.data(), frames * decoder.channels()));
        meter.add(samples.data(), frames);
        if (block)
            block(percentOf(decoder.positionFrames(), decoder.lengthFrames()));
    }
    found.integrated = meter.integrated();
    found.truePeak = meter.truePeakDb();
    return found;
}

// The sample format ffmpeg gives a FLAC result: 16 bits when the source had
// no more, else 24 (ffmpeg's s32), read from ffmpeg's report of the source.
QString flacSampleFormat(const QString &ffmpeg, const QString &source) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), source});
    probe.waitForFinished(30000);
    static const QRegularExpression format(
        QStringLiteral(R"(Audio: [^\n]*?, (u8|s16|s32|s64|flt|dbl)p?\b)"));
    const QString kind = format.match(QString::fromUtf8(probe.readAll())).captured(1);
    return kind == QLatin1String("u8") || kind == QLatin1String("s16") ? QStringLiteral("s16")
                                                                       : QStringLiteral("s32");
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
        // What libsndfile does not read (AAC, ALAC in M4A, Opus) ffmpeg decodes.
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
            ? std::optional(ReplayGainValues{ReplayGainDb(*found.integrated), found.peak})
            : std::nullopt;
    result.gainDb = values ? values->gainDb : 0.0;
    events.log(QStringLiteral("Normalize mode replaygain: measured ") + lufs(found.integrated) +
               QStringLiteral(", sample peak ") + peakDbfs(found.peak) + QStringLiteral(" dBFS") +
               (values ? QStringLiteral(", track gain ") + db(values->gainDb) +
                             QStringLiteral(" dB written as a tag, no sample changed")
                       : QStringLiteral(", no gain written")));
    if (!CarriesTags(QLatin1Char('.') + QFileInfo(task.input).suffix())) {
        events.log(QStringLiteral("This format carries no ReplayGain tags"));
    } else if (values) {
        const QString error = WriteReplayGain(task.input, *values);
        if (!error.isEmpty()) {
            result.cause = error;
            return result;
        }
    }
    result.status = JobResult::Status::Done;
    return result;
}

// ffmpeg decodes input into a float WAV at output; false when it could not
// or was cancelled (checked every 50 ms).
bool decodeToFloat(const QString &ffmpeg, const QString &input, const QString &output,
                   const std::atomic_bool &cancelled) {
    QProcess decoder;
    decoder.setStandardInputFile(QProcess::nullDevice());
    decoder.setStandardOutputFile(QProcess::nullDevice());
    decoder.setStandardErrorFile(QProcess::nullDevice());
    decoder.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-i"), input, QStringLiteral("-vn"),
                           QStringLiteral("-rf64"), QStringLiteral("auto"),
                           QStringLiteral("-acodec"), QStringLiteral("pcm_f32le"), output});
    if (!decoder.waitForStarted())
        return false;
    while (!decoder.waitForFinished(50)) {
        if (cancelled.load(std::memory_order_relaxed)) {
            decoder.kill();
            decoder.waitForFinished();
            return false;
        }
    }
    return decoder.exitStatus() == QProcess::NormalExit && decoder.exitCode() == 0;
}

// What a decoded result measures.
struct Decoded {
    std::optional<double> truePeak; // dBTP; nothing for silence
    std::optional<double> integrated;
};

template <typename Decoder>
Decoded measureDecoded(Decoder &decoder, const std::atomic_bool &cancelled) {
    TruePeakMeter peak(decoder.channels(), decoder.sampleRate());
    LoudnessMeter meter(decoder.channels(), decoder.sampleRate(), false);
    std::vector<float> samples(std::size_t(kBlockFrames * decoder.channels()));
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype frames = decoder.read(samples.data(), kBlockFrames);
        peak.add(samples.data(), frames);
        meter.add(samples.data(), frames);
    }
    return {peak.peakDb(), meter.integrated()};
}

// The finished result decoded and measured; nothing when it cannot be read.
// libsndfile decodes an MP3 or Ogg itself, ffmpeg what it does not read.
std::optional<Decoded> decodeResult(const QString &ffmpeg, const QString &path,
                                    const std::atomic_bool &cancelled) {
    if (AudioDecoder decoded(path); decoded.isOpen()) {
        const Decoded found = measureDecoded(decoded, cancelled);
        return decoded.hasError() ? std::nullopt : std::optional(found);
    }
    PipedDecoder piped(ffmpeg, path);
    const Decoded found = measureDecoded(piped, cancelled);
    return piped.hasError() ? std::nullopt : std::optional(found);
}

} // namespace

double GetPeak(AudioDecoder &decoder, const std::atomic_bool &cancelled) {
    std::vector<float> block(std::size_t(kBlockFrames * decoder.channels()));
    double peak = 0;
    while (decoder.isActive() && !cancelled.load(std::memory_order_relaxed)) {
        const qsizetype frames = decoder.read(block.data(), kBlockFrames);
        peak = std::max(peak, BlockPeak(block.data(), frames * decoder.channels()));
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

namespace {

// One encode of the whole input with one gain: the encoder made, every block
// scaled and handed over, the encoder finished. Empty when it completed;
// otherwise the failure (or the cancellation) as the normalisation's result.
class Encode {
public:
    Encode(const NormalizeTask &task, const QString &output, const std::atomic_bool &cancelled,
           const NormalizeEvents &events)
        : task_(task), output_(output), cancelled_(cancelled), events_(events) {}

    // unscaled, when given, measures the samples before the gain.
    std::optional<NormalizeResult> run(double gain, LoudnessMeter *unscaled, bool report);

    // From now on an MP3 that lame writes is decoded and measured while it is
    // written: the check of the result costs no pass of its own once lame has ended.
    void followResult() { follow_ = throughLame(task_.row); }
    // What the last run's result decoded to, when it was followed and read.
    const std::optional<Decoded> &followed() const { return followed_; }

private:
    std::unique_ptr<AudioEncoder> encoderFor(const AudioDecoder &decoder);
    NormalizeResult failed(const QString &cause) const {
        return {JobResult::Status::Failed, cause, output_};
    }
    NormalizeResult cancelled() const { return {JobResult::Status::Cancelled, {}, output_}; }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    const NormalizeTask &task_;
    const QString &output_;
    const std::atomic_bool &cancelled_;
    const NormalizeEvents &events_;
    QString flacFormat_;
    bool follow_ = false;
    std::optional<Decoded> followed_;
};

std::unique_ptr<AudioEncoder> Encode::encoderFor(const AudioDecoder &decoder) {
    if (task_.row == kWavRow)
        return std::make_unique<AudioWavWriter>(output_, decoder.channels(), decoder.sampleRate());
    QStringList args;
    QString name;
    QString program;
    if (throughLame(task_.row)) {
        program = task_.lame;
        name = QStringLiteral("lame");
        args = AudioPipeEncoder::lameArguments(mp3Kbps(task_.row), decoder.sampleRate(), output_);
    } else {
        program = task_.ffmpeg;
        name = QStringLiteral("ffmpeg");
        // Tags are written afterwards, all alike: ffmpeg adds none of its own.
        QStringList extra{QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                          QStringLiteral("-fflags"),       QStringLiteral("+bitexact"),
                          QStringLiteral("-flags:a"),      QStringLiteral("+bitexact")};
        if (task_.encodeOptions.contains(QLatin1String("flac"))) {
            if (flacFormat_.isEmpty())
                flacFormat_ = flacSampleFormat(task_.ffmpeg,
                                               task_.source.isEmpty() ? task_.input : task_.source);
            extra << QStringLiteral("-sample_fmt") << flacFormat_;
        }
        args = AudioPipeEncoder::ffmpegArguments(task_.encodeOptions, extra, output_);
    }
    events_.log(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
    auto pipe = std::make_unique<AudioPipeEncoder>(program, args, name, decoder.channels(),
                                                   decoder.sampleRate());
    // The encoder can fall behind: Cancel ends the wait for it.
    pipe->setStopRequested([this] { return isCancelled(); });
    return pipe;
}

std::optional<NormalizeResult> Encode::run(double gain, LoudnessMeter *unscaled, bool report) {
    AudioDecoder decoder(task_.input);
    if (!decoder.isOpen())
        return failed(decoder.errorString());
    followed_.reset();
    std::optional<Mp3FollowMeter> follower;
    if (follow_) {
        // What an earlier run left there is not what lame writes now.
        QFile::remove(output_);
        follower.emplace(output_);
    }
    std::unique_ptr<AudioEncoder> encoder = encoderFor(decoder);
    if (encoder->failed())
        return failed(encoder->errorString());
    const qint64 length = decoder.lengthFrames();
    const int channels = decoder.channels();
    std::vector<float> block(std::size_t(kBlockFrames * channels));
    while (decoder.isActive()) {
        const qsizetype frames = decoder.read(block.data(), kBlockFrames);
        if (unscaled)
            unscaled->add(block.data(), frames);
        if (gain != 1.0)
            ApplyGain(block.data(), frames * channels, gain);
        if (frames > 0 && !encoder->write(block.data(), frames))
            return isCancelled() ? cancelled() : failed(encoder->errorString());
        if (follower)
            follower->update();
        if (report)
            events_.block(percentOf(decoder.positionFrames(), length));
        if (isCancelled())
            return cancelled();
    }
    if (decoder.hasError())
        return failed(decoder.errorString());
    if (!encoder->finish())
        return isCancelled() ? cancelled() : failed(encoder->errorString());
    if (follower && follower->finish())
        followed_ = Decoded{follower->truePeakDb(), follower->integrated()};
    else if (follower)
        events_.log(follower->errorString() + QStringLiteral(": the result is decoded again"));
    return std::nullopt;
}

} // namespace

NormalizeResult NormalizeAudio(const NormalizeTask &task, const std::atomic_bool &cancelled,
                               const NormalizeEvents &events) {
    if (task.options.mode == AudioOptions::Mode::ReplayGain && task.applyGain)
        return tagReplayGain(task, cancelled, events);

    const auto isCancelled = [&cancelled] { return cancelled.load(std::memory_order_relaxed); };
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
    const bool isLossy = lossy(task);
    if (!throughLame(task.row) && task.row != kWavRow && task.encodeOptions.isEmpty())
        return failed(QStringLiteral("the chosen audio format is neither MP3 nor WAV"));
    if (output.isEmpty())
        return failed(QStringLiteral("no temporary name for the normalised audio"));
    if (throughLame(task.row) && task.lame.isEmpty())
        return failed(QStringLiteral("lame was found neither beside the program nor on PATH"));

    // What libsndfile does not read (an M4A converted before the box was
    // ticked) ffmpeg decodes first, to float beside the output; it goes at the end.
    NormalizeTask work = task;
    std::optional<PartialOutput> decodedCopy;
    if (!AudioDecoder(task.input).isOpen()) {
        work.input = NewTempIn(QFileInfo(output).absolutePath() + QLatin1Char('/'),
                               QStringLiteral("aoud"), QStringLiteral(".wav"));
        decodedCopy.emplace(work.input);
        if (!decodeToFloat(task.ffmpeg, task.input, work.input, cancelled))
            return isCancelled() ? cancelledResult()
                                 : failed(QStringLiteral("cannot decode ") + task.input);
    }
    Measurement found;
    {
        AudioDecoder scan(work.input);
        if (!scan.isOpen())
            return failed(scan.errorString());
        // Peak mode needs only the sample peak before it encodes; its
        // loudness is measured while it encodes (below).
        if (peakMode)
            found.peak = GetPeak(scan, cancelled);
        else
            found = measure(scan, true, cancelled, {});
        if (isCancelled())
            return cancelledResult();
        if (scan.hasError())
            return failed(scan.errorString());
    }
    // The limit the decoded result's true peak is held to, where it is one.
    std::optional<double> limit;
    double gainDb = 0;
    if (task.applyGain && peakMode && !isLossy) {
        gainDb = 20.0 * std::log10(FullScaleGain(found.peak));
    } else if (task.applyGain && peakMode) {
        // Between the samples and through the encoder the peak grows by about
        // the overshoot; the decoded result tells how much it did.
        if (found.peak > 0) {
            limit = kLossyPeakAimDbtp;
            gainDb = *limit - kEncoderOvershootDb - 20.0 * std::log10(found.peak);
        }
    } else if (task.applyGain) {
        // A lossy row is aimed as far under the ceiling as its encoder
        // usually adds, so that it is seldom encoded twice.
        gainDb = LoudnessGainDb(found.integrated, found.truePeak, task.options.targetLufs,
                                task.options.ceilingDbtp - (isLossy ? kEncoderOvershootDb : 0.0));
        // Only a gain the ceiling held back can bring a lossy result over it.
        if (isLossy && found.truePeak &&
            *found.truePeak + gainDb > task.options.ceilingDbtp - kEncoderOvershootDb - 0.5)
            limit = task.options.ceilingDbtp;
    }

    Encode encode(work, output, cancelled, events);
    if (limit)
        encode.followResult();
    // Peak mode's loudness before the gain, measured while it encodes; a
    // meter without a sample rate (the other modes) takes nothing.
    {
        AudioDecoder info(work.input);
        LoudnessMeter unscaled(info.channels(), peakMode ? info.sampleRate() : 0, false);
        if (std::optional<NormalizeResult> ended =
                encode.run(std::pow(10.0, gainDb / 20.0), &unscaled, true))
            return *ended;
        if (peakMode)
            found.integrated = unscaled.integrated();
    }
    // The result's loudness as decoded, where the check measured it.
    std::optional<double> after;
    // What the encoder added is known once it has encoded: decoded, the result
    // is measured, and encoded again as far below as it came out over.
    for (int again = 0; limit && again <= kReencodes; ++again) {
        const std::optional<Decoded> decoded =
            encode.followed() ? encode.followed() : decodeResult(task.ffmpeg, output, cancelled);
        if (isCancelled())
            return cancelledResult();
        const std::optional<double> decodedPeak =
            decoded ? decoded->truePeak : std::optional<double>();
        if (decoded && decoded->integrated)
            after = decoded->integrated;
        if (!decodedPeak || *decodedPeak <= *limit || again == kReencodes)
            break;
        const double lower = *decodedPeak - *limit + 0.05;
        events.log(QStringLiteral("Decoded, the result peaks at ") + db(*decodedPeak) +
                   QStringLiteral(" dBTP, over ") + db(*limit) +
                   QStringLiteral(" dBTP: encoded again ") + db(lower) +
                   QStringLiteral(" dB lower"));
        gainDb -= lower;
        if (std::optional<NormalizeResult> ended =
                encode.run(std::pow(10.0, gainDb / 20.0), nullptr, false))
            return *ended;
    }
    NormalizeResult done{JobResult::Status::Done, {}, output, found.peak};
    done.gainDb = gainDb;
    done.loudnessBefore = found.integrated;
    // Not decoded (or unreadable): the measured loudness moved by the last gain.
    if (!after && found.integrated)
        after = *found.integrated + gainDb;
    done.loudnessAfter = after;
    QString measured = QStringLiteral("Normalize mode ") +
                       (task.applyGain ? NormalizeModeText(task.options) : QStringLiteral("off")) +
                       QStringLiteral(": measured ") + lufs(found.integrated) +
                       QStringLiteral(", sample peak ") + peakDbfs(found.peak) +
                       QStringLiteral(" dBFS");
    if (found.truePeak)
        measured += QStringLiteral(", true peak ") + db(*found.truePeak) + QStringLiteral(" dBTP");
    measured += QStringLiteral("; gain ") + signedDb(gainDb) + QStringLiteral(" dB; result ") +
                lufs(done.loudnessAfter);
    events.log(measured);
    events.done();
    partial.complete();
    return done;
}
