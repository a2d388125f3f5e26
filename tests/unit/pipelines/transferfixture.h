#pragma once

#include "bodysource.h"
#include "demosite.h"
#include "pipelines/transferjob.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

// Times and sizes shrunk so that every fault plays out in well under a second.
inline TransferOptions quick(int connections = 1) {
    TransferOptions o;
    o.connections = connections;
    o.stallTimeoutMs = 300;
    o.failuresInARow = 4;
    o.firstBackoffMs = 20;
    o.maxBackoffMs = 100;
    o.parallelFrom = 256 * 1024;
    o.smallestPiece = 32 * 1024;
    o.spareBytes = 256 * 1024;
    o.rampWindowMs = 0; // the configured connections only, unless a test says otherwise
    return o;
}

// The demo site's generated body: byte i is (i + version) % 251.
inline QByteArray pattern(qint64 size, int version = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = PatternBody::byteAt(i, version);
    return bytes;
}

// Transfers from the demo site into a private folder.
class TransferTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DemoSite site;
    QStringList log;
    int requests = 0;
    QHash<QByteArray, int> requestsFor; // by target: answers of an earlier run may still come

    void SetUp() override {
        ASSERT_TRUE(site.listen());
        QObject::connect(&site, &DemoSite::requestReceived,
                         [this](const QByteArray &, const QByteArray &target) {
                             ++requests;
                             ++requestsFor[target];
                         });
    }

    QString target() const { return dir.path() + "/tin.MP4"; }
    QString bytes(qint64 size, const QString &faults = {}) const {
        return site.baseUrl() + "/bytes?size=" + QString::number(size) +
               (faults.isEmpty() ? "" : "&" + faults);
    }
    QStringList leftovers() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QByteArray result() const {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs one transfer to its end; cancelAfterMs >= 0 cancels it then.
    JobResult run(const QString &url, const TransferOptions &options, int cancelAfterMs = -1) {
        TransferJob job(url, target(), options);
        QObject::connect(&job, &TransferJob::retrying, [this](const QString &l) { log << l; });
        QSignalSpy ended(&job, &TransferJob::finished);
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, &job, &TransferJob::cancel);
        job.start();
        if (ended.isEmpty())
            ended.wait(60000);
        EXPECT_EQ(ended.size(), 1);
        return ended.isEmpty() ? JobResult{} : ended.first().first().value<JobResult>();
    }

    enum class Stop { Cancel, Destroy };
    // Runs a transfer until atBytes of the body are on disk, then stops it
    // as how says. Returns whether it got that far.
    bool runUntil(const QString &url, const TransferOptions &options, qint64 atBytes, Stop how) {
        auto job = std::make_unique<TransferJob>(url, target(), options);
        QObject::connect(job.get(), &TransferJob::retrying, [this](const QString &l) { log << l; });
        bool reached = false;
        QObject::connect(job.get(), &TransferJob::progress, job.get(), [&](qint64 received) {
            if (reached || received < atBytes)
                return;
            reached = true;
            // From the event loop, as a Cancel or a closed window comes.
            if (how == Stop::Cancel)
                QMetaObject::invokeMethod(job.get(), &TransferJob::cancel, Qt::QueuedConnection);
            else
                job.release()->deleteLater();
        });
        QSignalSpy ended(job.get(), &TransferJob::finished);
        QSignalSpy gone(job.get(), &QObject::destroyed);
        job->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !gone.isEmpty(); }, 60000));
        return reached;
    }
};
