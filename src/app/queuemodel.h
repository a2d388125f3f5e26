#pragma once

#include "core/extraschoice.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// One download of the queue as the window lists it.
struct QueueRow {
    qint64 id = 0;
    QString title;
    QString format;   // the quality and what it becomes: "720p - MP4", "720p - MP4 to MP3 320"
    QString carries;  // what it keeps besides (CarriesText), shown after the format
    QString state;    // "waiting", "downloading 42 %", "done", "failed", ...
    int percent = -1; // of a running download or conversion; -1 when none
    QString cause;    // why it failed, or where a finished file went instead
    QString path;     // the finished file
    bool canCancel = false;
    bool canRetry = false;
    bool canResume = false;
    bool finished = false; // done: "Clear finished" takes it away
};

// What a download keeps beside picture and sound, as its row says it:
// "subtitles en, de · 12 chapters · sponsor segments cut"; chapters: the
// video's, -1 when not known. Empty when it keeps nothing of the kind.
QString CarriesText(const ExtrasChoice &choice, int chapters);

// The queue's items, one row each, in queue order, kept by id.
class QueueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Title, Format, State, Progress, Cause, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Adds the row at the end, or replaces the row of its id where it is.
    void setRow(const QueueRow &row);
    void removeId(qint64 id);
    // The row's index for id, or -1.
    int indexOf(qint64 id) const;
    const QueueRow &row(int index) const { return rows_.at(index); }
    const QList<QueueRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<QueueRow> rows_;
};
