// The connections per host that every download shares: granted in the order
// asked, given back by whatever holds them, never exceeded by downloads at
// once, and a wait for one is no fault of the server.
#include "pageanalysis/hostbudget.h"
#include "pageanalysis/networkcontext.h"
#include "transferfixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <vector>

namespace {
const QString kHost = QStringLiteral("example.test:80");

// An HTTP/1.1 server that keeps its connections open: every GET gets the
// same body with its length, and the connections it accepted are counted.
class KeepAliveServer : public QObject {
public:
    explicit KeepAliveServer(QByteArray body) : body_(std::move(body)) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                ++accepted;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
    }
    int accepted = 0;
    int answered = 0;

private:
    void serve(QTcpSocket *socket) {
        QByteArray &seen = pending_[socket];
        seen += socket->readAll();
        while (seen.contains("\r\n\r\n")) {
            seen.remove(0, seen.indexOf("\r\n\r\n") + 4);
            ++answered;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                          QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        }
    }
    QTcpServer server_;
    QByteArray body_;
    QHash<QTcpSocket *, QByteArray> pending_;
};
} // namespace

// One slot: three ask in turn and get it in that order as each gives it
// back; a wait left, or a receiver gone before its grant came, passes the
// slot on to the next in line.
TEST(HostBudget, SlotsGoInTheOrderAskedAndComeBackFromWhateverHoldsThem) {
    HostBudget budget(1);
    QObject context;
    QStringList order;
    std::vector<HostBudget::Slot> held;
    const auto ask = [&](QObject *receiver, const QString &name) {
        return budget.ask(kHost, receiver, [&order, &held, name](HostBudget::Slot slot) {
            order << name;
            held.push_back(std::move(slot));
        });
    };
    HostBudget::Wait a = ask(&context, "a");
    auto gone = std::make_unique<QObject>();
    HostBudget::Wait b = ask(gone.get(), "b");
    HostBudget::Wait c = ask(&context, "c");
    HostBudget::Wait d = ask(&context, "d");
    EXPECT_TRUE(order.isEmpty()); // never inside ask()
    EXPECT_EQ(budget.waiting(kHost), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 1; }, 2000));
    EXPECT_EQ(budget.available(kHost), 0);

    gone.reset(); // b's grant will find no receiver
    c = {};       // c leaves the line
    held.clear(); // a gives its slot back
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 2000));
    EXPECT_EQ(order, QStringList({"a", "d"}));
    EXPECT_EQ(budget.inUse(kHost), 1);
    held.clear();
    EXPECT_EQ(budget.inUse(kHost), 0);
    EXPECT_EQ(budget.available(kHost), 1);
}

// Four downloads of four connections each to one host, the ramp free to
// add more, under a budget of six: never more than six connections open at
// once at the server, and every download whole. Those that wait for a slot
// report no stall and no retry, and the slots are all back at the end.
TEST_F(TransferTest, DownloadsAtOnceShareTheHostsConnections) {
    constexpr int kBudget = 6;
    auto budget = std::make_shared<HostBudget>(kBudget);
    NetworkSettings settings;
    settings.hostBudget = budget;
    NetworkContext network(settings);
    TransferOptions options = quick(4);
    options.stallTimeoutMs = 300; // far shorter than a download's wait for its slots
    options.rampWindowMs = 300;
    constexpr qint64 kSize = 2400 * 1024;

    std::vector<std::unique_ptr<TransferJob>> jobs;
    std::vector<std::unique_ptr<QSignalSpy>> ended;
    for (int i = 0; i < 4; ++i) {
        jobs.push_back(
            std::make_unique<TransferJob>(bytes(kSize, "rate=1000000&job=" + QString::number(i)),
                                          dir.path() + "/" + QString::number(i) + ".mp4", options));
        QObject::connect(jobs.back().get(), &TransferJob::retrying,
                         [this](const QString &l) { log << l; });
        ended.push_back(std::make_unique<QSignalSpy>(jobs.back().get(), &TransferJob::finished));
    }
    for (const auto &job : jobs)
        job->start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(ended.begin(), ended.end(),
                               [](const auto &spy) { return !spy->isEmpty(); });
        },
        60000));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const JobResult r = ended[i]->first().first().value<JobResult>();
        EXPECT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        QFile f(dir.path() + "/" + QString::number(i) + ".mp4");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == pattern(kSize));
    }
    EXPECT_LE(site.mostConnections(), kBudget);
    EXPECT_GE(site.mostConnections(), kBudget - 1); // the budget was in use
    for (const QString &line : std::as_const(log))
        EXPECT_FALSE(line.contains("attempt") || line.contains("nothing")) << line.toStdString();
    jobs.clear();
    EXPECT_EQ(budget->inUse(HostBudget::HostOf(QUrl(site.baseUrl()))), 0);
}

// A download's connection, given back, carries the next download to the
// same host: one connection at the server for two downloads one after the
// other.
TEST_F(TransferTest, AKeptAliveConnectionCarriesTheNextDownload) {
    KeepAliveServer server(pattern(100000));
    ASSERT_TRUE(server.listen());
    NetworkSettings settings;
    settings.hostBudget = std::make_shared<HostBudget>();
    NetworkContext network(settings);
    for (const char *name : {"first.mp4", "second.mp4"}) {
        SCOPED_TRACE(name);
        const JobResult r = run(server.url(name), quick());
        ASSERT_EQ(r.status, JobResult::Status::Done) << r.cause.toStdString();
        EXPECT_TRUE(result() == pattern(100000));
        QFile::remove(target());
    }
    EXPECT_EQ(server.answered, 2);
    EXPECT_EQ(server.accepted, 1);
}
