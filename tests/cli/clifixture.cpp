/*
 * Runs the command line program as a child process against a local site and gathers what it
 * printed, how it ended and what it left behind. SetUp makes the folders under a home of the
 * test's own, and programEnvironment points the program at them, so the checks for leftover files
 * and processes look only there. run spins an event loop until the program ends or time runs out;
 * runOnTerminal wraps it and reads a pseudo-terminal from that same loop.
 */
#include "clifixture.h"

#include <QCoreApplication>

#include "mediacheck.h"
#include "watchpage.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

QString CliTest::mediaDir() {
    return QStringLiteral(TAVRIX_CLI_MEDIA);
}

void CliTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(userDir()));
    ASSERT_TRUE(QDir().mkpath(configDir()));
    // TMPDIR names this folder for the program, and tempFiles looks for leftovers in it.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/tmp"));
    ASSERT_TRUE(site.prepareMedia(mediaDir()));
    ASSERT_TRUE(site.listen());
}

QString CliTest::variantPage(const QString &path, const QString &extraQuery,
                             const QString &mp4Name) {
    QByteArray page = DemoWatchPage(site.baseUrl());
    // Stream addresses sit percent-encoded in the stream map, each with the
    // video id as its last own parameter.
    const QByteArray id = "%26id%3D" + QUrl::toPercentEncoding(DemoWatchPath().section('=', 1));
    // Encoded so that it stays inside the stream map's value: "&rate=4000" goes in as
    // "%26rate%3D4000", right after the id of each stream address.
    page.replace(id, id + QUrl::toPercentEncoding(extraQuery));
    page.replace("%2Fclip.mp4", "%2F" + QUrl::toPercentEncoding(mp4Name));
    site.addPage(path, page);
    return site.baseUrl() + path + "?v=x";
}

void CliTest::serveLongClip() {
    const QString path = mediaDir() + "/long.mp4";
    if (!QFileInfo::exists(path)) {
        // A name of this process's own: tests run side by side share the cache.
        const QString partial =
            mediaDir() + "/long-" + QString::number(QCoreApplication::applicationPid()) + ".mp4";
        ASSERT_TRUE(MakeClip(partial, 30, "640x480"));
        // QFile::rename never overwrites, so it fails when another test has put the clip there
        // first; that clip then serves and this one is dropped.
        if (!QFile::rename(partial, path))
            QFile::remove(partial);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    site.addFile("/media/long.mp4", path);
}

QProcessEnvironment CliTest::programEnvironment() const {
    // Starts from the test's current environment, so a variable set with qputenv before the run
    // reaches the program too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    env.insert("TMPDIR", home.path() + "/tmp");
    return env;
}

// The exit code is taken only from a normal exit; after a crash or the kill on timeout it keeps
// its initial value.
CliRun CliTest::run(const QStringList &args, const Options &options) {
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    if (options.childSetup)
        process.setChildProcessModifier(options.childSetup);

    CliRun result;
    QEventLoop loop;
    bool triggered = false;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { result.out += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        result.err += process.readAllStandardError();
        // Searched in all the text so far, since one read may end in the middle of the trigger.
        // The flag goes up before the call, so the action happens once a run.
        if (!triggered && !options.trigger.isEmpty() &&
            result.errText().contains(options.trigger)) {
            triggered = true;
            options.onTrigger(process);
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        // A program that never started sends no finished signal; without this the loop would wait
        // for the timeout.
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        loop.quit();
    });
    process.start(QStringLiteral(TAVRIX_CLI), args);
    timeout.start(options.timeoutMs);
    // A start that failed at once has already called quit, which does nothing before exec;
    // entering the loop then would wait out the timeout.
    if (process.state() != QProcess::NotRunning || process.waitForStarted())
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    // Takes what is still buffered after the last read signal.
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QStringList CliTest::userFiles() const {
    // Hidden files count, so a partial download under a dot name shows up.
    return QDir(userDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList CliTest::tempFiles() const {
    QStringList files;
    QDirIterator it(home.path() + "/tmp", QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QStringList CliTest::strayProcesses() const {
    QStringList found;
    const QByteArray mark = home.path().toUtf8();
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        // Names that are no number, such as "self", convert to 0 and are skipped.
        if (pid.toInt() <= 0)
            continue;
        QFile cmdline("/proc/" + pid + "/cmdline");
        // Fails for a process that ended since the listing, which is then no stray.
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray text = cmdline.readAll();
            if (text.contains(mark))
                found << pid + ": " + QString::fromUtf8(text).replace(QChar(0), ' ');
        }
    }
    return found;
}

QByteArray CliTest::fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only standard error is the terminal; standard output still arrives in the result, while its err
// stays empty and the text goes to screen.
CliRun CliTest::runOnTerminal(const QStringList &args, int columns, QByteArray *screen) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = ushort(columns);
    size.ws_row = 24;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    // Drained while the program runs, as a full terminal buffer would block its writes.
    QSocketNotifier reader(master, QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            screen->append(buffer, n);
    });
    Options options;
    options.childSetup = [slave] { ::dup2(slave, STDERR_FILENO); };
    const CliRun r = run(args, options);
    ::close(slave);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Output may remain after the loop has ended. Reading no longer blocks here, so this stops
    // when nothing is left, even if some process still holds the other end.
    char rest[4096];
    for (ssize_t n; (n = ::read(master, rest, sizeof rest)) > 0;)
        screen->append(rest, n);
    ::close(master);
    return r;
}
