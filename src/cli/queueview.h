#pragma once

#include "core/queueitem.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

// How a queue's progress shows on standard error. On a terminal: one line per
// running item, rewritten in place. Elsewhere: one plain line each time an
// item's state changes (never the bare percentages).
class QueueView {
public:
    QueueView(std::FILE *out, bool terminal);

    // The items shown; force: redraw now, not at the next pause.
    void update(const QList<const QueueItem *> &items, bool force);
    // A line of its own (a notice, an item's end), above the progress lines.
    void message(const QString &text);
    // Clears the progress lines.
    void finish();

    // "Title", or the page's address without its credentials (and which of
    // its videos) before the check named it.
    static QString NameOf(const QueueItem &item);

private:
    void clear();
    void write(const QString &text);

    std::FILE *out_;
    bool terminal_;
    QStringList lines_;                       // the terminal's lines as last drawn
    QList<QPair<qint64, ItemState>> printed_; // plain mode: each item's last state printed
    QElapsedTimer sinceDraw_;
};
