#include "countingproxy.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/pagefetch.h"
#include "pageanalysis/proxyroute.h"
#include "testcertificate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

// What a user may write as a proxy, and what it is shown as: never with
// its credentials.
TEST(ProxyRouteTest, ProxyAddressesAsWrittenAndAsShown) {
    const struct {
        const char *text;
        QNetworkProxy::ProxyType type; // DefaultProxy: refused
        const char *shown;
    } cases[] = {
        {"http://127.0.0.1:3128", QNetworkProxy::HttpProxy, "http://127.0.0.1:3128"},
        {"proxy.lan:8080", QNetworkProxy::HttpProxy, "http://proxy.lan:8080"},
        {"http://me:p%40ss@proxy.lan", QNetworkProxy::HttpProxy, "http://proxy.lan:1080"},
        {"socks5://me:pw@[::1]:1080", QNetworkProxy::Socks5Proxy, "socks5://[::1]:1080"},
        {"socks5h://10.0.0.1:9050/", QNetworkProxy::Socks5Proxy, "socks5://10.0.0.1:9050"},
        {"https://me:pw@proxy.lan", QNetworkProxy::HttpProxy, "https://proxy.lan:443"},
        {"ftp://me:pw@proxy.lan", QNetworkProxy::DefaultProxy, ""},
        {"http://proxy.lan:8080/path?x", QNetworkProxy::DefaultProxy, ""},
        {"", QNetworkProxy::DefaultProxy, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ProxyParse p = ParseProxyAddress(c.text);
        if (c.type == QNetworkProxy::DefaultProxy) {
            EXPECT_FALSE(p.proxy);
            EXPECT_FALSE(p.cause.isEmpty());
            EXPECT_FALSE(p.cause.contains("me") || p.cause.contains("pw"));
            continue;
        }
        ASSERT_TRUE(p.proxy);
        EXPECT_EQ(p.proxy->type(), c.type);
        EXPECT_EQ(ProxyShown(*p.proxy), c.shown);
    }
    const ProxyParse withPassword = ParseProxyAddress("http://me:p%40ss@proxy.lan:8080");
    ASSERT_TRUE(withPassword.proxy);
    EXPECT_EQ(withPassword.proxy->password(), "p@ss");
    EXPECT_EQ(ProxyUrlText(*withPassword.proxy), "http://me:p%40ss@proxy.lan:8080");
}

// The environment's proxies as curl reads them, loopback always direct.
TEST(ProxyRouteTest, TheEnvironmentsProxiesAndItsExceptions) {
    QProcessEnvironment env;
    env.insert("http_proxy", "http://web:3128");
    env.insert("HTTP_PROXY", "http://cgi-set:1"); // what a web server's CGI may set: not read
    env.insert("HTTPS_PROXY", "http://secure:3129");
    env.insert("no_proxy", " .corp.example, example.org ,10.0.0.0/8,192.168.1.7");
    const EnvironmentProxies proxies(env);
    const struct {
        const char *url;
        const char *shown;
    } cases[] = {
        {"http://video.example.com/w", "http://web:3128"},
        {"https://video.example.com/w", "http://secure:3129"},
        {"http://a.corp.example/", "no proxy"},
        {"http://corp.example/", "no proxy"},
        {"http://notcorp.example/", "http://web:3128"},
        {"https://cdn.example.org/", "no proxy"},
        {"http://10.1.2.3/", "no proxy"},
        {"http://11.1.2.3/", "http://web:3128"},
        {"http://192.168.1.7:8080/", "no proxy"},
        {"http://127.0.0.1:8080/", "no proxy"},
        {"http://[::1]/", "no proxy"},
        {"http://localhost/", "no proxy"},
        {"ftp://video.example.com/", "http://web:3128"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ProxyShown(proxies.forUrl(QUrl(c.url))), c.shown);
    }

    QProcessEnvironment all;
    all.insert("ALL_PROXY", "socks5://tor:9050");
    all.insert("NO_PROXY", "*.never"); // no wildcard but "*" itself
    EXPECT_EQ(ProxyShown(EnvironmentProxies(all).forUrl(QUrl("https://a.b/"))),
              "socks5://tor:9050");
    all.insert("no_proxy", "*");
    EXPECT_EQ(ProxyShown(EnvironmentProxies(all).forUrl(QUrl("https://a.b/"))), "no proxy");
    EXPECT_FALSE(EnvironmentProxies(QProcessEnvironment()).any());
}

// Without a proxy of the user's the lanes follow the environment, and a
// child is given the user's proxy in its environment, nothing of the
// environment's exceptions.
TEST(ProxyRouteTest, LanesFollowTheEnvironmentAndChildrenTheUsersProxy) {
    QTcpServer upstream; // answers nothing: the proxy's count is what matters
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost));
    CountingProxy proxy(CountingProxy::Kind::Http, upstream.serverPort());
    qputenv("http_proxy", proxy.url().toUtf8());
    {
        NetworkContext network;
        PageFetch fetch(QUrl("http://video.invalid/watch"), FetchLimits{});
        QSignalSpy ended(&fetch, &PageFetch::finished);
        fetch.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.requests() == 1; }, 10000));
        EXPECT_EQ(proxy.targets, QStringList({"http://video.invalid/watch"}));
        EXPECT_EQ(network.childEnvironment().value("http_proxy"), proxy.url());
    }
    qunsetenv("http_proxy");

    qputenv("no_proxy", "example.org");
    NetworkSettings settings;
    settings.proxy = ParseProxyAddress("socks5://me:pw@127.0.0.1:1080").proxy;
    NetworkContext users(settings);
    const QProcessEnvironment child = users.childEnvironment();
    EXPECT_EQ(child.value("https_proxy"), "socks5://me:pw@127.0.0.1:1080");
    EXPECT_FALSE(child.contains("no_proxy"));
    users.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_FALSE(users.childEnvironment().contains("http_proxy"));
    qunsetenv("no_proxy");
}

// A proxy reached over TLS, here as the environment names it: a lane goes
// through the context's bridge to it with the credentials passed on, a
// child is handed the bridge, never the TLS proxy it cannot speak to, and a
// certificate nobody trusts fails the request naming the proxy and why.
TEST(ProxyRouteTest, AProxyOverTlsIsReachedThroughTheContextsBridge) {
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.made()) << certificate.problem.toStdString();
    QTcpServer upstream; // answers nothing: the proxy's count is what matters
    ASSERT_TRUE(upstream.listen(QHostAddress::LocalHost));
    CountingProxy proxy(CountingProxy::Kind::Https, upstream.serverPort(), "me", "s3cret",
                        &certificate);
    qputenv("http_proxy", proxy.url().toUtf8());
    qputenv("https_proxy", proxy.url().toUtf8());
    {
        NetworkContext network;
        network.setProxyAuthorities(certificate.certificateFile);
        PageFetch fetch(QUrl("http://video.invalid/watch"), FetchLimits{});
        fetch.start();
        // Counted once the proxy took the credentials (after its 407).
        EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.requests() == 1; }, 10000));
        EXPECT_EQ(proxy.targets, QStringList({"http://video.invalid/watch"}));
        for (const char *name : {"http_proxy", "https_proxy"}) {
            const QUrl child(network.childEnvironment().value(name));
            EXPECT_EQ(child.scheme(), "http") << name;
            EXPECT_EQ(child.host(), "127.0.0.1") << name;
            EXPECT_NE(child.port(), proxy.port()) << name;
            EXPECT_EQ(child.password(), "s3cret") << name;
        }
    }
    {
        NetworkContext untrusted; // the system's authorities alone
        PageFetch fetch(QUrl("http://video.invalid/watch"), FetchLimits{});
        std::optional<PageFetchResult> ended;
        QObject::connect(&fetch, &PageFetch::finished,
                         [&](const PageFetchResult &result) { ended = result; });
        fetch.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 10000));
        const QString cause = ended->cause;
        EXPECT_TRUE(cause.startsWith(QStringLiteral("the proxy https://127.0.0.1:%1: certificate "
                                                    "not trusted: ")
                                         .arg(proxy.port())))
            << cause.toStdString();
        EXPECT_FALSE(cause.contains("s3cret"));
        EXPECT_EQ(proxy.requests(), 1);
    }
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
}

// A body many times what the bridge holds back for one direction arrives
// whole and in order: reading pauses and resumes as the other side drains.
TEST(ProxyRouteTest, ABigBodyPassesTheBridgeWhole) {
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.made()) << certificate.problem.toStdString();
    QByteArray body(6 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char((i * 7 + i / 4093) & 0xff);
    QTcpServer site;
    ASSERT_TRUE(site.listen(QHostAddress::LocalHost));
    QObject::connect(&site, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = site.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    CountingProxy proxy(CountingProxy::Kind::Https, site.serverPort(), {}, {}, &certificate);
    NetworkSettings settings;
    settings.proxy = ParseProxyAddress(proxy.url()).proxy;
    NetworkContext network(settings);
    network.setProxyAuthorities(certificate.certificateFile);
    const auto lane = network.lane();
    QNetworkReply *reply = lane->get(QNetworkRequest(QUrl("http://video.invalid/big")));
    QByteArray received;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
    received += reply->readAll();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(received.size(), body.size());
    EXPECT_TRUE(received == body);
    EXPECT_EQ(proxy.requests(), 1);
    delete reply;
}
