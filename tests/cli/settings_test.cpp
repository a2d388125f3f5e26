// tavrix-cli and the settings files beside cfg.txt.
#include "clifixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

// Lines of ytdlp.cfg that are refused reach standard error whether or not
// the command line sets cookies: once per run, however many items it has.
TEST_F(CliTest, RefusedYtdlpCfgLinesAreSaidOncePerRun) {
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile cfg(configDir() + "/ytdlp.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("# mine\n--exec rm -rf ~\n--output /tmp/x\n--enable-file-urls\n"
              "--cookies-from-browser firefox\n");
    cfg.close();
    const auto said = [&](const CliRun &r, int line) {
        return r.errText().count(QStringLiteral("ytdlp.cfg, line %1 ignored").arg(line));
    };

    const CliRun check = run({"check", watchUrl()});
    ASSERT_EQ(check.exitCode, 0) << check.err.constData();
    const CliRun queue = run({"download", watchUrl(), watchUrl(), "--to", userDir()});
    ASSERT_EQ(queue.exitCode, 0) << queue.err.constData();
    for (const CliRun *r : {&check, &queue}) {
        for (const int line : {2, 3, 4})
            EXPECT_EQ(said(*r, line), 1) << line << r->err.constData();
        EXPECT_EQ(said(*r, 5), 0) << r->err.constData();
        EXPECT_EQ(said(*r, 1), 0) << r->err.constData();
    }
}

// The speed limit of transfer.cfg holds a download back, and the command
// line's goes over it: a download takes at least as long as its limit says
// (the bucket starts empty and fills at most a fifth of a second ahead).
TEST_F(CliTest, TheSpeedLimitOfTheFileOrTheCommandLineHoldsADownloadBack) {
    const qint64 size = fileBytes(mediaDir() + "/clip.mp4").size();
    ASSERT_GT(size, 8 * 1024);
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile cfg(configDir() + "/transfer.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("limit-rate=" + QByteArray::number(size / 2) + "\n");
    cfg.close();
    const struct {
        QStringList extra;
        double seconds; // at the limit
    } cases[] = {{{}, 2.0}, {{"--limit-rate", QString::number(size / 3)}, 3.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        for (const QString &f : QDir(userDir()).entryList(QDir::Files))
            QFile::remove(userDir() + "/" + f);
        QElapsedTimer clock;
        clock.start();
        const CliRun r = run(QStringList{"download", watchUrl(), "--to", userDir()} + c.extra);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_GE(clock.elapsed(), qint64((c.seconds - 0.3) * 1000));
    }
}
