#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

// Shared by the runner and probe tests: the scripted stand-in for ffmpeg, a
// clip made by the real ffmpeg, and a look at our child processes.

// A private copy of the stand-in whose output, exit code and running time the
// test prepares.
class StandIn {
public:
    StandIn() {
        program_ = dir_.path() + "/ffmpeg";
        QFile::copy(TAVRIX_SOURCE_DIR "/tests/unit/media/fixtures/ffmpeg-standin.sh", program_);
        QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString program() const { return program_; }
    void setOutput(const QByteArray &text) const { write("output.txt", text); }
    void setExitCode(int code) const { write("exit.txt", QByteArray::number(code)); }
    // Ends by this signal ("SEGV", "KILL"); an empty name ends normally again.
    void setSignal(const QByteArray &name) const {
        if (name.isEmpty())
            QFile::remove(dir_.path() + "/signal.txt");
        else
            write("signal.txt", name);
    }
    // Its output file becomes a copy of this one instead of a few bytes of
    // text; an empty path returns to the text.
    void produce(const QString &path) const {
        if (path.isEmpty())
            QFile::remove(dir_.path() + "/copy.txt");
        else
            write("copy.txt", path.toUtf8());
    }
    void stayRunning(int seconds) const { write("sleep.txt", QByteArray::number(seconds)); }
    void endNormally() const { QFile::remove(dir_.path() + "/sleep.txt"); }
    QStringList arguments() const {
        QFile f(dir_.path() + "/args.txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }

private:
    void write(const char *name, const QByteArray &content) const {
        QFile f(dir_.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir dir_;
    QString program_;
};

// Runs the real ffmpeg with args; true when it exits with 0.
inline bool RunFfmpeg(const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A test picture with a sine tone, `seconds` long, MP4.
inline bool MakeTestClip(const QString &path, int seconds) {
    const QString d = QString::number(seconds);
    return RunFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=" + d + ":size=160x120:rate=25", "-f",
                      "lavfi", "-i", "sine=duration=" + d, "-shortest", "-c:v", "mpeg4", "-c:a",
                      "aac", path});
}

// Process ids of our own children whose program name is `name`.
inline QList<int> ChildProcesses(const QString &name) {
    QList<int> found;
    const QString me = QString::number(::getpid());
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromUtf8(stat.readAll());
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QStringList rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1] == me)
            found << entry.toInt();
    }
    return found;
}

// Lets events run until done() holds or ms have passed; returns done().
inline bool WaitUntil(const std::function<bool()> &done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}
