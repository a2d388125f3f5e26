#pragma once

#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "media/normalizer.h"
#include "mediacheck.h"
#include "pipelines/pipelines.h"
#include "testreporter.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One job end to end: the demo site serves a generated clip, the pipelines
// fetch it and the real ffmpeg (and lame) finish it.
class PipelineTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;   // TMPDIR: the private temporary folder goes inside
    QTemporaryDir media; // the site's clips
    QTemporaryDir user;  // the user's download folder
    DemoSite site;
    TestReporter reporter;
    FfmpegRunner runner{reporter};
    Normalizer normalizer{reporter};
    Pipelines pipelines{reporter, runner};

    void SetUp() override {
        qputenv("TMPDIR", tmp.path().toUtf8());
        ASSERT_TRUE(site.listen());
        ASSERT_TRUE(MakeClip(media.path() + "/clip.mp4", 2));
        site.addFile("/clip.mp4", media.path() + "/clip.mp4");
        runner.setNormalizer(&normalizer);
    }

    QString clipUrl(const QString &query = {}) const {
        return site.baseUrl() + "/clip.mp4" + (query.isEmpty() ? "" : "?" + query);
    }
    QString target() const { return user.path() + "/Clip.MP4"; }

    QStringList userFiles() const {
        return QDir(user.path()).entryList(QDir::Files | QDir::Hidden);
    }
    QStringList tempFiles() const {
        QStringList files;
        for (const QString &d : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            files += QDir(tmp.path() + "/" + d).entryList(QDir::Files | QDir::Hidden);
        return files;
    }

    // Waits for the job's end; returns the final path ("" on failure).
    QString waitForEnd(QSignalSpy &spy, int ms = 60000) {
        if (spy.isEmpty() && !spy.wait(ms))
            return "timeout";
        return spy.first().at(1).toString();
    }
};
