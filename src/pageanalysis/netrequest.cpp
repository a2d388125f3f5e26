/*
 * Builds requests that bypass the cache and leave cookies to the caller, and turns byte counts
 * into short text.
 */
#include "pageanalysis/netrequest.h"

QNetworkRequest PageRequest(const QUrl &url, RequestKind kind, int timeoutMs) {
    QNetworkRequest request(url);
    // Runs first, so the headers and attributes set below win over the same ones set by it.
    NetworkContext::current().prepare(request, kind);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// Shows up to four significant digits: 1536 bytes gives "1.5 KiB", and MiB begins at exactly
// 1048576.
QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    const bool mebi = bytes >= 1024 * 1024;
    const double value = double(bytes) / (mebi ? 1024.0 * 1024.0 : 1024.0);
    return QString::number(value, 'g', 4) +
           (mebi ? QStringLiteral(" MiB") : QStringLiteral(" KiB"));
}
