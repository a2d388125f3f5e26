#include "app/queuemodel.h"

void QueueModel::setRow(const QueueRow &row) {
    const int at = indexOf(row.id);
    if (at >= 0) {
        rows_[at] = row;
        emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
        return;
    }
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
}

void QueueModel::removeId(qint64 id) {
    const int at = indexOf(id);
    if (at < 0)
        return;
    beginRemoveRows({}, at, at);
    rows_.removeAt(at);
    endRemoveRows();
}

int QueueModel::indexOf(qint64 id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).id == id)
            return i;
    return -1;
}

int QueueModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueueModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QueueRow &r = rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Title:
            return r.title;
        case Format:
            return r.format;
        case State:
            return r.state;
        case Progress:
            return r.percent >= 0 ? tr("%1 %").arg(r.percent) : QString();
        case Cause:
            return r.cause;
        default:
            return {};
        }
    }
    // A long cause or title is cut in its column; the whole text on hover.
    if (role == Qt::ToolTipRole) {
        if (index.column() == Cause && !r.cause.isEmpty())
            return r.cause;
        if (index.column() == Title)
            return r.path.isEmpty() ? r.title : r.path;
    }
    return {};
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Title:
        return tr("Title");
    case Format:
        return tr("Format");
    case State:
        return tr("State");
    case Progress:
        return tr("Progress");
    case Cause:
        return tr("Cause");
    default:
        return {};
    }
}
