#pragma once

#include "demosite.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// One run of the built tavrix-cli.
struct CliRun {
    int exitCode = -1;
    bool timedOut = false;
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// The demo site in this process and a private home for the program: its
// settings folder, its temporary folder and the user's download folder all
// live in one temporary directory, so no run sees another's files.
class CliTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    DemoSite site;

    void SetUp() override;

    QString userDir() const { return home.path() + "/user"; }
    QString configDir() const { return home.path() + "/config/Tavrix"; }
    QString stateDir() const { return home.path() + "/state/Tavrix"; }
    QString watchUrl() const { return site.watchUrl(); }

    // Serves the demo watch page under path with each stream address changed:
    // extraQuery is appended to the address's query (for example
    // "&rate=50000"), and the media file name clip.mp4 becomes mp4Name.
    QString variantPage(const QString &path, const QString &extraQuery,
                        const QString &mp4Name = "clip.mp4");

    // A 30-second clip, slow enough to convert that a signal can reach the
    // conversion; served as /media/long.mp4.
    void serveLongClip();

    // Options for a run: what to do once stderr holds a text, and how the
    // child is set up (a pty for stderr, its own process group).
    struct Options {
        QString trigger;
        std::function<void(QProcess &)> onTrigger;
        std::function<void()> childSetup;
        int timeoutMs = 180000;
    };
    CliRun run(const QStringList &args, const Options &options);
    CliRun run(const QStringList &args) { return run(args, Options{}); }
    // A run whose standard error is a terminal of that many columns; what
    // the terminal showed goes to *screen.
    CliRun runOnTerminal(const QStringList &args, int columns, QByteArray *screen);

    // The environment a run of the program gets: the private home.
    QProcessEnvironment programEnvironment() const;

    QStringList userFiles() const;
    QStringList tempFiles() const;      // files left in the private temporary folder
    QStringList strayProcesses() const; // processes still working on our files
    static QByteArray fileBytes(const QString &path);
    static QString mediaDir();
};
