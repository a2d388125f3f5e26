#include "clifixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

namespace {

struct InterruptCase {
    const char *name;
    int signalNumber;
    bool wholeGroup; // as a terminal's Ctrl-C: to every process of the group, ffmpeg too
    QString trigger;
    QStringList options;
};

} // namespace

TEST_F(CliTest, AnInterruptCancelsLikeTheCancelButton) {
    serveLongClip();
    const QString slow = variantPage("/slow", "&rate=40000");
    const QString longPage = variantPage("/long", "", "long.mp4");
    const QList<InterruptCase> cases = {
        {"SIGINT during the transfer", SIGINT, false, "Downloading file...", {}},
        {"SIGTERM during the transfer", SIGTERM, false, "Downloading file...", {"--audio", "0"}},
        {"Ctrl-C during the conversion",
         SIGINT,
         true,
         "Converting Video Format...",
         {"--video", "3"}},
        {"Ctrl-C during the normalisation",
         SIGINT,
         true,
         "Normalizando",
         {"--audio", "0", "--normalize"}},
    };
    for (const InterruptCase &c : cases) {
        const bool transfer = c.trigger == "Downloading file...";
        Options options;
        options.trigger = c.trigger;
        options.childSetup = [] { ::setpgid(0, 0); };
        options.onTrigger = [&c](QProcess &p) {
            const pid_t pid = pid_t(p.processId());
            ::kill(c.wholeGroup ? -pid : pid, c.signalNumber);
        };
        const CliRun r =
            run(QStringList{"download", transfer ? slow : longPage, "--to", userDir(), "--json"} +
                    c.options,
                options);
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(r.exitCode, 128 + c.signalNumber) << c.name << "\n" << r.err.constData();
        EXPECT_TRUE(r.errText().endsWith("STATUS: Download Cancelled...\n")) << c.name;
        EXPECT_TRUE(r.outText().contains("\"status\":\"interrupted\""))
            << c.name << r.out.constData();
        EXPECT_TRUE(userFiles().isEmpty()) << c.name << " " << userFiles().join(' ').toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << c.name << " " << tempFiles().join(' ').toStdString();
        EXPECT_TRUE(strayProcesses().isEmpty())
            << c.name << " " << strayProcesses().join('\n').toStdString();
    }
}

TEST_F(CliTest, OnATerminalProgressIsOneLineWithBarBytesSpeedAndTimeLeft) {
    QByteArray screen;
    const CliRun r = runOnTerminal(
        {"download", variantPage("/slow", "&rate=20000"), "--to", userDir()}, 120, &screen);

    ASSERT_EQ(r.exitCode, 0) << screen.constData();
    EXPECT_TRUE(r.outText().endsWith(".MP4\n")); // standard output stays a plain pipe
    const QString text = QString::fromUtf8(screen);
    EXPECT_TRUE(text.contains(QRegularExpression(
        "\rStep1/1  STATUS: [0-9]+% Downloading file...  \\[#*-*\\]  [0-9.]+ KiB / [0-9.]+ KiB  "
        "[0-9.]+ KiB/s  ETA [0-9]+:[0-9]{2}\x1b\\[K")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("\nStep1/1")); // rewritten in place, not line after line
}

TEST_F(CliTest, AnInterruptEndsASlowCheckAtOnce) {
    // The page answers only after half a minute; the check has no file to tidy.
    Options options;
    options.trigger = "STATUS : Checking URL...";
    options.onTrigger = [](QProcess &p) { ::kill(pid_t(p.processId()), SIGINT); };
    QElapsedTimer clock;
    clock.start();
    const CliRun r = run({"check", watchUrl() + "&delay=30000", "--json"}, options);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(r.exitCode, 130) << r.err.constData();
    EXPECT_TRUE(r.errText().endsWith("STATUS: Download Cancelled...\n")) << r.err.constData();
    EXPECT_TRUE(r.outText().contains("\"status\":\"interrupted\"")) << r.out.constData();
}
