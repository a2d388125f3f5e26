#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// The start-up check for a newer release, driven by the event loop: start()
// returns at once and finished() comes exactly once, never from inside
// start(). It fetches the update file source (first line the newest
// version, second its date, then release notes) into localCopy, HEAD then
// GET, and offers the release when its version is greater than ours as
// text. Every failure (no network, an error status, a stalled site, a file
// of fewer than two lines, a local copy that cannot be stored) offers
// nothing; the network part never takes longer than UpdateCheckTimeoutMs.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    void start(const QString &source, const QString &localCopy);

signals:
    // question: the text to ask the user with; empty when nothing is offered.
    void finished(const QString &question);

private:
    void send(bool head);
    void replyEnded();
    void end(const QString &question);
    QString offer() const;

    QString source_;
    QString localCopy_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<QFile> file_;
    QNetworkReply *reply_ = nullptr;
    QTimer limit_;
    bool head_ = true;
    bool stored_ = true;
    bool ended_ = false;
};

// The question box of an offered release, owned by `owner` and in its
// colours: true only when the user answered Yes.
bool AskAboutUpdate(QWidget *owner, const QString &question);

// Upper bound of the network part of UpdateCheck, in milliseconds.
inline constexpr int UpdateCheckTimeoutMs = 2000;
