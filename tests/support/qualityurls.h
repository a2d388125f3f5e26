#pragma once

#include "core/quality.h"

#include <QStringList>

// The stream addresses of a checked page's qualities, in the list's order.
inline QStringList QualityUrls(const QList<Quality> &qualities) {
    QStringList urls;
    for (const Quality &q : qualities)
        urls << QString::fromUtf8(q.url);
    return urls;
}
