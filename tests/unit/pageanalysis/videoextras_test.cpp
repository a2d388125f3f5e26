// What a video carries beside picture and sound, read out of yt-dlp's JSON.
#include "checkwait.h"
#include "demosite.h"
#include "extrapages.h"
#include "pageanalysis/videoextras.h"
#include "pageanalysis/ytdlpprogram.h"
#include "qualityurls.h"
#include "testreporter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QJsonObject Extras() {
    QFile f(TAVRIX_SOURCE_DIR "/tests/unit/pageanalysis/fixtures/extras.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll().replace("@BASE@", "http://media.example:8080"))
        .object();
}

QJsonObject ChapterJson(QJsonValue start, QJsonValue end, const char *title) {
    QJsonObject chapter{{"start_time", start}, {"title", title}};
    if (!end.isUndefined())
        chapter["end_time"] = end;
    return chapter;
}

} // namespace

// Languages safe in a file name, files with web addresses only; the live
// chat replay is no subtitle.
TEST(VideoExtras, ReadsSubtitlesAndCaptionsOfABigSite) {
    const VideoExtras extras = ReadVideoExtras(Extras());
    ASSERT_EQ(extras.subtitles.size(), 2);
    EXPECT_EQ(LanguageCodes(extras.subtitles), "de, en");
    const SubtitleLanguage &en = extras.subtitles.at(1);
    EXPECT_EQ(en.name, "English");
    ASSERT_EQ(en.files.size(), 2);
    EXPECT_EQ(en.files.at(0).ext, "json3");
    EXPECT_EQ(en.files.at(1).ext, "vtt");
    EXPECT_EQ(en.files.at(1).url, "http://media.example:8080/bigsite/subs/en.vtt");
    EXPECT_EQ(LanguageCodes(extras.captions), "en, es");
    EXPECT_EQ(extras.captions.at(1).files.at(0).ext, "srt");

    EXPECT_EQ(ExtrasLogLines(extras),
              QStringList({"Subtitles offered: de, en", "Automatic captions offered: en, es",
                           "Chapters: 3"}));
    EXPECT_TRUE(ExtrasLogLines(ReadVideoExtras(QJsonObject{})).isEmpty());
}

// Chapters in order of their start; an end left out is the next start or
// the duration; a chapter of no length, of times that are not numbers or
// that start before 0 is left out.
TEST(VideoExtras, ReadsChapters) {
    const VideoExtras fixture = ReadVideoExtras(Extras());
    EXPECT_EQ(fixture.chapters,
              ChapterList({{0, 1, "Opening"}, {1, 2, "Middle / Part"}, {2, 3, "Close"}}));

    const QJsonObject video{
        {"duration", 60},
        {"chapters",
         QJsonArray{ChapterJson(30, QJsonValue::Undefined, "Third"), ChapterJson(0, 10, "First"),
                    ChapterJson(10, QJsonValue::Undefined, "Second"), ChapterJson(40, 40, "Empty"),
                    ChapterJson(-5, 0, "Before"), ChapterJson("12", 20, "Text"),
                    ChapterJson(50, QJsonValue::Null, "Last")}}};
    EXPECT_EQ(
        ReadVideoExtras(video).chapters,
        ChapterList({{0, 10, "First"}, {10, 30, "Second"}, {30, 40, "Third"}, {50, 60, "Last"}}));
}

// Many languages: the log names the first forty and counts the rest.
TEST(VideoExtras, LogOfManyCaptionsIsBounded) {
    QJsonObject captions;
    for (int i = 0; i < 45; ++i)
        captions[QString("l%1").arg(i, 2, 10, QChar('0'))] =
            QJsonArray{QJsonObject{{"ext", "vtt"}, {"url", "https://cdn.example/c.vtt"}}};
    const QStringList lines =
        ExtrasLogLines(ReadVideoExtras(QJsonObject{{"automatic_captions", captions}}));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith("Automatic captions offered: l00, l01, "));
    EXPECT_TRUE(lines.at(0).endsWith("l39 and 5 more")) << lines.at(0).toStdString();
}

// The demo site's subtitle page as Debian's yt-dlp reads it: both languages
// with the site's own WebVTT addresses, in the check's log too, and both
// chapter clips as sources; each clip holds its three chapters.
TEST(VideoExtras, DemoSubtitlePageThroughRealYtdlp) {
    QString why;
    if (FindYtdlp(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    DemoSite site;
    ASSERT_TRUE(site.prepareExtrasMedia(dir.path()));
    ASSERT_TRUE(site.listen());
    for (const QString &clip : DemoChapterClips()) {
        QProcess probe;
        probe.start(QStandardPaths::findExecutable("ffprobe"),
                    {"-v", "error", "-show_entries",
                     "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0",
                     dir.filePath(clip)});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  QStringList({"0.000000,2.000000,Picture", "2.000000,4.000000,Tone & Picture",
                               "4.000000,6.000000,End"}))
            << clip.toStdString();
    }

    TestReporter reporter;
    PageCheck check;
    check.reporter = &reporter;
    ASSERT_TRUE(RunCheck(check, site.baseUrl() + DemoSubtitlesPath()).found());
    ASSERT_TRUE(check.ytdlpFound());
    const VideoExtras &extras = check.ytdlpFound()->extras;
    ASSERT_EQ(LanguageCodes(extras.subtitles), "de, en");
    ASSERT_EQ(extras.subtitles.at(1).files.size(), 1);
    EXPECT_EQ(extras.subtitles.at(1).files.at(0).ext, "vtt");
    EXPECT_EQ(extras.subtitles.at(1).files.at(0).url, site.baseUrl() + DemoSubtitlePath("en"));
    EXPECT_TRUE(extras.captions.isEmpty());
    EXPECT_TRUE(reporter.logLines.contains("Subtitles offered: de, en"))
        << reporter.logLines.join('\n').toStdString();
    EXPECT_EQ(QualityUrls(check.qualities()),
              QStringList({site.baseUrl() + "/media/chapters.mp4",
                           site.baseUrl() + "/media/chapters.mkv"}));
}
