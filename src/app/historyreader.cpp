/*
 * Opens the database on the first request and answers every read and forget with a signal. If it
 * cannot be opened, read sends an empty last page and forget sends false, so the model does not
 * wait forever.
 */
#include "app/historyreader.h"

#include <QFileInfo>

HistoryReader::~HistoryReader() = default;

DownloadHistory *HistoryReader::history() {
    // failed_ keeps later requests from trying again and repeating the notice.
    if (!history_ && !failed_) {
        QString cause;
        history_ = DownloadHistory::open(path_, &cause);
        failed_ = !history_;
        if (!history_)
            emit notice(cause);
        else if (!history_->notice().isEmpty())
            emit notice(history_->notice());
    }
    return history_.get();
}

void HistoryReader::read(quint64 generation, const QString &text, qint64 beforeId, int count) {
    QList<HistoryRow> rows;
    DownloadHistory *h = history();
    if (h) {
        const QList<HistoryEntry> entries = h->searchPage(text, beforeId, count);
        rows.reserve(entries.size());
        for (const HistoryEntry &e : entries)
            rows.append({e, !e.path.isEmpty() && QFileInfo(e.path).isFile()});
    }
    // A full page counts as more: a history of exactly count entries costs one further read, which
    // comes back empty.
    emit pageRead(generation, rows, h && rows.size() == count);
}

void HistoryReader::forget(qint64 id) {
    DownloadHistory *h = history();
    emit forgotten(id, h && h->forget(id));
}
