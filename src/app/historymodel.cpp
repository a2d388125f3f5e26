/*
 * Keeps the rows read so far and has a reader on a second thread fetch further pages. Requests go
 * out as queued calls and answers return as queued signals, so rows_ is touched only on the
 * model's own thread. request lets one read per search be under way, pageRead appends its rows,
 * and fetchMore asks for the next page. Each setSearch raises the generation, by which a page read
 * for an earlier text is recognised.
 */
#include "app/historymodel.h"

#include <QLocale>

HistoryModel::HistoryModel(const QString &databasePath, QObject *parent)
    : QAbstractTableModel(parent), reader_(new HistoryReader(databasePath)) {
    qRegisterMetaType<QList<HistoryRow>>();
    thread_.setObjectName(QStringLiteral("history reader"));
    // An object with a parent cannot change threads, so the reader is created without one and
    // deleted through finished instead.
    reader_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, reader_, &QObject::deleteLater);
    connect(reader_, &HistoryReader::pageRead, this, &HistoryModel::pageRead);
    connect(reader_, &HistoryReader::forgotten, this, &HistoryModel::removed);
    connect(reader_, &HistoryReader::notice, this, &HistoryModel::notice);
    thread_.start();
    request();
}

HistoryModel::~HistoryModel() {
    // quit lets a read in progress finish, and wait blocks until it has: a QThread must not be
    // destroyed while it runs.
    thread_.quit();
    thread_.wait();
}

void HistoryModel::setSearch(const QString &text) {
    beginResetModel();
    ++generation_;
    search_ = text;
    rows_.clear();
    more_ = true;
    // Cleared even with a read under way, or request() below would return without asking for the
    // new text.
    pending_ = false;
    endResetModel();
    request();
}

void HistoryModel::request() {
    if (pending_ || !more_)
        return;
    pending_ = true;
    // The last loaded id marks where the next page starts: with ids 900 down to 701 loaded,
    // entries older than 701 are asked for. Unlike a row offset, it stays right after rows have
    // been removed.
    const qint64 before = rows_.isEmpty() ? 0 : rows_.last().entry.id;
    QMetaObject::invokeMethod(reader_, [reader = reader_, g = generation_, t = search_, before] {
        reader->read(g, t, before, kPageSize);
    });
}

void HistoryModel::pageRead(quint64 generation, const QList<HistoryRow> &rows, bool more) {
    // Returns before pending_ is touched, since that flag now belongs to the newer request.
    if (generation != generation_)
        return;
    pending_ = false;
    more_ = more;
    if (!rows.isEmpty()) {
        // Both ends are inclusive: 200 rows held and 50 arriving give 200 to 249.
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
        rows_ += rows;
        endInsertRows();
    }
    emit pageLoaded();
}

void HistoryModel::forget(qint64 id) {
    QMetaObject::invokeMethod(reader_, [reader = reader_, id] { reader->forget(id); });
}

void HistoryModel::removed(qint64 id, bool done) {
    if (done) {
        for (int row = 0; row < rows_.size(); ++row) {
            if (rows_.at(row).entry.id != id)
                continue;
            beginRemoveRows({}, row, row);
            rows_.removeAt(row);
            endRemoveRows();
            break;
        }
    }
    // Sent last and also on failure, so that listeners find the row already gone and always get an
    // answer.
    emit forgotten(id, done);
}

int HistoryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && more_ && !pending_;
}

void HistoryModel::fetchMore(const QModelIndex &parent) {
    if (!parent.isValid())
        request();
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const HistoryRow &row = rows_.at(index.row());
    const HistoryEntry &e = row.entry;
    switch (role) {
    case IdRole:
        return e.id;
    case PathRole:
        return e.path;
    case PageRole:
        return e.page;
    case FormatRole:
        return e.format;
    case PresentRole:
        return row.present;
    case SearchRole:
        // The line breaks keep a search text from matching across the end of one field and the
        // start of the next.
        return QStringList{e.title, e.page, e.path, e.videoId}.join(QLatin1Char('\n'));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case Title:
        // A line of yt-dlp's archive has no title: its extractor and id.
        return e.title.isEmpty() ? e.extractor + QLatin1Char(' ') + e.videoId : e.title;
    case Format:
        return e.format;
    case Date:
        return QLocale().toString(e.when.toLocalTime(), QLocale::ShortFormat);
    case Size:
        return e.size > 0 ? QLocale().formattedDataSize(e.size) : QString();
    case File:
        if (e.path.isEmpty())
            return tr("yt-dlp's archive");
        return row.present ? tr("present") : tr("gone");
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Title:
        return tr("Title");
    case Format:
        return tr("Format");
    case Date:
        return tr("Date");
    case Size:
        return tr("Size");
    case File:
        return tr("File");
    }
    return {};
}
