#include "media/normalizework.h"

#include "core/fileutil.h"
#include "media/audiodecoder.h"
#include "media/audiolameencoder.h"
#include "media/audiolevel.h"
#include "media/audiowavwriter.h"
#include "media/normalizedsp.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

// Removes the output on every way out except a completed encode. Declared
// before the encoder, so the encoder has closed the file (and lame has ended)
// when this runs.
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

NormalizeResult NormalizeAudio(const NormalizeTask &task, const std::atomic_bool &cancelled,
                               const NormalizeEvents &events) {
    const auto isCancelled = [&cancelled] { return cancelled.load(std::memory_order_relaxed); };
    QString output = task.output;
    if (task.row == kWavRow) {
        const QString folder =
            QFileInfo(output.isEmpty() ? task.input : output).absolutePath() + QLatin1Char('/');
        output = NewTempIn(folder, QStringLiteral("aoun"), QStringLiteral(".wav"));
    }
    const auto failed = [&output](const QString &cause) {
        return NormalizeResult{NormalizeResult::Outcome::Failed, cause, output};
    };
    const auto cancelledResult = [&output] {
        return NormalizeResult{NormalizeResult::Outcome::Cancelled, {}, output};
    };
    PartialOutput partial(output);
    const int kbps = mp3Kbps(task.row);
    if (kbps == 0 && task.row != kWavRow)
        return failed(QStringLiteral("the chosen audio format is neither MP3 nor WAV"));
    if (output.isEmpty())
        return failed(QStringLiteral("no temporary name for the normalised audio"));
    if (kbps != 0 && task.lame.isEmpty())
        return failed(QStringLiteral("lame was found neither beside the program nor on PATH"));

    qint32 peak = 0;
    {
        AudioDecoder scan(task.input);
        if (!scan.isOpen())
            return failed(scan.errorString());
        peak = GetPeak(scan, cancelled);
        if (isCancelled())
            return cancelledResult();
        if (scan.hasError())
            return failed(scan.errorString());
    }

    AudioDecoder decoder(task.input);
    if (!decoder.isOpen())
        return failed(decoder.errorString());
    std::unique_ptr<AudioEncoder> encoder;
    if (kbps == 0) {
        encoder =
            std::make_unique<AudioWavWriter>(output, decoder.channels(), decoder.sampleRate());
    } else {
        events.log(task.lame + QStringLiteral(" -b ") + QString::number(kbps) +
                   QStringLiteral(" - \"") + output + QLatin1Char('"'));
        auto lame = std::make_unique<AudioLameEncoder>(task.lame, kbps, output, decoder.channels(),
                                                       decoder.sampleRate());
        // lame can fall behind: Cancel ends the wait for it.
        lame->setStopRequested(isCancelled);
        encoder = std::move(lame);
    }
    if (encoder->failed())
        return failed(encoder->errorString());

    const qint64 length = decoder.lengthBytes();
    std::vector<qint16> block(kBlockBytes / sizeof(qint16));
    while (decoder.isActive()) {
        const qsizetype bytes = decoder.read(block.data(), kBlockBytes);
        NormalizeDSP(block.data(), bytes, peak);
        if (bytes > 0 && !encoder->write(block.data(), bytes))
            return isCancelled() ? cancelledResult() : failed(encoder->errorString());
        events.block(percentOf(decoder.positionBytes(), length));
        if (isCancelled())
            return cancelledResult();
    }
    if (decoder.hasError())
        return failed(decoder.errorString());
    events.done();
    if (!encoder->finish())
        return isCancelled() ? cancelledResult() : failed(encoder->errorString());
    partial.complete();
    return {NormalizeResult::Outcome::Done, {}, output, peak};
}
