#include "core/quality.h"

#include <gtest/gtest.h>

namespace {

Quality Picture(QualitySource source, int height, int fps, const char *container) {
    Quality q;
    q.source = source;
    q.height = height;
    q.fps = fps;
    q.container = container;
    return q;
}

} // namespace

TEST(Quality, LabelsAreMadeFromTheValue) {
    Quality webm1080 = Picture(QualitySource::StreamMap, 1080, 0, "webm");
    webm1080.name = "WebM 1080"; // a stream-map format's own name wins
    Quality mobile = Picture(QualitySource::StreamMap, 0, 0, "3gp");
    mobile.name = "Mobile Low Quality";
    Quality hdr = Picture(QualitySource::YtdlpPair, 2160, 30, "webm");
    hdr.hdr = true;
    Quality av1 = Picture(QualitySource::YtdlpPair, 1080, 25, "mp4");
    av1.videoCodec = "av01.0.08M.08";
    av1.codecNamed = true;
    Quality named = av1; // an unknown family is not named, even where two differ
    named.videoCodec = "theora";
    Quality hdrAv1 = av1;
    hdrAv1.fps = 60;
    hdrAv1.hdr = true;
    Quality sound = Picture(QualitySource::YtdlpFormat, 0, 0, "m4a");
    sound.audioOnly = true;

    const struct {
        Quality quality;
        const char *label;
        const char *extension;
    } cases[] = {
        {webm1080, "WebM 1080 - WebM", "WebM"},
        {mobile, "Mobile Low Quality - 3GP", "3GP"},
        {Picture(QualitySource::YtdlpFormat, 1080, 60, "mp4"), "1080p60 - MP4", "MP4"},
        {Picture(QualitySource::YtdlpFormat, 720, 30, "mp4"), "720p - MP4", "MP4"}, // 30 unnamed
        {hdr, "2160p HDR - WebM", "WebM"},
        {av1, "1080p AV1 - MP4", "MP4"},
        {named, "1080p - MP4", "MP4"},
        {hdrAv1, "1080p60 AV1 HDR - MP4", "MP4"},
        {Picture(QualitySource::YtdlpPair, 0, 0, "mkv"), "Medium - MKV", "MKV"},
        {sound, "Audio - M4A", "M4A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.quality.label(), c.label);
        EXPECT_EQ(c.quality.extension(), c.extension);
    }
}
