#include "clifixture.h"
#include "watchpage.h"
#include "ytdlpfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

TEST_F(CliTest, CheckListsTitleAndQualitiesInTheWindowsOrder) {
    const CliRun r = run({"check", watchUrl()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QStringList lines = r.outText().split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), 1 + DemoWatchLabels().size()) << r.out.constData();
    EXPECT_EQ(lines.at(0), DemoWatchTitle());
    for (int i = 0; i < DemoWatchLabels().size(); ++i) {
        const QStringList fields = lines.at(i + 1).split('\t');
        ASSERT_EQ(fields.size(), 3) << lines.at(i + 1).toStdString();
        EXPECT_EQ(fields.at(0), QString::number(i));
        EXPECT_EQ(fields.at(1), DemoWatchLabels().at(i));
        EXPECT_TRUE(fields.at(2).startsWith(site.baseUrl() + "/media/"))
            << fields.at(2).toStdString();
    }
    // Not a terminal: the engine's status texts as plain lines.
    EXPECT_TRUE(r.errText().contains("STATUS : Checking URL...\n"));
    EXPECT_TRUE(r.errText().contains("STATUS: Ready to Download ...\n"));
    EXPECT_FALSE(r.err.contains('\r'));
}

TEST_F(CliTest, CheckAsJson) {
    const CliRun r = run({"check", watchUrl(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    EXPECT_EQ(r.out.count('\n'), 1);
    EXPECT_EQ(o.value("status").toString(), "ok");
    EXPECT_EQ(o.value("title").toString(), DemoWatchTitle());
    const QJsonArray q = o.value("qualities").toArray();
    ASSERT_EQ(q.size(), DemoWatchLabels().size());
    for (int i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q.at(i).toObject().value("index").toInt(), i);
        EXPECT_EQ(q.at(i).toObject().value("label").toString(), DemoWatchLabels().at(i));
    }
    EXPECT_TRUE(q.at(0).toObject().value("url").toString().contains("/media/clip.mp4"));
}

TEST_F(CliTest, CheckOfAPageWithoutAVideoFails) {
    // The site's index page: long enough for the page test, without a watch
    // link. The stream map alone reads it (no yt-dlp), so the check runs twice.
    ScopedEnv noYtdlp("TAVRIX_YTDLP", "/nonexistent/yt-dlp");
    const CliRun plain = run({"check", site.baseUrl() + "/"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_TRUE(plain.out.isEmpty());
    // The status, then the cause from the log.
    EXPECT_TRUE(plain.errText().contains("STATUS: No videos Found...\ntavrix-cli: The page was "
                                         "refused: it holds no watch link of the site ("))
        << plain.err.constData();
    // The window's "failure" box, once per attempt.
    EXPECT_EQ(plain.errText().count("tavrix-cli: failure\n"), 2) << plain.err.constData();

    const CliRun json = run({"check", site.baseUrl() + "/", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(o.value("status").toString(), "failed");
    EXPECT_EQ(o.value("statusText").toString(), "STATUS: No videos Found...");
    EXPECT_TRUE(o.value("qualities").toArray().isEmpty());
}

// When yt-dlp read the page and answered with an error, a second run would
// only repeat that answer: the page is fetched and yt-dlp asked once, and
// the user hears of it once.
TEST_F(CliTest, APageYtdlpRefusedIsCheckedOnce) {
    ScopedEnv ytdlp("TAVRIX_YTDLP", StandinProgram().toUtf8());
    ScopedEnv mode("YTDLP_STANDIN_MODE", "error");
    int fetches = 0;
    QObject::connect(
        &site, &DemoSite::requestReceived, &site,
        [&](const QByteArray &, const QByteArray &target) { fetches += target == "/" ? 1 : 0; });
    const CliRun r = run({"check", site.baseUrl() + "/"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(r.errText().count("tavrix-cli: failure\n"), 1) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("STATUS: No videos Found..."));
}
