#include "app/updatenotice.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/pagefetch.h"
#include "pageanalysis/streamprobe.h"
#include "pipelines/coverfetch.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/transferjob.h"
#include "testreporter.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A loopback server that answers every request with a short text and
// records, by request target, the User-Agent it came with. As a proxy it
// sees the whole address a client asks it for.
class RecordingServer : public QObject {
public:
    QHash<QByteArray, QByteArray> agents; // target -> User-Agent ("" when none)

    RecordingServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    void serve(QTcpSocket *socket) {
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = request.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QByteArray agent;
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("user-agent:"))
                agent = line.mid(11).trimmed();
        // The probe names the default port; the others leave it out.
        agents.insert(QByteArray(first.value(1)).replace(":80/", "/"), agent);
        request.remove(0, end + 4);
        const QByteArray body = "2.0\n2014-02-02\n";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n");
        if (first.value(0) != "HEAD")
            socket->write(body);
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// A page fetch, a probe, a transfer, a cover fetch and the update check,
// all at once, each at base + its own path; returns when all have ended.
void FetchEveryKind(const QString &base, const QString &folder) {
    int ended = 0;
    const auto one = [&ended] { ++ended; };
    PageFetch page(QUrl(base + "/page"), FetchLimits{});
    QObject::connect(&page, &PageFetch::finished, one);
    StreamProbe probe(1, 10000);
    QObject::connect(&probe, &StreamProbe::finished, one);
    TransferJob transfer(base + "/transfer", folder + "/tin.MP4", TransferOptions{});
    QObject::connect(&transfer, &TransferJob::finished, one);
    TestReporter reporter;
    JobTemporaries temporaries;
    CoverFetch cover(reporter, temporaries, QStringLiteral("ffmpeg"));
    QObject::connect(&cover, &CoverFetch::finished, one);
    UpdateCheck update;
    QObject::connect(&update, &UpdateCheck::finished, one);

    page.start();
    probe.start({(base + "/probe").toUtf8()});
    transfer.start();
    cover.start({base + "/cover.png"}, folder);
    update.start(base + "/update", folder + "/vertavrix.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 5; }, 30000)) << ended << " of 5 ended";
}

} // namespace

// What the thread's network context says reaches every kind of request:
// without settings, each its own agent, as before; with an agent, that one
// everywhere; with a proxy, every request goes through it.
TEST(NetworkContextTest, ItsSettingsReachEveryKindOfRequest) {
    RecordingServer proxy;
    NetworkSettings agent;
    agent.userAgent = "Tavrix-Test/7";
    NetworkSettings proxied;
    proxied.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port());
    const QByteArray qtOwn = "Mozilla/5.0"; // what Qt sends when the request names none
    const struct {
        const char *name;
        NetworkSettings settings;
        QString base;             // empty: the recording server's own
        QList<QByteArray> agents; // page, probe, transfer, cover, update (HEAD and GET)
    } cases[] = {
        {"defaults",
         {},
         {},
         {"Mozila/5.0", "InetURL:/1.0", qtOwn, qtOwn, "Tavrix/" TAVRIX_VERSION}},
        {"one agent", agent, {}, QList<QByteArray>(5, "Tavrix-Test/7")},
        // A host nobody resolves: only the proxy can answer for it.
        {"proxy",
         proxied,
         "http://tavrix.invalid",
         {"Mozila/5.0", "InetURL:/1.0", qtOwn, qtOwn, "Tavrix/" TAVRIX_VERSION}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServer site;
        QTemporaryDir folder;
        proxy.agents.clear();
        {
            NetworkContext network(c.settings);
            FetchEveryKind(c.base.isEmpty() ? site.base() : c.base, folder.path());
        }
        const bool viaProxy = !c.base.isEmpty();
        const QHash<QByteArray, QByteArray> &seen = viaProxy ? proxy.agents : site.agents;
        EXPECT_TRUE(viaProxy ? site.agents.isEmpty() : proxy.agents.isEmpty());
        const QByteArray prefix = viaProxy ? c.base.toUtf8() : QByteArray();
        const char *paths[] = {"/page", "/probe", "/transfer", "/cover.png", "/update"};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(paths[i]);
            ASSERT_TRUE(seen.contains(prefix + paths[i]));
            EXPECT_EQ(seen.value(prefix + paths[i]), c.agents[i]);
        }
    }
}
