#include "../media/audiometer.h"
#include "pipelinefixture.h"
#include "pipelines/formattable.h"

#include <QJsonObject>
#include <QTimer>

#include <cmath>

// Sources of every kind a page gives, by representative rows, by modes, each
// run as a job and checked by tools of their own: ffmpeg's ebur128 meter,
// ffprobe and mutagen.

namespace {

using M = AudioOptions::Mode;
constexpr double kTarget = -14;
constexpr double kCeiling = -1;

// lavfi sources, each a few seconds long, and how the site serves them.
struct Source {
    const char *name; // served as /<name>
    const char *lavfi;
    QStringList codec;
};

const Source kStereo{"stereo.mp4",
                     "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*660*t):s=44100:d=3",
                     {"-c:a", "aac", "-b:a", "160k"}};
const Source kMono{"mono.m4a", "sine=f=440:r=44100:d=3", {"-ac", "1", "-c:a", "aac"}};
const Source kSurround{
    "surround.mp4",
    "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*550*t)|0.1*sin(2*PI*660*t)|0.05*sin(2*PI*60*t)|"
    "0.1*sin(2*PI*770*t)|0.1*sin(2*PI*880*t):s=48000:d=3:c=5.1",
    {"-ac", "6", "-ar", "48000", "-c:a", "aac"}};
const Source kHiRes{"hires.flac",
                    "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*660*t):s=96000:d=3",
                    {"-ar", "96000", "-c:a", "flac", "-sample_fmt", "s32"}};
const Source kCd{"cd.flac",
                 "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*660*t):s=44100:d=3",
                 {"-c:a", "flac", "-sample_fmt", "s16"}};
const Source kQuiet{"quiet.mp4",
                    "aevalsrc=0.0045*sin(2*PI*440*t)|0.0045*sin(2*PI*660*t):s=44100:d=3",
                    {"-c:a", "aac"}};
// Driven past full scale before the encoder: its decoded samples go beyond 1.0.
const Source kClipped{
    "clipped.mp4",
    "aevalsrc=clip(1.6*sin(2*PI*440*t)\\,-1\\,1)|clip(1.6*sin(2*PI*660*t)\\,-1\\,1)"
    ":s=44100:d=3",
    {"-c:a", "aac", "-b:a", "128k"}};
const Source kSilent{"silent.mp4", "anullsrc=r=44100:cl=stereo:d=3", {"-c:a", "aac"}};
const Source kShort{"short.webm",
                    "aevalsrc=0.1*sin(2*PI*440*t)|0.1*sin(2*PI*660*t):s=48000:d=1",
                    {"-ar", "48000", "-c:a", "libopus"}};

// What a result must be.
struct Expect {
    int rate;
    int channels;
    int bits = 0;          // of a lossless result; 0: not checked
    bool onTarget = false; // integrated loudness within 0.5 LU of -14
    bool underCeiling = false;
    bool decodedUnderZero = false; // true peak <= 0.0 dBTP as decoded
    bool fullScale = false;        // a sample at exactly +-32767
};

struct Case {
    const char *what;
    const Source *source;
    int row;
    std::optional<M> mode; // none: not normalised
    Expect expect;
};

QStringList TagLines(const QString &path) {
    const QString out = QString::fromUtf8(RunMediaTool(
        "/usr/bin/python3",
        {QStringLiteral(TAVRIX_SOURCE_DIR) + "/tests/unit/pipelines/tagset.py", path}));
    return out.split('\n', Qt::SkipEmptyParts);
}

QStringList Keys(const QStringList &lines) {
    QStringList keys;
    for (const QString &line : lines)
        keys << line.section('=', 0, 0);
    return keys;
}

QString Value(const QStringList &lines, const QString &key) {
    for (const QString &line : lines)
        if (line.section('=', 0, 0) == key)
            return line.section('=', 1);
    return {};
}

int MaxSample(const QString &path) {
    const QByteArray raw = DecodedSamples(path);
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    int peak = 0;
    for (qsizetype i = 0; i < raw.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

class AudioRowsTest : public PipelineTest {
protected:
    const QString page = "https://example.com/watch?v=rows";

    // Runs the job; the result's path, empty (after a failure) when none came.
    QString runCase(const Source &source, int row, std::optional<M> mode) {
        const QString served = media.path() + "/" + source.name;
        if (!QFile::exists(served)) {
            MakeClip(served, source.lavfi, source.codec);
            site.addFile(QString("/") + source.name, served);
        }
        for (const QString &file : userFiles())
            QFile::remove(user.path() + "/" + file);
        DownloadRequest request = audio(site.baseUrl() + "/" + source.name, row, mode.has_value());
        request.audio = AudioOptions{};
        request.audio.mode = mode.value_or(M::Peak);
        request.audio.targetLufs = kTarget;
        request.audio.ceilingDbtp = kCeiling;
        request.pageUrl = page;
        reporter.logLines.clear();
        start(request);
        const JobResult ended = waitForEnd();
        EXPECT_EQ(ended.status, JobResult::Status::Done)
            << ended.cause.toStdString() << "\n"
            << reporter.logLines.join("\n").toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
        return ended.status == JobResult::Status::Done ? ended.path : QString();
    }

    void check(const Case &c) {
        SCOPED_TRACE(c.what);
        const QString result = runCase(*c.source, c.row, c.mode);
        ASSERT_FALSE(result.isEmpty());
        const QJsonObject stream = FirstStream(ProbeMedia(result), "audio");
        EXPECT_EQ(stream.value("sample_rate").toString().toInt(), c.expect.rate);
        EXPECT_EQ(stream.value("channels").toInt(), c.expect.channels);
        if (c.expect.bits) {
            const int bits = stream.value("bits_per_raw_sample").toString().toInt();
            EXPECT_EQ(bits ? bits : stream.value("bits_per_sample").toInt(), c.expect.bits);
        }
        const Loudness measured = MeasureLoudness(result);
        if (c.expect.onTarget)
            EXPECT_NEAR(measured.integrated, kTarget, 0.5);
        if (c.expect.underCeiling)
            EXPECT_LE(measured.truePeak, kCeiling);
        if (c.expect.decodedUnderZero)
            EXPECT_LE(measured.truePeak, 0.0);
        if (c.expect.fullScale)
            EXPECT_EQ(MaxSample(result), 32767);
    }
};

} // namespace

// Loudness lands on the target under the ceiling on every layout and row,
// measured after the row's mixing: 5.1 and mono no longer miss it by
// several LU on the rows ffmpeg encodes, mono keeps the headroom it has.
TEST_F(AudioRowsTest, LoudnessIsMeasuredOnWhatTheRowWrites) {
    const Case cases[] = {
        {"stereo to MP3 320", &kStereo, 0, M::Loudness, {44100, 2, 0, true, true}},
        {"5.1 to FLAC (a lossy source: 24 bits)",
         &kSurround,
         8,
         M::Loudness,
         {44100, 2, 24, true, true}},
        {"5.1 to OGG", &kSurround, 9, M::Loudness, {44100, 2, 0, true, true}},
        {"mono to FLAC, upmixed", &kMono, 8, M::Loudness, {44100, 2, 24, true, true}},
        {"mono stays mono in Opus", &kMono, 12, M::Loudness, {48000, 1, 0, true, true}},
        {"5.1 stays 5.1 in AAC", &kSurround, 13, M::Loudness, {48000, 6, 0, true, true}},
    };
    for (const Case &c : cases)
        check(c);
}

// Bit depth, rate and the edge cases of level: a 24-bit source keeps its
// 24 bits, a 16-bit one its 16; quiet, clipped, short and silent sources.
TEST_F(AudioRowsTest, DepthRateAndEdgeCasesOfLevel) {
    const Case cases[] = {
        {"96 kHz/24 keeps both in FLAC of the source",
         &kHiRes,
         15,
         M::Loudness,
         {96000, 2, 24, true, true}},
        {"96 kHz/24 keeps 24 bits in the FLAC row",
         &kHiRes,
         8,
         M::Loudness,
         {44100, 2, 24, true, true}},
        {"16 bits stay 16 in FLAC of the source",
         &kCd,
         15,
         M::Loudness,
         {44100, 2, 16, true, true}},
        {"quiet source to MP3 V0", &kQuiet, 14, M::Loudness, {44100, 2, 0, true, true}},
        // Held back by the ceiling: under it, decoded, though lossy.
        {"clipped source to MP3 128", &kClipped, 2, M::Loudness, {44100, 2, 0, false, true}},
        {"1 s to AAC", &kShort, 13, M::Loudness, {48000, 2, 0, true, true}},
        {"silence passes", &kSilent, 0, M::Loudness, {44100, 2}},
    };
    for (const Case &c : cases)
        check(c);
}

// Peak mode: WAV at exactly full scale, lossy rows as near it as their
// decoded true peak allows under 0 dBTP, at the row's own rate.
TEST_F(AudioRowsTest, PeakModeStaysUnderFullScaleOnceDecoded) {
    const Case cases[] = {
        {"stereo to MP3 320", &kStereo, 0, M::Peak, {44100, 2, 0, false, false, true}},
        {"quiet source to MP3 96 at 44100 Hz",
         &kQuiet,
         3,
         M::Peak,
         {44100, 2, 0, false, false, true}},
        {"mono stays mono in MP3 V0", &kMono, 14, M::Peak, {44100, 1, 0, false, false, true}},
        {"96 kHz/24 to WAV: 16 bits at full scale",
         &kHiRes,
         4,
         M::Peak,
         {44100, 2, 16, false, false, false, true}},
        {"clipped source to WAV: brought down to full scale",
         &kClipped,
         4,
         M::Peak,
         {44100, 2, 16, false, false, false, true}},
    };
    for (const Case &c : cases)
        check(c);
}

// One 5.1 source mixes alike on every row, normalised or not: the MP3 and
// FLAC rows no longer lie 7.7 LU apart.
TEST_F(AudioRowsTest, OneMixdownForEveryRow) {
    std::vector<double> levels;
    for (const int row : {0, 8, 9, 14}) {
        SCOPED_TRACE(row);
        const QString result = runCase(kSurround, row, std::nullopt);
        ASSERT_FALSE(result.isEmpty());
        EXPECT_EQ(FirstStream(ProbeMedia(result), "audio").value("channels").toInt(), 2);
        levels.push_back(MeasureLoudness(result).integrated);
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*high - *low, 0.5);
}

// The same tag set whichever way the file was made: nothing of the source
// container (brands, handler, language, duration, encoder), the address in
// the format's comment field and its URL field, no ID3v1, ReplayGain with
// its reference, R128 gain in Opus; the clipped source's real peak.
TEST_F(AudioRowsTest, EachFormatGetsItsTagSetOnEveryPath) {
    const struct {
        const char *what;
        const Source *source;
        int row;
        std::optional<M> mode;
        QStringList keys;
    } cases[] = {
        {"MP3 as ffmpeg encodes it", &kStereo, 1, std::nullopt, {"COMM", "TIT2", "WOAS"}},
        {"MP3 as lame encodes it", &kStereo, 1, M::Loudness, {"COMM", "TIT2", "WOAS"}},
        {"MP3 with ReplayGain of a clipped source",
         &kClipped,
         1,
         M::ReplayGain,
         {"COMM", "TIT2", "TXXX:REPLAYGAIN_REFERENCE_LOUDNESS", "TXXX:REPLAYGAIN_TRACK_GAIN",
          "TXXX:REPLAYGAIN_TRACK_PEAK", "WOAS"}},
        {"FLAC with ReplayGain",
         &kStereo,
         8,
         M::ReplayGain,
         {"COMMENT", "REPLAYGAIN_REFERENCE_LOUDNESS", "REPLAYGAIN_TRACK_GAIN",
          "REPLAYGAIN_TRACK_PEAK", "TITLE"}},
        {"OGG normalised", &kSurround, 9, M::Loudness, {"COMMENT", "TITLE"}},
        {"Opus of a WebM source with ReplayGain",
         &kShort,
         12,
         M::ReplayGain,
         {"COMMENT", "R128_TRACK_GAIN", "TITLE"}},
        {"M4A with ReplayGain",
         &kStereo,
         13,
         M::ReplayGain,
         {"----:com.apple.iTunes:replaygain_reference_loudness",
          "----:com.apple.iTunes:replaygain_track_gain",
          "----:com.apple.iTunes:replaygain_track_peak", "purl", "©cmt", "©nam"}},
        {"M4A normalised", &kMono, 13, M::Peak, {"purl", "©cmt", "©nam"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString result = runCase(*c.source, c.row, c.mode);
        ASSERT_FALSE(result.isEmpty());
        const QStringList lines = TagLines(result);
        EXPECT_EQ(Keys(lines), c.keys) << lines.join("\n").toStdString();
        for (const char *address : {"COMM", "WOAS", "COMMENT", "©cmt", "purl"})
            if (Keys(lines).contains(address))
                EXPECT_EQ(Value(lines, address), page) << address;
        if (c.source == &kClipped)
            EXPECT_GT(Value(lines, "TXXX:REPLAYGAIN_TRACK_PEAK").toDouble(), 1.05);
        if (c.row == 12) {
            // Q7.8 of the gain to -23 LUFS.
            const double r128 = Value(lines, "R128_TRACK_GAIN").toInt() / 256.0;
            EXPECT_NEAR(r128, -23 - MeasureLoudness(result).integrated, 0.2);
        }
    }
}

// The box ticked while ffmpeg converts to a row libsndfile does not read
// (AAC in M4A): the converted file is decoded by ffmpeg and normalised all
// the same, tagged once it is in.
TEST_F(AudioRowsTest, TheBoxTickedLateNormalisesAnM4a) {
    MakeClip(media.path() + "/late.mp4", kStereo.lavfi, kStereo.codec);
    site.addFile("/late.mp4", media.path() + "/late.mp4");
    DownloadRequest request = audio(site.baseUrl() + "/late.mp4", 13, false);
    request.audio = AudioOptions{};
    request.audio.mode = M::Loudness;
    request.audio.targetLufs = kTarget;
    request.pageUrl = page;
    start(request);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [this] {
        if (reporter.steps.size() == 2) // converting
            job->setNormalize(true);
    });
    tick.start(1);
    const JobResult ended = waitForEnd();
    ASSERT_EQ(ended.status, JobResult::Status::Done) << reporter.logLines.join("\n").toStdString();
    EXPECT_NEAR(MeasureLoudness(ended.path).integrated, kTarget, 0.5);
    EXPECT_EQ(Keys(TagLines(ended.path)), (QStringList{"purl", "©cmt", "©nam"}));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}
