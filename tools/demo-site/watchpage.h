#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The demo watch page: a title with entities, the site markers the page test
// looks for, and a stream map whose streams point at the site's own media.
// Seven streams: formats 43, 22, 82 (unknown), 37 (answers 403), 34, 18
// (reached through a redirect) and 17 (the last piece, its signature last).
QByteArray DemoWatchPage(const QString &baseUrl);

// The path and query of the page on the site.
QString DemoWatchPath();

// What the page analysis makes of the page: the labels in list order and the
// cleaned title.
QStringList DemoWatchLabels();
QString DemoWatchTitle();
