#include "audiometer.h"
#include "media/audiotagwriter.h"
#include "media/normalizer.h"
#include "normalizerwait.h"
#include "runner_fixtures.h"
#include "testreporter.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cmath>

namespace {

const QString kTone = "aevalsrc=0.05*sin(2*PI*440*t)|0.05*sin(2*PI*660*t):s=44100:d=4";
const QString kLoudTone = "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=44100:d=4";
const QString kNoise = "anoisesrc=c=pink:a=0.3:d=4:r=44100";
const QStringList kPcm{"-acodec", "pcm_s16le"};
// The options of the audio rows used here, as the format table has them.
const QString kOggRow = " -f ogg -vn -strict experimental -acodec vorbis -ar 44100 -ac 2 -aq 50 ";
const QString kFlacRow = " -f flac  -ac 2 -ar 44100 -acodec flac ";

QString tagLibProperty(const QString &path, const char *key) {
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        return {};
    const TagLib::PropertyMap map = file.file()->properties();
    const auto found = map.find(key);
    return found == map.end() || found->second.isEmpty()
               ? QString()
               : QString::fromStdString(found->second.front().to8Bit(true));
}

// The names of every tag TagLib reads in the file, sorted.
QStringList tagLibKeys(const QString &path) {
    TagLib::FileRef file(QFile::encodeName(path).constData());
    QStringList keys;
    if (file.isNull())
        return keys;
    const TagLib::PropertyMap map = file.file()->properties();
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it->first.to8Bit(true));
    keys.sort();
    return keys;
}

// The job as the audio pipeline hands it over after ffmpeg's step: the
// decoded sound (or, for ReplayGain, the converted file) in the temporary folder.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AtStep(reporter.progress, 2, 3);
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    // Decoded sound the normaliser encodes into the row's format.
    void prepareDecoded(int row, const QString &ext, const QString &source,
                        const AudioOptions &options, const QString &rowOptions = {}) {
        task = taskFor(row, path("aou.wav"), path("aoun" + ext), options);
        task.encodeOptions = rowOptions;
        MakeClip(task.input, source, kPcm);
    }
    // The task of a job with these options and tags.
    NormalizeTask taskFor(int row, const QString &input, const QString &output,
                          const AudioOptions &options) const {
        NormalizeTask made = TaskFor(row, input, output);
        made.options = options;
        return made;
    }

    QTemporaryDir dir;
    TestReporter reporter;
    const AudioTags tags{"Ünïcode title – test", "The Channel", "2024-05-01",
                         "https://example.com/watch?v=abc"};
    NormalizeTask task;
};

AudioOptions loudness(double target, double ceiling = AudioOptions::kDefaultCeiling) {
    AudioOptions options;
    options.mode = AudioOptions::Mode::Loudness;
    options.targetLufs = target;
    options.ceilingDbtp = ceiling;
    return options;
}

} // namespace

// Checked by ffmpeg's meter: the integrated loudness within 0.5 LU of the
// target and the true peak at or below the ceiling, for the lame, WAV and
// ffmpeg encoders, and with a ceiling that holds the gain back.
TEST_F(LevelTest, LoudnessModeMeetsTargetAndCeiling) {
    const struct {
        const char *what;
        int row;
        QString ext;
        QString rowOptions;
        QString source;
        double target;
        double ceiling;
        bool ceilingBinds;
    } cases[] = {
        {"quiet tone to -14 in MP3 320", 0, ".mp3", {}, kTone, -14, -1, false},
        {"quiet tone to -20 in WAV", 4, ".wav", {}, kTone, -20, -1, false},
        {"quiet tone to -16 in OGG", 9, ".ogg", kOggRow, kTone, -16, -1, false},
        {"loud tone to -5 under -6 dBTP in WAV", 4, ".wav", {}, kLoudTone, -5, -6, true},
        {"pink noise to -5 under -1 dBTP in MP3 128", 2, ".mp3", {}, kNoise, -5, -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reporter.logLines.clear();
        prepareDecoded(c.row, c.ext, c.source, loudness(c.target, c.ceiling), c.rowOptions);
        Normalizer normalizer(reporter);
        const NormalizeResult result = RunToEnd(normalizer, task, reporter.progress);
        ASSERT_EQ(result.status, JobResult::Status::Done)
            << reporter.logLines.join('\n').toStdString();
        const QString out = result.path;
        EXPECT_TRUE(out.endsWith(c.ext));

        const Loudness measured = MeasureLoudness(out);
        EXPECT_LE(measured.truePeak, c.ceiling);
        if (c.ceilingBinds)
            EXPECT_LT(measured.integrated, c.target - 0.5);
        else
            EXPECT_NEAR(measured.integrated, c.target, 0.5);
        // The log names the mode and the loudness before and after.
        const QStringList said = reporter.logLines.filter("Normalize mode loudness:");
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QString::number(c.target))) << said.first().toStdString();
        EXPECT_TRUE(said.first().contains("; result ")) << said.first().toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList({"aou.wav", QFileInfo(out).fileName()}));
        QFile::remove(out);
    }
}

// What the normaliser encodes takes exactly the tag set of its format from
// WriteAudioTags (ffmpeg's own ENCODER goes), read back alike by TagLib and
// ffprobe.
TEST_F(LevelTest, EncodedResultsTakeExactlyTheTagSet) {
    const struct {
        int row;
        QString ext;
        QString rowOptions;
    } cases[] = {{1, ".mp3", {}}, {9, ".ogg", kOggRow}, {8, ".flac", kFlacRow}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        prepareDecoded(c.row, c.ext, kTone, loudness(-14));
        task.encodeOptions = c.rowOptions;
        Normalizer normalizer(reporter);
        const NormalizeResult result = RunToEnd(normalizer, task, reporter.progress);
        ASSERT_EQ(result.status, JobResult::Status::Done)
            << reporter.logLines.join('\n').toStdString();
        const QString out = result.path;
        ASSERT_EQ(WriteAudioTags(out, tags), QString());
        const QStringList expected =
            c.row == 1 ? QStringList{"ARTIST", "AUDIOSOURCEWEBPAGE", "COMMENT", "DATE", "TITLE"}
                       : QStringList{"ARTIST", "COMMENT", "DATE", "TITLE"};
        EXPECT_EQ(tagLibKeys(out), expected);
        EXPECT_EQ(tagLibProperty(out, "TITLE"), tags.title);
        EXPECT_EQ(tagLibProperty(out, "ARTIST"), tags.artist);
        EXPECT_EQ(tagLibProperty(out, "DATE"), tags.date);
        EXPECT_EQ(tagLibProperty(out, "COMMENT"), tags.comment);
        EXPECT_EQ(ProbeTag(out, "title"), tags.title);
        EXPECT_EQ(ProbeTag(out, "artist"), tags.artist);
        QFile::remove(out);
    }
}

// ReplayGain measures and writes tags, and changes no sample: the decoded
// bytes are those of the file before, and the gain agrees with the meter.
TEST_F(LevelTest, ReplayGainTagsMatchTheMeterAndLeaveSamplesAlone) {
    const struct {
        int row;
        QString ext;
        QStringList codec;
    } cases[] = {{0, ".mp3", {"-ab", "320k", "-acodec", "libmp3lame"}},
                 {8, ".flac", {"-acodec", "flac"}},
                 {9, ".ogg", {"-acodec", "libvorbis", "-aq", "5"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        AudioOptions options;
        options.mode = AudioOptions::Mode::ReplayGain;
        const NormalizeTask job =
            taskFor(c.row, path("aou" + c.ext), path("aoun" + c.ext), options);
        MakeClip(job.input, kNoise, c.codec);
        const QByteArray before = DecodedSamples(job.input);
        const Loudness meter = MeasureLoudness(job.input);

        Normalizer normalizer(reporter);
        const NormalizeResult result = RunToEnd(normalizer, job, reporter.progress);
        ASSERT_EQ(result.status, JobResult::Status::Done)
            << reporter.logLines.join('\n').toStdString();
        EXPECT_EQ(result.path, path("aou" + c.ext));
        EXPECT_EQ(DecodedSamples(result.path), before);
        EXPECT_FALSE(QFile::exists(job.output));

        const QString gain = ProbeTag(result.path, "REPLAYGAIN_TRACK_GAIN");
        ASSERT_TRUE(gain.endsWith(" dB")) << gain.toStdString();
        EXPECT_NEAR(gain.chopped(3).toDouble(), -18.0 - meter.integrated, 0.1);
        const double peak = ProbeTag(result.path, "REPLAYGAIN_TRACK_PEAK").toDouble();
        EXPECT_GT(peak, 0.05);
        EXPECT_LE(peak, 1.0);
        EXPECT_EQ(ProbeTag(result.path, "REPLAYGAIN_REFERENCE_LOUDNESS"), "-18.00 LUFS");
        EXPECT_EQ(reporter.logLines.filter("Normalize mode replaygain").size(), 1);
        reporter.logLines.clear();
        QFile::remove(result.path);
    }
}

// One lossy generation: the normalised MP3 is as close to the source, scaled
// by the same gain, as one encode of the scaled source by ffmpeg.
TEST_F(LevelTest, PeakModeEncodesOnceAsCleanlyAsASingleEncode) {
    const QString source = path("source.m4a");
    MakeClip(source,
             "aevalsrc=0.2*sin(2*PI*440*t)+0.1*sin(2*PI*1234*t)+0.05*sin(2*PI*3300*t)|"
             "0.2*sin(2*PI*660*t)+0.1*sin(2*PI*2345*t):s=44100:d=5",
             {"-acodec", "aac", "-b:a", "192k"});
    const NormalizeTask job =
        taskFor(2, path("aou.wav"), path("aoun.mp3"), AudioOptions{}); // MP3 128
    // What the conversion step runs when it only decodes.
    RunMediaTool("ffmpeg", {"-v", "error", "-y", "-i", source, "-vn", "-ar", "44100", "-ac", "2",
                            "-acodec", "pcm_s16le", job.input});
    Normalizer normalizer(reporter);
    const NormalizeResult result = RunToEnd(normalizer, job, reporter.progress);
    ASSERT_EQ(result.status, JobResult::Status::Done);
    const QString reference = path("reference.mp3");
    RunMediaTool("ffmpeg", {"-v", "error", "-y", "-i", source, "-af",
                            QString("volume=%1dB").arg(result.gainDb, 0, 'f', 4), "-ar", "44100",
                            "-ac", "2", "-b:a", "128k", "-acodec", "libmp3lame", reference});

    const QByteArray exact = RunMediaTool(
        "ffmpeg", {"-v", "error", "-i", source, "-af",
                   QString("volume=%1dB").arg(result.gainDb, 0, 'f', 4), "-f", "f64le", "-"});
    const auto snr = [&exact](const QString &path) {
        const QByteArray decoded = RunMediaTool(
            "ffmpeg", {"-v", "error", "-i", path, "-f", "f64le", "-acodec", "pcm_f64le", "-"});
        const auto *a = reinterpret_cast<const double *>(exact.constData());
        const auto *b = reinterpret_cast<const double *>(decoded.constData());
        const qsizetype n = qMin(exact.size(), decoded.size()) / qsizetype(sizeof(double));
        double signal = 0, noise = 0;
        for (qsizetype i = 0; i < n; ++i) {
            signal += a[i] * a[i];
            noise += (a[i] - b[i]) * (a[i] - b[i]);
        }
        return 10.0 * std::log10(signal / noise);
    };
    const double ours = snr(result.path);
    const double single = snr(reference);
    std::printf("SNR: normalised %.2f dB, single encode %.2f dB\n", ours, single);
    EXPECT_GE(ours, single - 0.3);
}
