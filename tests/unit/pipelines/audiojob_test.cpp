#include "../media/audiometer.h"
#include "pipelinefixture.h"
#include "pipelines/audioplan.h"
#include "pipelines/formattable.h"

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <QTimer>

namespace {

AudioOptions mode(AudioOptions::Mode m, double target = AudioOptions::kDefaultTarget) {
    AudioOptions options;
    options.mode = m;
    options.targetLufs = target;
    return options;
}

} // namespace

// Which rows each mode normalises, and when ffmpeg only decodes so that the
// normaliser encodes once.
TEST(AudioPlan, ModesChooseTheirRowsAndOneEncode) {
    using M = AudioOptions::Mode;
    const struct {
        M mode;
        int row;
        bool normalize;
        bool plannedNormalize, decodeFirst;
        const char *converted;
    } cases[] = {
        {M::Peak, 0, true, true, true, ".wav"},
        {M::Peak, 4, true, true, true, ".wav"},
        {M::Peak, 0, false, false, false, ".mp3"},
        {M::Peak, 8, true, false, false, ".flac"},
        {M::Loudness, 9, true, true, true, ".wav"},
        {M::Loudness, 6, true, true, true, ".wav"},
        {M::ReplayGain, 2, true, true, false, ".mp3"},
        {M::ReplayGain, 9, true, true, false, ".ogg"},
        {M::ReplayGain, 4, true, false, false, ".wav"},
        {M::ReplayGain, 7, true, false, false, ".wma"},
        {M::Loudness, -1, true, false, false, ""},
        // The kept sound takes no gain, only ReplayGain's tags.
        {M::Peak, kOriginalAudioRow, true, false, false, ""},
        {M::Loudness, kOriginalAudioRow, true, false, false, ""},
        {M::ReplayGain, kOriginalAudioRow, true, true, false, ""},
        // The modern rows take every mode.
        {M::Peak, 12, true, true, true, ".wav"},
        {M::Peak, 15, true, true, true, ".wav"},
        {M::Loudness, 13, true, true, true, ".wav"},
        {M::ReplayGain, 12, true, true, false, ".opus"},
        {M::ReplayGain, 13, true, true, false, ".m4a"},
        {M::ReplayGain, 14, true, true, false, ".mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode) * 100 + c.row);
        const AudioPlan plan = PlanAudio(c.row, c.normalize, mode(c.mode));
        EXPECT_EQ(plan.normalize, c.plannedNormalize);
        EXPECT_EQ(plan.decodeFirst, c.decodeFirst);
        EXPECT_EQ(plan.convertedExtension, c.converted);
        if (c.decodeFirst) {
            // Decoded to float, already in the row's channels and rate.
            EXPECT_TRUE(plan.conversionOptions.contains("-vn"));
            EXPECT_TRUE(plan.conversionOptions.contains("pcm_f32le"));
            EXPECT_TRUE(plan.conversionOptions.contains(RowLayoutOptions(c.row)));
        }
        // No row but the kept sound's leaves the mixing to the encoder's
        // sample format, and none copies the source's tags.
        if (c.row >= 0) {
            EXPECT_TRUE(plan.conversionOptions.contains("-map_metadata -1"));
            EXPECT_EQ(plan.conversionOptions.contains("rematrix_maxval=1"),
                      c.row != kOriginalAudioRow);
        }
    }
}

// Loudness on a row ffmpeg encodes (OGG): three steps, the result at the
// target by the independent meter, tagged with the title and the page.
TEST_F(PipelineTest, LoudnessJobOnOggReachesTheTargetTagged) {
    DownloadRequest request = audio(clipUrl(), 9, true);
    request.audio = mode(AudioOptions::Mode::Loudness, -18);
    request.pageUrl = "https://example.com/watch?v=1";
    start(request);
    const QString result = waitForEnd().path;
    ASSERT_EQ(result, user.path() + "/Clip.ogg") << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(reporter.steps, (QStringList{"Step1/3", "Step2/3", "Step3/3"}));
    EXPECT_EQ(FirstStream(ProbeMedia(result), "audio").value("codec_name").toString(), "vorbis");
    EXPECT_NEAR(MeasureLoudness(result).integrated, -18, 0.5);
    EXPECT_EQ(ProbeTag(result, "title"), "Clip");
    EXPECT_EQ(ProbeTag(result, "comment"), request.pageUrl);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// Without normalisation ffmpeg still tags what it writes; with tags off it does not.
TEST_F(PipelineTest, ConversionTagsFollowTheSetting) {
    for (const bool tags : {true, false}) {
        SCOPED_TRACE(tags);
        QFile::remove(user.path() + "/Clip.mp3");
        DownloadRequest request = audio(clipUrl(), 2, false);
        request.audio = AudioOptions{};
        request.audio.tags = tags;
        request.pageUrl = "https://example.com/watch?v=2";
        start(request);
        const QString result = waitForEnd().path;
        ASSERT_FALSE(result.isEmpty()) << reporter.logLines.join("\n").toStdString();
        EXPECT_EQ(ProbeTag(result, "title"), tags ? "Clip" : "");
        EXPECT_EQ(ProbeTag(result, "comment"), tags ? request.pageUrl : "");
    }
}

// A converted video carries the title and the page too; one kept as
// downloaded is the served file byte for byte.
TEST_F(PipelineTest, ConvertedVideoCarriesTitleAndPage) {
    DownloadRequest request = video(clipUrl(), 5);
    request.audio = AudioOptions{};
    request.pageUrl = "https://example.com/watch?v=3";
    start(request);
    const QString result = waitForEnd().path;
    ASSERT_EQ(result, user.path() + "/Clip.mp4") << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(ProbeTag(result, "title"), "Clip");
    EXPECT_EQ(ProbeTag(result, "comment"), request.pageUrl);

    request.row = 0;
    start(request);
    const QString kept = waitForEnd().path;
    QFile served(media.path() + "/clip.mp4"), arrived(kept);
    ASSERT_TRUE(served.open(QIODevice::ReadOnly) && arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(served.readAll() == arrived.readAll());
}

// The box cleared while ffmpeg decodes: the sound is still encoded in the
// row's format, without a gain, never delivered as the decoded WAV.
TEST_F(PipelineTest, ClearingTheBoxMidJobStillEncodesTheRowsFormat) {
    DownloadRequest request = audio(clipUrl(), 1, true);
    request.audio = AudioOptions{};
    start(request);
    QTimer clear;
    QObject::connect(&clear, &QTimer::timeout, [this] {
        if (reporter.steps.size() == 2) // converting
            job->setNormalize(false);
    });
    clear.start(1);
    const QString result = waitForEnd().path;
    ASSERT_EQ(result, user.path() + "/Clip.mp3") << reporter.logLines.join("\n").toStdString();
    const QJsonObject stream = FirstStream(ProbeMedia(result), "audio");
    EXPECT_EQ(stream.value("codec_name").toString(), "mp3");
    EXPECT_EQ(stream.value("bit_rate").toString().toInt(), 192000);
    EXPECT_EQ(reporter.logLines.filter("Normalize mode off").size(), 1);
}

// A normalisation that cannot run fails the job as a conversion failure
// naming its cause, and leaves nothing in the user's folder or behind.
TEST_F(PipelineTest, AFailedNormalisationFailsTheJobAndLeavesNothing) {
    QTemporaryDir noTools; // a PATH without lame; ffmpeg is already found
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noTools.path().toUtf8());
    DownloadRequest request = audio(clipUrl(), 0, true);
    request.audio = AudioOptions{};
    start(request);
    const JobResult result = waitForEnd();
    qputenv("PATH", path);
    EXPECT_EQ(result.status, JobResult::Status::Failed);
    EXPECT_EQ(result.kind, CauseKind::Conversion);
    EXPECT_TRUE(result.cause.startsWith("Normalizing audio failed: lame was found neither"))
        << result.cause.toStdString();
    EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(",").toStdString();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(",").toStdString();
}

// The channels and rate each row writes, as its own options or the codec say.
TEST(AudioPlan, RowsReachTheirLayoutTheSameWay) {
    const struct {
        int row;
        const char *layout;
    } cases[] = {
        {0, "-ac 2 -ar 44100"},
        {6, "-ac 6"},
        {12, "-ar 48000"},
        {14, "aformat=channel_layouts=mono|stereo"},
    };
    for (const auto &c : cases) {
        const QString options = RowLayoutOptions(c.row);
        EXPECT_TRUE(options.contains(c.layout)) << options.toStdString();
        EXPECT_TRUE(options.contains("aresample=rematrix_maxval=1")) << options.toStdString();
    }
    EXPECT_FALSE(RowLayoutOptions(15).contains("-ac"));
    EXPECT_FALSE(RowLayoutOptions(15).contains("-ar"));
}

TEST(AudioPlan, KeptSoundGoesIntoTheContainerOfItsCodec) {
    const struct {
        const char *audioLine;
        const char *extension;
    } cases[] = {
        {"Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo", ".m4a"},
        {"Stream #0:0: Audio: opus, 48000 Hz, stereo, fltp (default)", ".opus"},
        {"Stream #0:1: Audio: vorbis, 44100 Hz, stereo, fltp (default)", ".ogg"},
        {"Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s", ".mp3"},
        {"Stream #0:0: Audio: flac, 44100 Hz, stereo, s16", ".flac"},
        {"Stream #0:1: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s", ".mka"},
        {"error", ".mka"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OriginalAudioExtension(c.audioLine), c.extension) << c.audioLine;
}

namespace {

// The sound's packets as they are stored, hashed: equal when not re-encoded.
QByteArray SoundPackets(const QString &path) {
    return RunMediaTool("ffmpeg",
                        {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
}

} // namespace

// The last row keeps the sound as it was downloaded, packet for packet, in
// the container its codec calls for, tagged.
TEST_F(PipelineTest, OriginalAudioKeepsTheSoundInItsCodecsContainer) {
    MakeClip(media.path() + "/opus.webm", "sine=f=330:d=2", {"-c:a", "libopus", "-ar", "48000"});
    const struct {
        const char *source;
        const char *result;
    } cases[] = {
        {"clip.mp4", "Clip.m4a"},
        {"opus.webm", "Clip.opus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = media.path() + "/" + c.source;
        site.addFile(QString("/") + c.source, source);
        DownloadRequest request = audio(site.baseUrl() + "/" + c.source, kOriginalAudioRow, true);
        request.audio = AudioOptions{};
        request.pageUrl = "https://example.com/watch?v=4";
        start(request);
        const JobResult ended = waitForEnd();
        const QString result = ended.path;
        ASSERT_EQ(result, user.path() + "/" + c.result)
            << ended.cause.toStdString() << reporter.logLines.join("\n").toStdString();
        EXPECT_EQ(reporter.steps, (QStringList{"Step1/2", "Step2/2"}));
        EXPECT_EQ(SoundPackets(result), SoundPackets(source));
        EXPECT_TRUE(FirstStream(ProbeMedia(result), "video").isEmpty());
        EXPECT_EQ(ProbeTag(result, "title"), "Clip");
        EXPECT_EQ(ProbeTag(result, "comment"), request.pageUrl);
        reporter.steps.clear();
    }
}

// ReplayGain on the kept AAC sound: the usual iTunes freeform atoms, read
// back with TagLib, agree with the independent meter; no sample changes.
TEST_F(PipelineTest, ReplayGainOnKeptAacWritesTheFreeformAtoms) {
    DownloadRequest request = audio(clipUrl(), kOriginalAudioRow, true);
    request.audio = mode(AudioOptions::Mode::ReplayGain);
    start(request);
    const QString result = waitForEnd().path;
    ASSERT_EQ(result, user.path() + "/Clip.m4a") << reporter.logLines.join("\n").toStdString();
    EXPECT_EQ(SoundPackets(result), SoundPackets(media.path() + "/clip.mp4"));

    TagLib::MP4::File file(QFile::encodeName(result).constData());
    ASSERT_TRUE(file.isValid() && file.tag());
    const auto atom = [&file](const char *name) {
        const TagLib::MP4::Item item =
            file.tag()->item(TagLib::String("----:com.apple.iTunes:") + name);
        return item.isValid() ? QString::fromStdString(item.toStringList().toString().to8Bit(true))
                              : QString();
    };
    const QString gain = atom("replaygain_track_gain");
    ASSERT_TRUE(gain.endsWith(" dB")) << gain.toStdString();
    EXPECT_NEAR(gain.chopped(3).toDouble(), -18 - MeasureLoudness(result).integrated, 0.1);
    EXPECT_GT(atom("replaygain_track_peak").toDouble(), 0.1);
}
