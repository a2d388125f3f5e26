// tavrix-cli against hostile pages and unlucky circumstances: huge and
// trickled pages, a full disk, a read-only folder, planted locks, a killed
// program, titles with control characters, a tampered state folder.
#include "canary.h"
#include "clifixture.h"
#include "core/queuestore.h"
#include "mediacheck.h"
#include "pageanalysis/ytdlpprogram.h"
#include "watchpage.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a run's private mount namespace puts in place: a small tmpfs (a disk
// that fills up) or a read-only view of a folder.
struct Mount {
    QByteArray path;
    qint64 tmpfsBytes = 0; // 0: the folder itself, read-only
    bool full = false;     // the tmpfs filled up to its last byte
};

// Root only: the program runs in its own mount namespace with these mounts,
// which vanish with it. Empty when that is not possible here.
std::function<void()> PrivateMounts(const QList<Mount> &mounts) {
    if (::geteuid() != 0 || QProcess::execute("unshare", {"-m", "true"}) != 0)
        return {};
    // Everything the child needs is made here: it runs between fork and exec.
    struct Step {
        QByteArray path, options, filler; // filler: empty unless the tmpfs is filled
    };
    auto plan = std::make_shared<std::vector<Step>>();
    for (const Mount &m : mounts)
        plan->push_back({m.path,
                         m.tmpfsBytes ? "size=" + QByteArray::number(m.tmpfsBytes) : QByteArray(),
                         m.full ? m.path + "/filler" : QByteArray()});
    return [plan] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(120);
        for (const auto &[path, options, filler] : *plan) {
            const bool done =
                options.isEmpty()
                    ? ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                          ::mount(nullptr, path.constData(), nullptr,
                                  MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0
                    : ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
            if (!done)
                ::_exit(121);
            if (!filler.isEmpty()) {
                static const char block[4096] = {};
                const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
                while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
                }
                ::close(fd);
            }
        }
    };
}

QString TempFolder() {
    return "/tavrix-" + QString::number(::getuid());
}

} // namespace

class CliHardening : public CliTest {
protected:
    // The demo watch page under path with its <title> text replaced.
    QString titledPage(const QString &path, const QByteArray &title) {
        QByteArray page = DemoWatchPage(site.baseUrl());
        const qsizetype open = page.indexOf("<title>") + 7;
        page.replace(open, page.indexOf("</title>") - open, title);
        site.addPage(path, page);
        return site.baseUrl() + path + "?v=x";
    }

    int mediaRequests = 0;
    void SetUp() override {
        CliTest::SetUp();
        QObject::connect(&site, &DemoSite::requestReceived, &site,
                         [this](const QByteArray &, const QByteArray &target) {
                             mediaRequests += target.startsWith("/media/") ? 1 : 0;
                         });
    }
};

TEST_F(CliHardening, HostilePagesEndTheCheckWithTheirCause) {
    QString whyMissing;
    const struct {
        const char *name;
        QString address;
        QString cause;
    } cases[] = {
        {"a page of 20 MB", site.baseUrl() + "/bytes?size=20000000",
         "Fetching the page failed: the page is larger than 16 MiB"},
        {"a page without end", site.baseUrl() + "/bytes?size=60000000000&nolength=1",
         "Fetching the page failed: the page is larger than 16 MiB"},
        {"a page cut off", watchUrl() + "&truncate=1", "Fetching the page failed: "},
        // yt-dlp (when there is one) read the page too: its cause is the one.
        {"not a watch page", site.baseUrl() + "/",
         FindYtdlp(&whyMissing).isEmpty()
             ? "The page was refused: it holds no watch link of the site"
             : "ERROR: Unsupported URL"},
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run({"check", c.address, "--json"});
        EXPECT_LT(clock.elapsed(), 30000) << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name << r.err.constData();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(o.value("statusText").toString(), "STATUS: No videos Found...") << c.name;
        EXPECT_TRUE(o.value("error").toString().startsWith(c.cause))
            << c.name << ": " << o.value("error").toString().toStdString();
        for (const QString &line : r.errText().split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith("STATUS") || line.startsWith("tavrix-cli: "))
                << c.name << ": " << line.toStdString(); // no Qt warning
    }
}

TEST_F(CliHardening, ATrickledPageEndsTheCheckWithinTwoMinutes) {
    // A byte a second never trips a time-out in silence; both runs of the
    // check end by their bound in total time.
    QElapsedTimer clock;
    clock.start();
    const CliRun r = run({"check", watchUrl() + "&rate=1"});
    EXPECT_LT(clock.elapsed(), 120000);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.errText().endsWith(
        "tavrix-cli: Fetching the page failed: the page did not arrive within 30 s\n"))
        << r.err.constData();
}

TEST_F(CliHardening, ANormalCheckWritesNothingButItsOwnLines) {
    const CliRun r = run({"check", watchUrl()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    for (const QString &line : r.errText().split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("STATUS")) << line.toStdString(); // no Qt warning
}

TEST_F(CliHardening, AFailedChildNeverYieldsAFile) {
    // ffmpeg runs out of space writing the WAV file, prints its summary all
    // the same and exits with an error: the job fails, naming the cause.
    const qint64 clip = QFileInfo(mediaDir() + "/clip.mp4").size();
    Options options;
    options.childSetup =
        PrivateMounts({{QFile::encodeName(home.path() + "/tmp"), clip + 96 * 1024}});
    if (!options.childSetup)
        GTEST_SKIP() << "needs root and mount namespaces";
    const CliRun r = run({"download", watchUrl(), "--audio", "4", "--to", userDir()}, options);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("STATUS: ERROR\n")) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(QRegularExpression(
        "tavrix-cli: ffmpeg failed with exit code [0-9]+: .*No space left on device\n$")))
        << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(' ').toStdString();
}

TEST_F(CliHardening, AFullTargetFolderNamesItsCause) {
    // The temporary folder and the target are on different file systems: the
    // result is copied, and the copy runs out of space.
    Options options;
    options.childSetup = PrivateMounts({{QFile::encodeName(userDir()), 16 * 1024}});
    if (!options.childSetup)
        GTEST_SKIP() << "needs root and mount namespaces";
    const CliRun r = run({"download", watchUrl(), "--to", userDir()}, options);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    // The complete file is placed elsewhere, and the message says where.
    const QRegularExpression said(
        "tavrix-cli: cannot copy .*/download\\.MP4 to .*: No space left on device; the file was "
        "kept as (/[^\n]*)\n$");
    const QRegularExpressionMatch match = said.match(r.errText());
    ASSERT_TRUE(match.hasMatch()) << r.err.constData();
    EXPECT_TRUE(QFileInfo(match.captured(1)).isFile());
    EXPECT_EQ(r.out.trimmed(), match.captured(1).toUtf8());
    QFile::remove(match.captured(1));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliHardening, AnUnwritableTargetFolderIsFoundBeforeTheTransfer) {
    ASSERT_EQ(run({"check", watchUrl()}).exitCode, 0);
    const int checkRequests = mediaRequests; // the reachability tests
    mediaRequests = 0;
    Options options;
    QString cause = "Read-only file system";
    options.childSetup = PrivateMounts({{QFile::encodeName(userDir()), 0}});
    if (!options.childSetup) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root writes anywhere but on a read-only file system";
        ::chmod(QFile::encodeName(userDir()).constData(), 0555);
        cause = "Permission denied";
    }
    const CliRun r = run({"download", watchUrl(), "--to", userDir(), "--json"}, options);
    ::chmod(QFile::encodeName(userDir()).constData(), 0700);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("error").toString(),
              "the target folder " + userDir() + " cannot be written: " + cause);
    EXPECT_EQ(mediaRequests, checkRequests); // no transfer
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliHardening, AnUnreadableSettingsFileGivesAWarning) {
    const QString settings = configDir() + "/cfg.txt";
    ASSERT_TRUE(QDir().mkdir(settings)); // a folder where the file should be
    const CliRun r = run({"download", watchUrl()});
    EXPECT_TRUE(r.errText().contains("tavrix-cli: warning: cannot read the settings file " +
                                     settings + ": "))
        << r.err.constData();
}

TEST_F(CliHardening, StaleLocksAreTakenOverALiveOneIsWaitedFor) {
    const QString tempFolder = home.path() + "/tmp" + TempFolder();
    ASSERT_TRUE(QDir().mkpath(tempFolder));
    ::chmod(QFile::encodeName(tempFolder).constData(), 0700);
    for (const QByteArray &content : {QByteArray(), QByteArray("garbage\n")}) {
        QFile lock(tempFolder + "/job.lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.flush();
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime);
        lock.close();
        const CliRun r = run({"download", watchUrl(), "--to", userDir()});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_FALSE(r.errText().contains("waiting for another Tavrix job")) << r.err.constData();
    }
    EXPECT_EQ(userFiles().size(), 2);
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();

    // A live owner (this process) is waited for, and Ctrl-C ends the wait.
    QLockFile owner(tempFolder + "/job.lock");
    ASSERT_TRUE(owner.tryLock(0));
    Options options;
    options.trigger = "waiting for another Tavrix job to end ...";
    options.onTrigger = [](QProcess &p) { ::kill(pid_t(p.processId()), SIGINT); };
    const CliRun waiting = run({"download", watchUrl(), "--to", userDir()}, options);
    EXPECT_EQ(waiting.exitCode, 130) << waiting.err.constData();
    EXPECT_EQ(userFiles().size(), 2);
}

TEST_F(CliHardening, AKilledProgramTakesItsChildrenAndTheNextJobTidiesUp) {
    serveLongClip();
    const QString longPage = variantPage("/long", "", "long.mp4");
    const struct {
        const char *name;
        QString trigger;
        QStringList options;
    } cases[] = {
        {"ffmpeg", "Converting Video Format...", {"--video", "3"}},
        {"lame", "Normalizando", {"--audio", "0", "--normalize"}},
    };
    for (const auto &c : cases) {
        Options options;
        options.trigger = c.trigger;
        options.onTrigger = [](QProcess &p) { ::kill(pid_t(p.processId()), SIGKILL); };
        run(QStringList{"download", longPage, "--to", userDir()} + c.options, options);
        // Its children end with it, at once.
        EXPECT_TRUE(QTest::qWaitFor([this] { return strayProcesses().isEmpty(); }, 2000))
            << c.name << " " << strayProcesses().join('\n').toStdString();
        EXPECT_FALSE(tempFiles().isEmpty()) << c.name; // what it could not tidy
        EXPECT_TRUE(userFiles().isEmpty()) << c.name;
    }
    // The next job, with other temporary names, removes what they left.
    const CliRun next = run({"download", watchUrl(), "--to", userDir()});
    EXPECT_EQ(next.exitCode, 0) << next.err.constData();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
}

TEST_F(CliHardening, NamesAreCleanAndNumberedByTheNameWritten) {
    // A NUL, control characters and leading dots in the title.
    const QString page = titledPage("/odd", QByteArray("..Odd\ttitle\x1b\x07 x") + '\0' + "y\x7f");
    const CliRun video = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(video.exitCode, 0) << video.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(video.out).object();
    EXPECT_EQ(o.value("title").toString(), "Oddtitle xy");
    EXPECT_EQ(o.value("result").toString(), userDir() + "/Oddtitle xy.MP4");
    EXPECT_EQ(userFiles(), QStringList{"Oddtitle xy.MP4"}); // exactly the path reported

    // With the videos Oddtitle xy.MP4 to (4) present, the audio is not numbered after them.
    for (int n = 1; n <= 4; ++n)
        QFile::copy(userDir() + "/Oddtitle xy.MP4",
                    userDir() + "/Oddtitle xy(" + QString::number(n) + ").MP4");
    const CliRun audio = run({"download", page, "--to", userDir(), "--audio", "2"});
    EXPECT_EQ(audio.exitCode, 0) << audio.err.constData();
    EXPECT_EQ(audio.outText(), userDir() + "/Oddtitle xy.mp3\n");
    EXPECT_TRUE(QFileInfo::exists(userDir() + "/Oddtitle xy.mp3"));
}

// Links planted in the state folder (the folder itself, partial, an orphan's
// and a paused item's partial folder) lead nowhere: resume and download
// (a queue of two addresses) leave the folder they point to as it was, and
// say what they removed.
TEST_F(CliHardening, LinksInTheStateFolderLeadNowhere) {
    const qint64 paused = 777;
    const struct {
        const char *name;
        QString link;
        bool saved; // cli-queue.json holds the paused item
        QString said;
    } plants[] = {
        {"the state folder", stateDir(), false, "was a symbolic link; it was set aside as "},
        {"partial", stateDir() + "/partial", false, "was a symbolic link; the link was removed"},
        {"an orphan's partial folder", stateDir() + "/partial/12345", false,
         "was a symbolic link; the link was removed"},
        {"a paused item's partial folder", stateDir() + "/partial/" + QString::number(paused), true,
         "was a symbolic link; the link was removed"},
        {"the queue's lock", stateDir() + "/cli-queue.json.lock", false,
         "was a symbolic link; the link was removed"},
    };
    const QStringList commands[] = {{"resume"},
                                    {"download", watchUrl(), watchUrl(), "--to", userDir()}};
    for (const auto &plant : plants)
        for (const QStringList &command : commands) {
            SCOPED_TRACE(std::string(plant.name) + ", " + command.first().toStdString());
            QDir(home.path() + "/state").removeRecursively();
            const Canary canary(home.path() + "/canary");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(plant.link).path()));
            if (plant.saved) {
                QueueItem item;
                item.id = paused;
                item.pageUrl = watchUrl();
                item.folder = userDir();
                item.row = 0;
                item.state = ItemState::Paused;
                QString error;
                ASSERT_TRUE(SaveQueue(stateDir() + "/cli-queue.json", {item}, &error));
            }
            ASSERT_TRUE(QFile::link(canary.path(), plant.link));
            const CliRun r = run(command);
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
            EXPECT_TRUE(
                r.errText().contains("tavrix-cli: warning: " + plant.link + " " + plant.said))
                << r.err.constData();
            EXPECT_EQ(canary.changes(), "");
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(stateDir()).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700);
        }
}

// A saved queue that is a FIFO or larger than any real one is set aside and
// reported like a damaged file, a FIFO as its lock file is removed; no
// command waits on either.
TEST_F(CliHardening, ASavedQueueThatIsAFifoOrHugeIsSetAside) {
    const QString saved = stateDir() + "/cli-queue.json";
    const auto fifo = [](const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    const QString damaged = "tavrix-cli: warning: the saved queue was damaged (%1); it was kept "
                            "as " +
                            saved + ".damaged-";
    const struct {
        const char *name;
        std::function<bool()> plant;
        QString said;
        int setAside; // files named cli-queue.json.damaged-*
    } cases[] = {
        {"a FIFO", [&] { return fifo(saved); }, damaged.arg("it is a FIFO"), 1},
        {"9 MiB",
         [&] {
             QFile f(saved);
             return f.open(QIODevice::WriteOnly) && f.write(QByteArray(9 << 20, ' ')) == 9 << 20;
         },
         damaged.arg("it is larger than 8 MiB"), 1},
        {"a FIFO as the lock", [&] { return fifo(saved + ".lock"); },
         "tavrix-cli: warning: " + saved + ".lock was not a file of ours; it was removed", 0},
    };
    const QStringList commands[] = {
        {"queue"}, {"resume"}, {"download", watchUrl(), watchUrl(), "--to", userDir()}};
    for (const auto &c : cases)
        for (const QStringList &command : commands) {
            SCOPED_TRACE(std::string(c.name) + ", " + command.first().toStdString());
            QDir(stateDir()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(stateDir()));
            ASSERT_TRUE(c.plant());
            Options options;
            options.timeoutMs = 60000;
            const CliRun r = run(command, options);
            EXPECT_FALSE(r.timedOut);
            EXPECT_TRUE(r.errText().contains(c.said)) << r.err.constData();
            EXPECT_EQ(QDir(stateDir())
                          .entryList({"cli-queue.json.damaged-*"}, QDir::AllEntries | QDir::System)
                          .size(),
                      c.setAside);
        }
    EXPECT_EQ(userFiles().size(), 6); // the downloads ran all the same
}

TEST_F(CliHardening, ARightToLeftOverrideStaysInTheTitleNotInTheName) {
    // Shown as "photoexe.jpg.MP4" if the override reached the name.
    const QString page = titledPage("/rlo", "photo\xE2\x80\xAEgpj.exe");
    const CliRun r = run({"download", page, "--to", userDir(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("title").toString(), u"photo\u202Egpj.exe"_qs);
    EXPECT_EQ(o.value("result").toString(), userDir() + "/photogpj.exe.MP4");
    EXPECT_EQ(userFiles(), QStringList{"photogpj.exe.MP4"});
}

// A queue command that cannot have its saved queue (the state folder is a
// file, read-only or full) downloads nothing and fails, naming the cause.
TEST_F(CliHardening, QueueCommandsThatCannotHaveTheQueueFail) {
    const QString batch = home.path() + "/batch.txt";
    QFile list(batch);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(watchUrl().toUtf8() + "\n" + watchUrl().toUtf8() + "\n");
    list.close();
    const QList<QStringList> commands = {
        {"resume"},
        {"download", watchUrl(), watchUrl(), "--to", userDir()},
        {"download", "--batch-file", batch, "--to", userDir()},
    };
    const QByteArray state = QFile::encodeName(home.path() + "/state");
    const struct {
        const char *name;
        std::function<void()> plant;
        bool mounted;
        std::function<void()> childSetup; // empty when mounts are not possible here
        QString cause;
    } cases[] = {
        // (A file at the state folder itself is set aside and replaced.)
        {"a file where the state folder's parent should be",
         [this] {
             QDir(home.path() + "/state").removeRecursively();
             QFile f(home.path() + "/state");
             f.open(QIODevice::WriteOnly);
         },
         false,
         {},
         "Not a directory"},
        {"a read-only state folder", [this] { QDir().mkpath(stateDir()); }, true,
         PrivateMounts({{state, 0}}), "Read-only file system"},
        {"a full state folder", [this] { QDir().mkpath(home.path() + "/state"); }, true,
         PrivateMounts({{state, 64 * 1024, true}}), "No space left on device"},
    };
    bool skipped = false;
    for (const auto &c : cases) {
        QFile::remove(home.path() + "/state");
        QDir(stateDir()).removeRecursively();
        c.plant();
        if (c.mounted && !c.childSetup) {
            skipped = true; // needs root and mount namespaces
            continue;
        }
        for (const QStringList &command : commands) {
            Options options;
            options.childSetup = c.childSetup;
            const CliRun r = run(command, options);
            EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err.constData();
            EXPECT_TRUE(r.errText().contains("tavrix-cli: cannot lock " + stateDir() +
                                             "/cli-queue.json.lock: " + c.cause + "\n"))
                << c.name << ": " << r.err.constData();
            EXPECT_EQ(mediaRequests, 0) << c.name;
            EXPECT_TRUE(userFiles().isEmpty()) << c.name;
        }
    }
    QFile::remove(stateDir());
    if (skipped)
        GTEST_SKIP() << "the read-only and full cases need root and mount namespaces";
}

// A saved queue that stands but cannot be read is neither resumed from nor
// replaced.
TEST_F(CliHardening, AnUnreadableSavedQueueIsNotResumed) {
    const QString saved = stateDir() + "/cli-queue.json";
    ASSERT_TRUE(QDir().mkpath(saved + "/inside"));
    const CliRun r = run({"resume"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.errText().contains(saved)) << r.err.constData();
    // Still there, or set aside for the user to look at.
    EXPECT_TRUE(QFileInfo::exists(saved + "/inside") ||
                !QDir(stateDir()).entryList({"cli-queue.json.damaged-*"}).isEmpty());
}

// Downloads that arrive while the queue cannot be saved any more: the saved
// queue no longer says what is left, so the run is no success.
TEST_F(CliHardening, AQueueSaveThatFailsMidRunIsAFailure) {
    // Slow enough that both downloads are still running when the trigger's
    // folder appears, on a loaded machine too.
    const QString slow = variantPage("/slow", "&rate=50000");
    const QString saved = stateDir() + "/cli-queue.json";
    Options options;
    options.trigger = "downloading: ";
    options.onTrigger = [saved](QProcess &) {
        // A folder where the file was: the rename of every later save fails.
        QFile::remove(saved);
        QDir().mkpath(saved + "/inside");
    };
    const CliRun r = run({"download", slow, slow, "--to", userDir()}, options);
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.errText().contains("tavrix-cli: 2 of 2 downloaded; cannot save the queue " +
                                     saved + ": Is a directory\n"))
        << r.err.constData();
    EXPECT_EQ(userFiles().size(), 2);
}

// The page and its media answer only with the credentials of the address
// (Basic); yt-dlp is the real one, behind a wrapper that records its command
// line as /proc shows it to every local user. The password must show in no
// printed line, no file the runs leave (tags, logs, records) and no command
// line; the saved queue keeps the address whole, in a file of mode 0600, only
// while an item waits to be resumed.
class CliCredentials : public CliHardening {
protected:
    static constexpr const char *kPassword = "Pa55-w0rd";

    void SetUp() override {
        CliHardening::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(site.prepareYtdlpMedia(mediaDir()));
        site.requireBasicAuth(QByteArray("tavrix:") + kPassword);
        QFile wrapper(recorder());
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\n"
                      "tr '\\000' ' ' < /proc/$$/cmdline >> \"$0.cmdlines\"\n"
                      "echo >> \"$0.cmdlines\"\n"
                      "exec yt-dlp \"$@\"\n");
        wrapper.close();
        ASSERT_TRUE(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("TAVRIX_YTDLP", recorder().toUtf8());
    }
    void TearDown() override { qunsetenv("TAVRIX_YTDLP"); }

    QString recorder() const { return home.path() + "/yt-dlp"; }
    QString commandLines() const { return QString::fromUtf8(fileBytes(recorder() + ".cmdlines")); }
    QString address(const QString &path) const {
        return "http://tavrix:" + QString(kPassword) +
               "@127.0.0.1:" + QString::number(site.port()) + path;
    }
    QString shown(const QString &path) const { return site.baseUrl() + path; }

    // Where the password, or the Authorization value made of it, still
    // shows: the runs' output and every file under the private home (but except).
    std::string leaks(const QList<CliRun> &runs, const QString &except = {}) const {
        const QByteArrayList secrets = {kPassword, (QByteArray("tavrix:") + kPassword).toBase64()};
        const auto holds = [&](const QByteArray &bytes) {
            return std::any_of(secrets.begin(), secrets.end(),
                               [&](const QByteArray &s) { return bytes.contains(s); });
        };
        QStringList found;
        for (const CliRun &r : runs)
            if (holds(r.out) || holds(r.err))
                found << "output: " + r.outText() + r.errText();
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file != except && holds(fileBytes(file)))
                found << file;
        }
        return found.join('\n').toStdString();
    }
};

TEST_F(CliCredentials, APasswordInTheAddressStaysInTheRequest) {
    // Without them, nothing is found.
    EXPECT_EQ(run({"check", shown("/media/clip.mp4")}).exitCode, 1);

    const struct {
        const char *name;
        QString path;
        QStringList options;
        const char *ytdlpStep; // what the recorded command lines must show
    } cases[] = {
        {"a media file's own address, to MP3 with its tags",
         "/media/clip.mp4",
         {"--audio", "1"},
         "--dump-single-json"},
        {"an HTML5 page, the video as it comes", "/html5", {}, "--dump-single-json"},
    };
    for (const auto &c : cases) {
        const CliRun r =
            run(QStringList{"download", address(c.path), "--to", userDir(), "--json"} + c.options);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.err.constData();
        const QString result = QJsonDocument::fromJson(r.out).object().value("result").toString();
        ASSERT_TRUE(QFileInfo(result).isFile()) << c.name << r.out.constData();
        if (!c.options.isEmpty()) {
            const QJsonObject tags =
                ProbeMedia(result).value("format").toObject().value("tags").toObject();
            EXPECT_EQ(tags.value("comment").toString().toStdString(), shown(c.path).toStdString())
                << c.name;
        }
        EXPECT_TRUE(commandLines().contains(c.ytdlpStep)) << c.name << commandLines().toStdString();
        EXPECT_EQ(leaks({r}), "") << c.name;
    }
}

TEST_F(CliCredentials, AnInterruptedDownloadResumesWithoutShowingThePassword) {
    // Two addresses: a queue, saved for tavrix-cli resume.
    const QStringList paths = {"/bytes/one.mp4?size=400000&rate=100000",
                               "/bytes/two.mp4?size=300000&rate=100000"};
    Options options;
    options.trigger = "downloading: ";
    options.onTrigger = [](QProcess &p) {
        QTimer::singleShot(500, &p, [&p] { ::kill(pid_t(p.processId()), SIGINT); });
    };
    const CliRun interrupted =
        run({"download", address(paths[0]), address(paths[1]), "--to", userDir()}, options);
    ASSERT_EQ(interrupted.exitCode, 130) << interrupted.err.constData();
    EXPECT_TRUE(interrupted.errText().contains("2 left for tavrix-cli resume"));

    // Resume needs the address whole: kept in the saved queue, for our eyes only.
    const QString saved = stateDir() + "/cli-queue.json";
    for (const QString &path : paths)
        EXPECT_TRUE(fileBytes(saved).contains(address(path).toUtf8())) << path.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const CliRun listed = run({"queue"});
    EXPECT_TRUE(listed.outText().startsWith("paused")) << listed.out.constData();
    const CliRun listedJson = run({"queue", "--json"});
    for (const QString &path : paths)
        EXPECT_TRUE(listedJson.outText().contains(shown(path))) << listedJson.out.constData();
    EXPECT_EQ(leaks({interrupted, listed, listedJson}, saved), "");

    const CliRun resumed = run({"resume", "--json"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    EXPECT_EQ(userFiles().size(), 2);
    EXPECT_TRUE(run({"queue"}).out.isEmpty());
    // Media themselves: no check started yt-dlp, with or without the address.
    EXPECT_EQ(commandLines().count("--batch-file /dev/stdin"), 0) << commandLines().toStdString();
    EXPECT_EQ(leaks({resumed}), "");
}
