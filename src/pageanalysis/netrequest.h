#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

// A request with the properties every fetch of the page analysis shares:
// the given agent, Accept "*/*", nothing from or to a cache, no cookies,
// redirects followed only when they are not less safe, and a time-out that
// ends a request when nothing arrives for timeoutMs (connect or stall).
// TLS is verified (Qt's default; nothing here relaxes it).
QNetworkRequest PageRequest(const QUrl &url, const QByteArray &agent, int timeoutMs);

// GET url and collect the whole body whatever the status; what arrived so
// far when the transfer fails. Blocks in a local event loop.
QByteArray FetchBody(const QUrl &url, int timeoutMs);
