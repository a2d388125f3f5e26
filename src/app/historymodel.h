#pragma once

#include "app/historyreader.h"

#include <QAbstractTableModel>
#include <QThread>

// The history for the history window, newest first, read a page at a time
// on the reader's thread as the view asks for more (fetchMore), so that a
// history of 100,000 downloads opens at once and holds only what was shown.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Title, Format, Date, Size, File, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,
        PageRole,
        FormatRole,
        PresentRole,
        SearchRole, // what the search matches: title, page, path, video id
    };
    static constexpr int kPageSize = 200;

    explicit HistoryModel(const QString &databasePath, QObject *parent = nullptr);
    ~HistoryModel() override;

    // Reads the history again from the newest, only the entries that hold text.
    void setSearch(const QString &text);
    // Forgets the entry; its row goes once the database has.
    void forget(qint64 id);
    // No page is being read.
    bool idle() const { return !pending_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void pageLoaded();
    void forgotten(qint64 id, bool done);
    void notice(const QString &text);

private:
    void request();
    void pageRead(quint64 generation, const QList<HistoryRow> &rows, bool more);
    void removed(qint64 id, bool done);

    QThread thread_;
    HistoryReader *reader_; // lives on thread_, deleted there when it ends
    QList<HistoryRow> rows_;
    QString search_;
    quint64 generation_ = 0; // pages of an older search are dropped
    bool more_ = true;
    bool pending_ = false;
};
