// tavrix-cli and the settings files beside cfg.txt.
#include "clifixture.h"

#include <QDir>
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
