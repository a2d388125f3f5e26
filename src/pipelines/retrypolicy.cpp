/*
 * Judges failed transfer attempts and works out how long to wait before the next. NetworkFault()
 * and StatusFault() turn an error or a status into a Fault that says whether a retry makes sense,
 * the latter adding the server's Retry-After within a cap. BackoffMs() gives the wait that grows
 * with failures in a row, and the text helpers word durations and sizes for messages. Nothing here
 * keeps state: the current time and the random number are passed in.
 */
#include "pipelines/retrypolicy.h"

#include <QLocale>

#include <cmath>

QString SecondsText(qint64 ms) {
    const double seconds = double(ms) / 1000.0;
    // Whole seconds and anything from 10 s up show no decimals: 2000 gives "2 s", 12400 gives "12
    // s". Below that, 500 gives "0.5 s" and 50 gives "0.05 s".
    if (ms % 1000 == 0 || seconds >= 10)
        return QString::number(qRound64(seconds)) + QStringLiteral(" s");
    return QString::number(seconds, 'f', ms < 100 ? 2 : 1) + QStringLiteral(" s");
}

QString StallText(int stallTimeoutMs) {
    return QStringLiteral("the server sent nothing for ") + SecondsText(stallTimeoutMs);
}

Fault NetworkFault(QNetworkReply::NetworkError error, const QString &errorString) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return {true, QStringLiteral("Timed out")};
    case QNetworkReply::ConnectionRefusedError:
        return {true, QStringLiteral("Connection refused")};
    case QNetworkReply::RemoteHostClosedError:
        return {true, QStringLiteral("Connection lost")};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
        return {true, errorString};
    default:
        // TLS, redirects, names that do not resolve, schemes, malformed answers.
        return {false, errorString};
    }
}

qint64 RetryAfterMs(const QByteArray &value, const QDateTime &now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (ok)
        return seconds >= 0 ? seconds * 1000 : -1;
    // The C locale reads the English day and month names whatever the system language. " GMT" is
    // removed because the pattern has no place for a zone.
    const QDateTime when =
        QLocale::c().toDateTime(QString::fromLatin1(text).remove(QStringLiteral(" GMT")),
                                QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
    if (!when.isValid())
        return -1;
    QDateTime utc = when;
    // The date was parsed as local time; this keeps its digits and relabels them as UTC. Without
    // it the wait would be off by the machine's UTC offset.
    utc.setTimeSpec(Qt::UTC);
    return qMax<qint64>(0, now.msecsTo(utc));
}

Fault StatusFault(int status, const QByteArray &reason, const QByteArray &retryAfter,
                  const QDateTime &now, int maxRetryAfterMs) {
    Fault fault;
    fault.kind = CauseKind::Server;
    fault.cause = QStringLiteral("HTTP ") + QString::number(status);
    if (!reason.isEmpty())
        fault.cause += QLatin1Char(' ') + QString::fromLatin1(reason);
    switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        fault.transient = true;
        break;
    default:
        // Other statuses are final, and their Retry-After is not looked at.
        return fault;
    }
    const qint64 wish = RetryAfterMs(retryAfter, now);
    // The cap also keeps the value within int: a wish of 120000 with a cap of 60000 becomes 60000.
    if (wish >= 0)
        fault.retryAfterMs = int(qMin<qint64>(wish, maxRetryAfterMs));
    return fault;
}

int BackoffMs(int failure, const TransferOptions &options, double unitRandom) {
    // With a first wait of 1000 and a cap of 30000, failure 3 doubles twice to 4000, and a
    // unitRandom of 0.5 makes that 3000. Computing in double, with the doublings bounded, keeps a
    // long row of failures from overflowing.
    const int doublings = qBound(0, failure - 1, 30);
    const double base = qMin(double(options.maxBackoffMs),
                             double(options.firstBackoffMs) * std::pow(2.0, doublings));
    return int(base * (0.5 + 0.5 * qBound(0.0, unitRandom, 1.0)));
}

QString AmountText(qint64 bytes) {
    // Units are decimal: 512000 bytes give "512.0 kB", and "MB" starts at 1000000.
    if (bytes < 1000000)
        return QString::number(double(bytes) / 1e3, 'f', 1) + QStringLiteral(" kB");
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}
