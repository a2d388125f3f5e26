#include "app/updatenotice.h"

#include "pageanalysis/networkcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QByteArray kOwnVersion = QByteArrayLiteral(TAVRIX_VERSION);
const QByteArray kBreak = QByteArrayLiteral("\n\r");

// Splits at CR LF, LF or a lone CR; a final line break does not start a line.
QList<QByteArray> Lines(const QByteArray &text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The question's text: version and date, the release notes, an empty line and
// the question, every break a line feed followed by a carriage return.
QString UpdateMessage(const QList<QByteArray> &lines) {
    const QString breakText = QString::fromLatin1(kBreak);
    QString message =
        QCoreApplication::translate("UpdateNotice", "Version %1       Date:%2")
            .arg(QString::fromUtf8(lines.value(0)), QString::fromUtf8(lines.value(1))) +
        breakText;
    for (qsizetype i = 2; i < lines.size(); ++i)
        message += QString::fromUtf8(lines[i]) + breakText;
    message += breakText +
               QCoreApplication::translate("UpdateNotice", "Do you want to go to download page ? ");
    return message;
}

} // namespace

UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { end({}); });
}

UpdateCheck::~UpdateCheck() {
    ended_ = true;
    if (reply_) {
        reply_->disconnect(this);
        delete reply_; // aborts it
    }
}

void UpdateCheck::start(const QString &source, const QString &localCopy) {
    source_ = source;
    localCopy_ = localCopy;
    limit_.start(UpdateCheckTimeoutMs);
    // The per-user folder may not exist yet on a first start.
    QDir().mkpath(QFileInfo(localCopy).absolutePath());
    file_ = std::make_unique<QFile>(localCopy);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTimer::singleShot(0, this, [this] { end({}); });
        return;
    }
    manager_ = NetworkContext::current().lane();
    send(true);
}

void UpdateCheck::send(bool head) {
    head_ = head;
    QNetworkRequest request{QUrl(source_)};
    NetworkContext::current().prepare(request, RequestKind::Update);
    reply_ = head ? manager_->head(request) : manager_->get(request);
    if (!head)
        connect(reply_, &QIODevice::readyRead, this, [this] {
            const QByteArray chunk = reply_->readAll();
            if (file_->write(chunk) != chunk.size())
                stored_ = false;
        });
    connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::replyEnded);
}

void UpdateCheck::replyEnded() {
    QNetworkReply *reply = std::exchange(reply_, nullptr);
    reply->deleteLater();
    if (ended_)
        return;
    if (reply->error() != QNetworkReply::NoError)
        return end({});
    if (head_)
        return send(false);
    const QByteArray rest = reply->readAll();
    stored_ = stored_ && file_->write(rest) == rest.size();
    if (!stored_ || !file_->flush())
        return end({});
    file_->close();
    end(offer());
}

QString UpdateCheck::offer() const {
    QFile file(localCopy_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = Lines(file.readAll());
    if (lines.size() < 2)
        return {};
    // A comparison of text, not of numbers: QByteArray orders byte by byte,
    // a prefix before the longer text.
    if (!(lines[0] > kOwnVersion))
        return {};
    return UpdateMessage(lines);
}

void UpdateCheck::end(const QString &question) {
    if (ended_)
        return;
    ended_ = true;
    limit_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        std::exchange(reply_, nullptr)->deleteLater();
    }
    file_.reset();
    emit finished(question);
}

bool AskAboutUpdate(QWidget *owner, const QString &question) {
    QMessageBox box(QMessageBox::Question,
                    QCoreApplication::translate("UpdateNotice", "New Update Avaiable"), question,
                    QMessageBox::Yes | QMessageBox::No, owner);
    // The text came from the network: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    if (owner)
        box.setPalette(owner->palette()); // the window's colours, whatever the theme
    return box.exec() == QMessageBox::Yes;
}
