#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One file of a yt-dlp release, fetched whole into memory through the
// thread's network context: only a 2xx answer counts, the body is bounded,
// and silence and the whole fetch are bounded in time. Exactly one
// finished() per start(), never from inside start().
class ReleaseFetch : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 1024 * 1024;
        int silenceMs = 30000;
        int totalMs = 120000;
    };

    ReleaseFetch(QUrl url, Limits limits, QObject *parent = nullptr);
    ~ReleaseFetch() override;

    void start();
    void cancel();
    // The answer's HTTP status once finished() came (0: none arrived).
    int status() const { return status_; }

signals:
    // cause empty: body is the whole file.
    void finished(const QByteArray &body, const QString &cause);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void stop(const QString &cause);
    void end(const QByteArray &body, const QString &cause);

    const QUrl url_;
    const Limits limits_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QNetworkReply> reply_;
    QByteArray body_;
    QTimer total_;
    bool ended_ = false;
    int status_ = 0;
};
