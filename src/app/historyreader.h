#pragma once

#include "history/downloadhistory.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// An entry of the history as the history window shows it: whether its file
// is still where it was put is looked at when it is read.
struct HistoryRow {
    HistoryEntry entry;
    bool present = false;
};

// Reads and forgets in the history database on a thread of its own, so that
// a long history or a slow disk (the file of each row is looked at) never
// holds the window. Lives on that thread; the database is opened there on
// first use and closed when it goes.
class HistoryReader : public QObject {
    Q_OBJECT
public:
    explicit HistoryReader(QString path) : path_(std::move(path)) {}
    ~HistoryReader() override;

public slots:
    // One page of the entries that hold text, older than beforeId (0: from
    // the newest); answered by pageRead with the same generation.
    void read(quint64 generation, const QString &text, qint64 beforeId, int count);
    void forget(qint64 id);

signals:
    // more: a next page may hold further entries.
    void pageRead(quint64 generation, const QList<HistoryRow> &rows, bool more);
    void forgotten(qint64 id, bool done);
    // The database could not be opened, or was set aside as damaged.
    void notice(const QString &text);

private:
    DownloadHistory *history();

    QString path_;
    std::unique_ptr<DownloadHistory> history_;
    bool failed_ = false;
};
