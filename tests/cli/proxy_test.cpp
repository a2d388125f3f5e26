// tavrix-cli through a proxy: every request of a check, of a download with
// its cover and of a yt-dlp download goes through it, and one that is down
// fails with its own cause.
#include "clifixture.h"
#include "countingproxy.h"
#include "otherpages.h"
#include "pageanalysis/ytdlpprogram.h"
#include "testcertificate.h"

#include <QDir>
#include <QTcpServer>

namespace {

class CliProxyTest : public CliTest {
protected:
    int siteRequests = 0;
    void SetUp() override {
        CliTest::SetUp();
        QObject::connect(&site, &DemoSite::requestReceived,
                         [this](const QByteArray &, const QByteArray &) { ++siteRequests; });
    }
};

} // namespace

// With a user name and password, over HTTP, HTTP over TLS (its authority
// trusted by proxy.cfg's ca-file) and SOCKS5: the site sees no request the
// proxy did not relay, and the credentials reach the proxy and are never
// printed.
TEST_F(CliProxyTest, EveryRequestGoesThroughTheProxy) {
    QString why;
    const bool ytdlp = !FindYtdlp(&why).isEmpty();
    if (ytdlp)
        ASSERT_TRUE(site.prepareYtdlpMedia(mediaDir()));
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.made()) << certificate.problem.toStdString();
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile cfg(configDir() + "/proxy.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("ca-file=" + QFile::encodeName(certificate.certificateFile) + "\n");
    cfg.close();
    for (const auto kind :
         {CountingProxy::Kind::Http, CountingProxy::Kind::Https, CountingProxy::Kind::Socks5}) {
        CountingProxy proxy(kind, site.port(), "tavrix", "s3cret:pw", &certificate);
        SCOPED_TRACE(proxy.url().toStdString());
        struct Command {
            const char *name;
            QStringList args;
        };
        QList<Command> commands = {{"check", {"check", watchUrl()}}};
        if (ytdlp)
            commands += {{"audio with cover",
                          {"download", site.baseUrl() + DemoHtml5Path(), "--quality", "0",
                           "--audio", "0", "--to", userDir()}},
                         {"a download by yt-dlp (HLS)",
                          {"download", site.baseUrl() + DemoHlsPath(), "--to", userDir()}}};
        for (const Command &c : commands) {
            SCOPED_TRACE(c.name);
            siteRequests = 0;
            const int before = proxy.requests();
            const CliRun r = run(c.args + QStringList{"--proxy", proxy.url()});
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
            EXPECT_GT(siteRequests, 0);
            EXPECT_EQ(proxy.requests() - before, siteRequests)
                << proxy.targets.join(' ').toStdString();
            EXPECT_FALSE(r.err.contains("s3cret") || r.out.contains("s3cret"));
        }
        if (!ytdlp)
            GTEST_SKIP() << why.toStdString();
    }
}

// A proxy that is down, or given wrong: its own cause, naming it without
// its credentials, and nothing straight to the site instead.
TEST_F(CliProxyTest, AProxyThatIsDownOrWrongIsNamedAsTheCause) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString down = QStringLiteral("http://me:s3cret@127.0.0.1:%1").arg(port);
    const CliRun r = run({"check", watchUrl(), "--proxy", down});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errText().contains(
        QStringLiteral("the proxy http://127.0.0.1:%1 refused the connection").arg(port)))
        << r.err.constData();
    EXPECT_FALSE(r.err.contains("s3cret")) << r.err.constData();
    EXPECT_EQ(siteRequests, 0);

    const CliRun usage = run({"check", watchUrl(), "--proxy", "ftp://me:s3cret@127.0.0.1:1"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_FALSE(usage.err.contains("s3cret")) << usage.err.constData();

    // proxy.cfg naming no proxy stops the command before any request.
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QFile cfg(configDir() + "/proxy.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("proxy=gopher://me:s3cret@127.0.0.1:70\n");
    cfg.close();
    const CliRun file = run({"check", watchUrl()});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_TRUE(file.errText().contains("proxy.cfg")) << file.err.constData();
    EXPECT_FALSE(file.err.contains("s3cret")) << file.err.constData();
    EXPECT_EQ(siteRequests, 0);
}

// A proxy over TLS whose certificate nobody trusts, or that is down: the
// cause names it (without its credentials) and what failed, and nothing
// reaches the site past it; --proxy-ca trusts its authority.
TEST_F(CliProxyTest, AProxyOverTlsThatIsUntrustedOrDownIsNamedAsTheCause) {
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.made()) << certificate.problem.toStdString();
    CountingProxy proxy(CountingProxy::Kind::Https, site.port(), "me", "s3cret", &certificate);
    const QString shown = QStringLiteral("https://127.0.0.1:%1").arg(proxy.port());
    const CliRun untrusted = run({"check", watchUrl(), "--proxy", proxy.url()});
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_TRUE(untrusted.errText().contains("the proxy " + shown + ": certificate not trusted: "))
        << untrusted.err.constData();
    EXPECT_FALSE(untrusted.err.contains("s3cret")) << untrusted.err.constData();
    EXPECT_EQ(proxy.requests(), 0);
    EXPECT_EQ(siteRequests, 0);

    const CliRun trusted = run(
        {"check", watchUrl(), "--proxy", proxy.url(), "--proxy-ca", certificate.certificateFile});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err.constData();
    EXPECT_EQ(proxy.requests(), siteRequests);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    siteRequests = 0;
    const CliRun down = run({"check", watchUrl(), "--proxy",
                             QStringLiteral("https://me:s3cret@127.0.0.1:%1").arg(port)});
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_TRUE(down.errText().contains(
        QStringLiteral("the proxy https://127.0.0.1:%1 refused the connection").arg(port)))
        << down.err.constData();
    EXPECT_FALSE(down.err.contains("s3cret")) << down.err.constData();
    EXPECT_EQ(siteRequests, 0);
}
