#pragma once

#include "demosite.h"
#include "ytdlpfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A demo site on a free loopback port whose media are small stand-in files
// (the page analysis only asks whether they answer), counting requests. The
// stream-map analysis is pinned as it works alone: no yt-dlp is found, so a
// page it cannot read is not handed on.
class SiteTest : public ::testing::Test {
protected:
    ScopedEnv noYtdlp{"TAVRIX_YTDLP", "/nonexistent/yt-dlp"};

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : DemoSite::mediaNames()) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'm'));
            f.close();
            site.addFile(DemoSite::mediaPath(name), f.fileName());
        }
        QObject::connect(
            &site, &DemoSite::requestReceived, &site,
            [this](const QByteArray &, const QByteArray &target) { targets << target; });
        ASSERT_TRUE(site.listen());
    }

    QByteArray url(const QString &pathAndQuery) const {
        return (site.baseUrl() + pathAndQuery).toUtf8();
    }

    int count(const QByteArray &prefix) const {
        int n = 0;
        for (const QByteArray &t : targets)
            n += t.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    DemoSite site;
    QByteArrayList targets;
};
