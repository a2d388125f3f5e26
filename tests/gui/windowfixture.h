#pragma once

#include "tform1.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A window started in a private home: its own settings folder, download
// folder and temporary folder, so tests never touch a user's files.
class WindowTest : public ::testing::Test {
protected:
    QTemporaryDir home;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
        // A site that refuses at once: the update check at start-up ends quickly.
        qputenv("TAVRIX_SITE", "http://127.0.0.1:9");
        QDir().mkpath(home.path() + "/tmp");
        QDir().mkpath(downloads());
    }

    QString configDir() const { return home.path() + "/config/Tavrix/"; }
    QString cfg() const { return configDir() + "cfg.txt"; }
    QString downloads() const { return home.path() + "/Downloads"; }

    std::unique_ptr<TForm1> start() { return std::make_unique<TForm1>(); }
};
