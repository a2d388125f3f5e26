#include "app/updatenotice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

namespace {

const QByteArray kOwnVersion = QByteArrayLiteral(TAVRIX_VERSION);
const QByteArray kBreak = QByteArrayLiteral("\n\r");

// Runs one request to its end or to the deadline, whichever comes first. The
// body, if `sink` is given, is written to it as it arrives. True when the
// request finished without a network error or an error status.
bool Transfer(QNetworkAccessManager &http, const QNetworkRequest &request, bool head, QFile *sink,
              const QDeadlineTimer &deadline) {
    if (deadline.hasExpired())
        return false;
    QNetworkReply *reply = head ? http.head(request) : http.get(request);
    QEventLoop loop;
    bool stored = true;
    if (sink)
        QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
            const QByteArray chunk = reply->readAll();
            if (sink->write(chunk) != chunk.size())
                stored = false;
        });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(std::max<qint64>(0, deadline.remainingTime()));
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    if (sink && stored && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        stored = sink->write(rest) == rest.size();
    }
    const bool ok = stored && reply->error() == QNetworkReply::NoError;
    delete reply;
    return ok;
}

// Fetches source into localCopy (created or truncated first). False when the
// file cannot be written or either request fails.
bool Fetch(const QString &source, const QString &localCopy) {
    const QDeadlineTimer deadline(UpdateCheckTimeoutMs);
    // The per-user folder may not exist yet on a first start.
    QDir().mkpath(QFileInfo(localCopy).absolutePath());
    QFile file(localCopy);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(source)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tavrix/") + kOwnVersion);
    if (!Transfer(http, request, true, nullptr, deadline))
        return false;
    if (!Transfer(http, request, false, &file, deadline))
        return false;
    return file.flush();
}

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
    QByteArray message = "Version " + lines.value(0) + "       Date:" + lines.value(1) + kBreak;
    for (qsizetype i = 2; i < lines.size(); ++i)
        message += lines[i] + kBreak;
    message += kBreak + "Do you want to go to download page ? ";
    return QString::fromUtf8(message);
}

} // namespace

bool FetchUpdateNotice(QWidget *owner, const QString &source, const QString &localCopy) {
    if (!Fetch(source, localCopy))
        return false;
    QFile file(localCopy);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = Lines(file.readAll());
    if (lines.size() < 2)
        return false;
    // A comparison of text, not of numbers: QByteArray orders byte by byte,
    // a prefix before the longer text.
    if (!(lines[0] > kOwnVersion))
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("New Update Avaiable"),
                    UpdateMessage(lines), QMessageBox::Yes | QMessageBox::No, owner);
    // The text came from the network: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    if (owner)
        box.setPalette(owner->palette()); // the window's colours, whatever the theme
    return box.exec() == QMessageBox::Yes;
}
