#include "countingproxy.h"
#include "pageanalysis/desktopproxy.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/pagefetch.h"
#include "pageanalysis/proxyroute.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A process with no proxy of its environment, its desktop's settings under
// a folder of its own.
struct DesktopHome {
    QTemporaryDir dir;
    DesktopHome(const char *desktop) {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    }
};

// A page fetch of a name nobody resolves: only a proxy can take it.
void FetchThrough(const CountingProxy &proxy) {
    NetworkContext network;
    PageFetch fetch(QUrl("http://video.invalid/watch"), FetchLimits{});
    fetch.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.requests() == 1; }, 10000));
}

} // namespace

// What each desktop's settings say, as the environment's variables.
TEST(DesktopProxyTest, EachDesktopsSettingsAsProxyVariables) {
    const QByteArray gnomeManual =
        "org.gnome.system.proxy autoconfig-url ''\n"
        "org.gnome.system.proxy ignore-hosts ['localhost', '*.lan', '10.0.0.0/8']\n"
        "org.gnome.system.proxy mode 'manual'\n"
        "org.gnome.system.proxy.http authentication-password 'p@ss'\n"
        "org.gnome.system.proxy.http authentication-user 'me'\n"
        "org.gnome.system.proxy.http host 'web.example'\n"
        "org.gnome.system.proxy.http port 3128\n"
        "org.gnome.system.proxy.http use-authentication true\n"
        "org.gnome.system.proxy.https host ''\n"
        "org.gnome.system.proxy.https port 0\n"
        "org.gnome.system.proxy.socks host 'socks.example'\n"
        "org.gnome.system.proxy.socks port 1080\n";
    const struct {
        const char *name;
        DesktopProxy proxy;
        const char *http, *https, *all, *noProxy;
        bool notice;
    } cases[] = {
        {"GNOME manual", ReadGnomeProxy(gnomeManual), "http://me:p%40ss@web.example:3128", "",
         "socks5://socks.example:1080", "localhost,.lan,10.0.0.0/8", false},
        {"GNOME auto", ReadGnomeProxy("org.gnome.system.proxy mode 'auto'\n"), "", "", "", "",
         true},
        {"GNOME none",
         ReadGnomeProxy("org.gnome.system.proxy mode 'none'\n"
                        "org.gnome.system.proxy.http host 'web.example'\n"
                        "org.gnome.system.proxy.http port 3128\n"),
         "", "", "", "", false},
        {"KDE manual",
         ReadKdeProxy("[General]\nhttpProxy=http://other 1\n[Proxy Settings]\nProxyType=1\n"
                      "httpProxy=http://web.example 3128\nhttpsProxy=http://secure.example:8443\n"
                      "socksProxy=socks://socks.example 1080\nNoProxyFor=localhost,.lan\n"),
         "http://web.example:3128", "http://secure.example:8443", "socks5://socks.example:1080",
         "localhost,.lan", false},
        {"KDE automatic", ReadKdeProxy("[Proxy Settings]\nProxyType=2\nProxy Config Script=x\n"),
         "", "", "", "", true},
        {"KDE none", ReadKdeProxy("[Proxy Settings]\nProxyType=0\nhttpProxy=http://web 3128\n"), "",
         "", "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QProcessEnvironment &v = c.proxy.variables;
        EXPECT_EQ(v.value("http_proxy"), c.http);
        EXPECT_EQ(v.value("https_proxy"), c.https);
        EXPECT_EQ(v.value("all_proxy"), c.all);
        EXPECT_EQ(v.value("no_proxy"), c.noProxy);
        EXPECT_EQ(!c.proxy.notice.isEmpty(), c.notice);
    }
    // The exceptions hold: a host below one goes direct.
    const EnvironmentProxies proxies(cases[0].proxy.variables);
    EXPECT_EQ(proxies.forUrl(QUrl("http://nas.lan/")).type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(ProxyShown(proxies.forUrl(QUrl("https://video.example/"))),
              "socks5://socks.example:1080");
}

// On a KDE desktop with no proxy in the environment, kioslaverc's SOCKS
// proxy takes every request, and a child that fetches is told it; a proxy
// of the environment still comes first.
TEST(DesktopProxyTest, KdesProxyCarriesTheRequestsWhenTheEnvironmentHasNone) {
    QTcpServer upstream; // answers nothing: the proxy's count is what matters
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost));
    CountingProxy proxy(CountingProxy::Kind::Socks5, upstream.serverPort());
    const DesktopHome home("KDE");
    QFile rc(home.dir.path() + "/kioslaverc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write(QString("[Proxy Settings]\nProxyType=1\nsocksProxy=socks://127.0.0.1 %1\n"
                     "NoProxyFor=direct.invalid\n")
                 .arg(proxy.port())
                 .toUtf8());
    rc.close();
    FetchThrough(proxy);
    EXPECT_EQ(proxy.targets, QStringList({"video.invalid:80"}));
    const NetworkContext network;
    EXPECT_EQ(network.childEnvironment().value("all_proxy"),
              QString("socks5://127.0.0.1:%1").arg(proxy.port()));
    EXPECT_EQ(network.proxyFor(QUrl("http://direct.invalid/")).type(), QNetworkProxy::NoProxy);

    qputenv("http_proxy", "http://127.0.0.1:9");
    EXPECT_EQ(ProxyShown(network.proxyFor(QUrl("http://video.invalid/"))), "http://127.0.0.1:9");
    qunsetenv("http_proxy");
}

// GNOME's settings as gsettings keeps them (here in a key file under the
// test's own folder): a manual HTTP proxy takes the requests.
TEST(DesktopProxyTest, GnomesProxyCarriesTheRequestsWhenTheEnvironmentHasNone) {
    QProcess schemas;
    schemas.start("gsettings", {"list-schemas"});
    if (!schemas.waitForFinished(10000) || schemas.exitCode() != 0 ||
        !schemas.readAllStandardOutput().split('\n').contains("org.gnome.system.proxy"))
        GTEST_SKIP() << "gsettings and the schema org.gnome.system.proxy "
                        "(gsettings-desktop-schemas) are needed";
    QTcpServer upstream;
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost));
    CountingProxy proxy(CountingProxy::Kind::Http, upstream.serverPort());
    const DesktopHome home("GNOME");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    const auto set = [](const QString &schema, const QString &key, const QString &value) {
        QProcess gsettings;
        gsettings.start("gsettings", {"set", schema, key, value});
        ASSERT_TRUE(gsettings.waitForFinished(10000));
        ASSERT_EQ(gsettings.exitCode(), 0) << gsettings.readAllStandardError().toStdString();
    };
    set("org.gnome.system.proxy", "mode", "'manual'");
    set("org.gnome.system.proxy", "ignore-hosts", "['direct.invalid']");
    set("org.gnome.system.proxy.http", "host", "'127.0.0.1'");
    set("org.gnome.system.proxy.http", "port", QString::number(proxy.port()));
    FetchThrough(proxy);
    EXPECT_EQ(proxy.targets, QStringList({"http://video.invalid/watch"}));
    const NetworkContext network;
    EXPECT_EQ(network.proxyFor(QUrl("http://direct.invalid/")).type(), QNetworkProxy::NoProxy);
    qunsetenv("GSETTINGS_BACKEND");
}
