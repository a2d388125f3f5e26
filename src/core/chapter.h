#pragma once

#include <QList>
#include <QString>

// One chapter of a video: where it starts and ends, in seconds from the
// start, and its title (empty when the source names none).
struct Chapter {
    double start = 0;
    double end = 0;
    QString title;

    friend bool operator==(const Chapter &, const Chapter &) = default;
};

using ChapterList = QList<Chapter>;
