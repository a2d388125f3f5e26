// tavrix-cli and what a video carries beside picture and sound: subtitles,
// automatic captions and chapters.
#include "clifixture.h"
#include "pageanalysis/ytdlpprogram.h"
#include "ytdlpfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The stand-in's big-site answer with subtitles and chapters, on a server
// of the yt-dlp tests' media; skipped without a yt-dlp to run.
class CliExtrasTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        media = ServeYtdlpSite(server);
        ASSERT_FALSE(media.isEmpty());
    }
    QJsonObject json(const CliRun &r) const { return QJsonDocument::fromJson(r.out).object(); }
    QString page() const { return server.base() + "/watch?v=extras0001"; }

    QString media;
    MediaServer server;
};

} // namespace

// check lists the languages, with the chapters, in its JSON; a classic watch page carries none.
TEST_F(CliExtrasTest, CheckListsSubtitlesCaptionsAndChapters) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv base("YTDLP_STANDIN_BASE", server.base().toUtf8());
    ScopedEnv file("YTDLP_STANDIN_JSON", "extras.json");
    const CliRun r = run({"check", page(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = json(r);
    const QJsonArray subtitles = o.value("subtitles").toArray();
    ASSERT_EQ(subtitles.size(), 2) << r.out.constData();
    EXPECT_EQ(subtitles.at(1).toObject(), QJsonObject({{"language", "en"},
                                                       {"name", "English"},
                                                       {"formats", QJsonArray{"json3", "vtt"}}}));
    EXPECT_EQ(o.value("captions").toArray().size(), 2);
    const QJsonArray chapters = o.value("chapters").toArray();
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters.at(2).toObject(),
              QJsonObject({{"start", 2}, {"end", 3}, {"title", "Close"}}));

    const CliRun classic = run({"check", watchUrl(), "--json"});
    ASSERT_EQ(classic.exitCode, 0) << classic.err.constData();
    EXPECT_EQ(json(classic).value("subtitles"), QJsonArray{});
    EXPECT_EQ(json(classic).value("chapters"), QJsonArray{});
}
