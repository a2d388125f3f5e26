#pragma once

#include "demosite.h"
#include "media/ffmpegrunner.h"
#include "mediacheck.h"
#include "pipelines/downloadjob.h"
#include "testreporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// One job end to end: the demo site serves a generated clip, the job fetches
// it and the real ffmpeg (and lame) finish it.
class PipelineTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;   // TMPDIR: the private temporary folder goes inside
    QTemporaryDir media; // the site's clips
    QTemporaryDir user;  // the user's download folder
    DemoSite site;
    TestReporter reporter;
    FfmpegRunner runner{reporter};
    std::unique_ptr<DownloadJob> job;
    std::unique_ptr<QSignalSpy> ended;

    void SetUp() override {
        qputenv("TMPDIR", tmp.path().toUtf8());
        ASSERT_TRUE(site.listen());
        ASSERT_TRUE(MakeClip(media.path() + "/clip.mp4", 2));
        site.addFile("/clip.mp4", media.path() + "/clip.mp4");
    }

    QString clipUrl(const QString &query = {}) const {
        return site.baseUrl() + "/clip.mp4" + (query.isEmpty() ? "" : "?" + query);
    }
    QString target() const { return user.path() + "/Clip.MP4"; }

    DownloadRequest video(const QString &url, int row) const {
        DownloadRequest r;
        r.quality.url = url.toUtf8();
        r.fileName = target();
        r.folder = user.path();
        r.row = row;
        return r;
    }
    DownloadRequest audio(const QString &url, int row, bool normalize) const {
        DownloadRequest r = video(url, row);
        r.kind = DownloadKind::Audio;
        r.normalize = normalize;
        return r;
    }

    // Starts a job as the front ends do: a fresh one for each Download.
    void start(DownloadRequest request) {
        ended.reset();
        job = std::make_unique<DownloadJob>(reporter, runner, std::move(request));
        ended = std::make_unique<QSignalSpy>(job.get(), &DownloadJob::finished);
        job->start();
    }

    // Waits for the job's result; a second one would show up once the
    // events pending after the first have run.
    JobResult waitForEnd(int ms = 60000) {
        if (ended->isEmpty() && !ended->wait(ms)) {
            JobResult none;
            none.cause = "no result in time";
            return none;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ended->size(), 1);
        return ended->first().first().value<JobResult>();
    }

    QStringList userFiles() const {
        return QDir(user.path()).entryList(QDir::Files | QDir::Hidden);
    }
    QStringList tempFiles() const {
        QStringList files;
        for (const QString &d : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            files += QDir(tmp.path() + "/" + d)
                         .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        return files;
    }
};
