#pragma once

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class CancelToken;
class QNetworkAccessManager;
class QNetworkReply;

// The reachability tests of one list of stream addresses: each address gets
// a GET that is aborted as soon as its final status is known, so no stream
// body is downloaded. Up to `parallel` tests run at once. One object tests
// one list: finished() gives every address its answer, once, never from
// inside start().
class StreamProbe : public QObject {
    Q_OBJECT
public:
    StreamProbe(int parallel, int timeoutMs, const CancelToken *cancel = nullptr,
                QObject *parent = nullptr);
    ~StreamProbe() override;

    // Bounds in total time: one test ends after testLimitMs however slowly
    // its answer trickles, and none runs past deadline (a test it cuts short,
    // or never starts, counts as not answered).
    void setLimits(int testLimitMs, QDeadlineTimer deadline) {
        testLimitMs_ = testLimitMs;
        deadline_ = deadline;
    }

    void start(const QByteArrayList &addresses);

    // The address a test requests: "http://" is put in front of one that
    // names neither "http://" nor "https://"; empty when the result is not an
    // http or https address.
    static QUrl TestAddress(const QByteArray &address);

signals:
    // Entry i is true when address i answered with status 200 or 302.
    void finished(const QList<bool> &answers);

private:
    void startNext(QNetworkAccessManager *manager);
    void decide(QNetworkReply *reply, qsizetype index);
    void cancelAll();
    void end();

    int parallel_;
    int timeoutMs_;
    int testLimitMs_ = 10000;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    // A lane of the thread's network each: a manager opens at most six
    // connections to a host.
    std::vector<std::unique_ptr<QNetworkAccessManager>> lanes_;
    QList<QUrl> urls_;
    QList<bool> answers_;
    QList<bool> decided_;
    QList<QNetworkReply *> inFlight_;
    qsizetype next_ = 0;
    bool cancelled_ = false;
    bool starting_ = false; // inside start(): the end is reported later
    bool ended_ = false;
};
