#include "app/updatenotice.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A loopback web site with one update file: answers HEAD and GET with `body`
// and `status`, or accepts and never answers when `stall` is set.
class UpdateSite : public QObject {
public:
    QByteArray body;
    int status = 200;
    bool stall = false;
    QList<QByteArray> methods;
    int closed = 0; // connections the client has closed

    UpdateSite() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QString url() const { return base() + QStringLiteral("/update/vertavrix.txt"); }

private:
    void serve(QTcpSocket *socket) {
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray method = request.left(request.indexOf(' '));
        methods << method;
        if (stall)
            return;
        const QByteArray reason = status == 200 ? "OK" : "Not Found";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        if (method == "GET")
            socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// What a question box showed, seen from outside as a user would see it.
struct SeenBox {
    QString caption;
    QString text;
    Qt::TextFormat format;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Watches for the modal question box while the check runs and answers it.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || seen_)
                return;
            seen_ = SeenBox{box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                            box->standardButtons()};
            box->button(answer)->click();
        });
        timer_.start();
    }
    const std::optional<SeenBox> &seen() const { return seen_; }

private:
    QTimer timer_;
    std::optional<SeenBox> seen_;
};

// The check run to its end and, when it offers a release, the question
// asked: true only when the user answered Yes.
bool RunNotice(const QString &source, const QString &localCopy) {
    UpdateCheck check;
    std::optional<QString> question;
    QObject::connect(&check, &UpdateCheck::finished, [&](const QString &q) { question = q; });
    check.start(source, localCopy);
    EXPECT_FALSE(question) << "finished() came from inside start()";
    if (!QTest::qWaitFor([&] { return question.has_value(); }, 10000))
        return false;
    return !question->isEmpty() && AskAboutUpdate(nullptr, *question);
}

class UpdateNoticeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString dest() const { return dir.filePath(QStringLiteral("profile/vertavrix.txt")); }
};

const QString kQuestion = QStringLiteral("Do you want to go to download page ? ");

struct AnnouncedCase {
    const char *name;
    QByteArray body;
    QMessageBox::StandardButton answer;
    bool expected;
    QString boxText; // empty: no box may appear
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AnnouncedCase &c, std::ostream *os) {
    *os << c.name;
}

class AnnouncedVersion : public UpdateNoticeTest,
                         public ::testing::WithParamInterface<AnnouncedCase> {};

TEST_P(AnnouncedVersion, AsksOnlyForANewerVersionAndReturnsTheAnswer) {
    const AnnouncedCase &c = GetParam();
    UpdateSite site;
    site.body = c.body;
    BoxAnswerer answerer(c.answer);

    EXPECT_EQ(RunNotice(site.url(), dest()), c.expected);

    EXPECT_EQ(site.methods, (QList<QByteArray>{"HEAD", "GET"}));
    QFile copy(dest());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), c.body);
    if (c.boxText.isEmpty()) {
        EXPECT_FALSE(answerer.seen());
        return;
    }
    ASSERT_TRUE(answerer.seen());
    const SeenBox &box = *answerer.seen();
    EXPECT_EQ(box.caption, QStringLiteral("New Update Avaiable"));
    EXPECT_EQ(box.text, c.boxText);
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnnouncedVersion,
    ::testing::Values(
        AnnouncedCase{
            "SameVersion", "1.10\n2013-05-01\nNothing new\n", QMessageBox::Yes, false, {}},
        AnnouncedCase{"OlderAsText", "1.09\n2013-05-01\n", QMessageBox::Yes, false, {}},
        AnnouncedCase{"ShorterPrefix", "1.1\n2013-05-01\n", QMessageBox::Yes, false, {}},
        AnnouncedCase{"ReleaseNotesYes", "1.11\r\n2013-05-01\r\nFaster checks\r\nNew formats\r\n",
                      QMessageBox::Yes, true,
                      "Version 1.11       Date:2013-05-01\n\rFaster checks\n\rNew formats\n\r\n\r" +
                          kQuestion},
        AnnouncedCase{"TwoLinesNoFinalBreak", "1.11\n2013-05-01", QMessageBox::Yes, true,
                      "Version 1.11       Date:2013-05-01\n\r\n\r" + kQuestion},
        AnnouncedCase{"MajorYes", "2.0\n2014-02-02\n", QMessageBox::Yes, true,
                      "Version 2.0       Date:2014-02-02\n\r\n\r" + kQuestion},
        AnnouncedCase{"MajorNo", "2.0\n2014-02-02\n", QMessageBox::No, false,
                      "Version 2.0       Date:2014-02-02\n\r\n\r" + kQuestion},
        // Text order, not numeric: 1.9 is greater than 1.10.
        AnnouncedCase{"GreaterAsText", "1.9\n2013\n", QMessageBox::No, false,
                      "Version 1.9       Date:2013\n\r\n\r" + kQuestion},
        // Markup from the network stays text.
        AnnouncedCase{
            "MarkupStaysText", "1.20\n<b>today</b>\n<a href=x>notes</a>\n", QMessageBox::No, false,
            "Version 1.20       Date:<b>today</b>\n\r<a href=x>notes</a>\n\r\n\r" + kQuestion},
        AnnouncedCase{"OneLine", "2.0\n", QMessageBox::Yes, false, {}},
        AnnouncedCase{"EmptyFile", "", QMessageBox::Yes, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateNoticeTest, UnreachableSiteGivesFalseQuicklyAndLeavesAnEmptyCopy) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    BoxAnswerer answerer(QMessageBox::Yes);
    QElapsedTimer clock;
    clock.start();

    EXPECT_FALSE(
        RunNotice(QStringLiteral("http://127.0.0.1:%1/update/vertavrix.txt").arg(port), dest()));

    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(answerer.seen());
    EXPECT_TRUE(QFile::exists(dest()));
    EXPECT_EQ(QFileInfo(dest()).size(), 0);
}

TEST_F(UpdateNoticeTest, StalledSiteIsGivenUpWithinTheTimeOut) {
    UpdateSite site;
    site.body = "2.0\n2014-02-02\n";
    site.stall = true;
    BoxAnswerer answerer(QMessageBox::Yes);
    QElapsedTimer clock;
    clock.start();

    EXPECT_FALSE(RunNotice(site.url(), dest()));

    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(answerer.seen());
}

TEST_F(UpdateNoticeTest, ErrorStatusGivesFalseWithoutABox) {
    UpdateSite site;
    site.body = "2.0\n2014-02-02\n";
    site.status = 404;
    BoxAnswerer answerer(QMessageBox::Yes);

    EXPECT_FALSE(RunNotice(site.url(), dest()));
    EXPECT_FALSE(answerer.seen());
}

TEST_F(UpdateNoticeTest, CopyThatCannotBeStoredGivesFalseWithoutABox) {
    UpdateSite site;
    site.body = "2.0\n2014-02-02\n";
    // A plain file where the folder should be: no copy can be made under it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BoxAnswerer answerer(QMessageBox::Yes);

    EXPECT_FALSE(RunNotice(site.url(), dir.filePath(QStringLiteral("blocker/vertavrix.txt"))));
    EXPECT_FALSE(answerer.seen());
}

} // namespace

// The check at start-up runs beside it: the window is made before the site
// has even been asked, the site is served by the same event loop while it
// holds its answer back, and the check then gives up quietly.
TEST_F(WindowTest, TheUpdateCheckDoesNotHoldUpTheStart) {
    UpdateSite site;
    site.body = "2.0\n2014-02-02\n";
    site.stall = true;
    qputenv("TAVRIX_SITE", site.base().toUtf8());
    BoxAnswerer answerer(QMessageBox::Yes);

    auto w = start();

    EXPECT_TRUE(site.methods.isEmpty()) << "the site was served while the window was made";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.methods.isEmpty(); }, 5000));
    EXPECT_EQ(site.methods, QList<QByteArray>{"HEAD"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return site.closed > 0; }, 3 * UpdateCheckTimeoutMs));
    EXPECT_FALSE(answerer.seen());
}
