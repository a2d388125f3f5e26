#include "media/normalizer.h"

#include "core/fileutil.h"
#include "media/audiodecoder.h"
#include "media/audiolameencoder.h"
#include "media/audiolevel.h"
#include "media/audiowavwriter.h"
#include "media/normalizedsp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One decoding step: about 57 ms of 44100 Hz 16-bit stereo, which sets how
// often the status line and the bar are refreshed.
constexpr qsizetype kBlockBytes = 10000;
constexpr int kWavRow = 4;
// How often the peak scan lets the front end handle events: often enough for
// a live window and Cancel, rarely enough to cost nothing next to decoding.
constexpr qint64 kScanEventsEveryMs = 20;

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
// before the encoder, so the encoder has closed the file when this runs.
class PartialOutput {
public:
    explicit PartialOutput(QString path) : m_path(std::move(path)) {}
    ~PartialOutput() {
        if (!m_complete)
            QFile::remove(m_path);
    }
    PartialOutput(const PartialOutput &) = delete;
    PartialOutput &operator=(const PartialOutput &) = delete;
    void complete() { m_complete = true; }

private:
    QString m_path;
    bool m_complete = false;
};

} // namespace

Normalizer::Normalizer(Reporter &reporter)
    : m_reporter(reporter), m_lame(FindProgram(QStringLiteral("lame"))) {}

bool Normalizer::Normalizo() {
    JobState &job = m_reporter.job();
    job.Normalizar = false;
    IncPaso(m_reporter);
    job.Status2 = QStringLiteral("% Normalizing audio...");
    m_reporter.setStatus(QStringLiteral("STATUS: Normalizando"));
    const bool done = normalize();
    job.Normalizar = false;
    return done;
}

qint32 Normalizer::GetPeak(AudioDecoder &decoder) {
    std::vector<qint16> block(kBlockBytes / sizeof(qint16));
    qint32 peak = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    while (decoder.isActive() && !m_reporter.job().FCancel) {
        const qsizetype bytes = decoder.read(block.data(), kBlockBytes);
        peak = qMax(peak, BlockPeak(block.data(), bytes / qsizetype(sizeof(qint16))));
        // The scan of a long file takes seconds: keep the window alive and Cancel working.
        if (sinceEvents.hasExpired(kScanEventsEveryMs)) {
            m_reporter.processEvents();
            sinceEvents.restart();
        }
    }
    return peak;
}

bool Normalizer::normalize() {
    JobState &job = m_reporter.job();
    const QString input = job.FfmpFileIn;
    const int row = m_reporter.audioFormatIndex();
    const int kbps = mp3Kbps(row);
    QString output = job.FfmpFileNor;
    if (row == kWavRow) {
        const QString folder =
            QFileInfo(output.isEmpty() ? input : output).absolutePath() + QLatin1Char('/');
        output = NewTempIn(folder, QStringLiteral("aoun"), QStringLiteral(".wav"));
    }
    // From here on FfmpFileIn names the normalised file, which exists only
    // once it is complete: the runner never moves a partial or unscaled file.
    job.FfmpFileIn = output;
    PartialOutput partial(output);

    if (kbps == 0 && row != kWavRow)
        return fail(QStringLiteral("the chosen audio format is neither MP3 nor WAV"));
    if (output.isEmpty())
        return fail(QStringLiteral("no temporary name for the normalised audio"));
    if (kbps != 0 && m_lame.isEmpty())
        return fail(QStringLiteral("lame was found neither beside the program nor on PATH"));

    {
        AudioDecoder scan(input);
        if (!scan.isOpen())
            return fail(scan.errorString());
        job.Peak = GetPeak(scan);
        if (job.FCancel)
            return false;
        if (scan.hasError())
            return fail(scan.errorString());
    }

    AudioDecoder decoder(input);
    if (!decoder.isOpen())
        return fail(decoder.errorString());
    std::unique_ptr<AudioEncoder> encoder;
    if (row == kWavRow) {
        encoder =
            std::make_unique<AudioWavWriter>(output, decoder.channels(), decoder.sampleRate());
    } else {
        m_reporter.log(m_lame + QStringLiteral(" -b ") + QString::number(kbps) +
                       QStringLiteral(" - \"") + output + QLatin1Char('"'));
        auto lame = std::make_unique<AudioLameEncoder>(m_lame, kbps, output, decoder.channels(),
                                                       decoder.sampleRate());
        // lame can fall behind: while it catches up, the window stays alive
        // and Cancel or Close end the wait.
        lame->setKeepWaiting([this] {
            m_reporter.processEvents();
            return !m_reporter.job().FCancel;
        });
        encoder = std::move(lame);
    }
    if (encoder->failed())
        return fail(encoder->errorString());

    m_reporter.setMaximum(100);
    const qint64 length = decoder.lengthBytes();
    std::vector<qint16> block(kBlockBytes / sizeof(qint16));
    while (decoder.isActive()) {
        const qsizetype bytes = decoder.read(block.data(), kBlockBytes);
        NormalizeDSP(block.data(), bytes, job.Peak);
        if (bytes > 0 && !encoder->write(block.data(), bytes))
            return job.FCancel ? false : fail(encoder->errorString());
        // The status shows the previous step's percentage, the bar the current one.
        m_reporter.setStatus(QStringLiteral("STATUS: ") + QString::number(m_reporter.position()) +
                             job.Status2);
        m_reporter.setPosition(percentOf(decoder.positionBytes(), length));
        m_reporter.processEvents();
        if (job.FCancel)
            return false;
    }
    if (decoder.hasError())
        return fail(decoder.errorString());
    m_reporter.setPosition(m_reporter.maximum());
    if (!encoder->finish())
        return job.FCancel ? false : fail(encoder->errorString());
    partial.complete();
    return true;
}

bool Normalizer::fail(const QString &cause) {
    m_reporter.log(QStringLiteral("Normalizing audio failed: ") + cause);
    return false;
}
