/*
 * Holds the download queue's rows for a table view and turns them into cell text. setRow and
 * removeId find a row by its id through indexOf and announce the change with the signals and
 * begin/end calls a Qt model owes its views, which then ask data for the new text. CarriesText
 * stands apart from the model: it composes text from a download's choices, such as the Format
 * column appends after the format.
 */
#include "app/queuemodel.h"

#include <QCoreApplication>

void QueueModel::setRow(const QueueRow &row) {
    const int at = indexOf(row.id);
    // A known id keeps its position, so a selection on that row survives the update.
    if (at >= 0) {
        rows_[at] = row;
        emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
        return;
    }
    // First and last new row are both the old size: with 3 rows in the list, the new one is row 3.
    // rows_ has to change between begin and end, or the views' indexes go stale.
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

// Searches from the front; the position found holds only until a row before it is removed.
int QueueModel::indexOf(qint64 id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).id == id)
            return i;
    return -1;
}

int QueueModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueueModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString CarriesText(const ExtrasChoice &choice, int chapters) {
    const char *const context = "QueueModel";
    QStringList parts;
    if (choice.wantsSubtitles()) {
        const QString languages = choice.allSubtitles()
                                      ? QCoreApplication::translate(context, "all")
                                      : choice.subtitles.join(QStringLiteral(", "));
        parts << (choice.subtitlesOnly ? QCoreApplication::translate(context, "only subtitles %1")
                                       : QCoreApplication::translate(context, "subtitles %1"))
                     .arg(languages);
    }
    // For subtitles only, the chapter, section and sponsor parts are left out even when chosen.
    if (choice.subtitlesOnly)
        return parts.join(QStringLiteral(" · "));
    // Used only where chapters is above 0, so -1 never shows as a count. With 12 it reads "split
    // at 12 chapters" when splitting and "12 chapters" when keeping them; with -1, "split at its
    // chapters" or nothing.
    const QString count = chapters == 1
                              ? QCoreApplication::translate(context, "1 chapter")
                              : QCoreApplication::translate(context, "%1 chapters").arg(chapters);
    if (choice.splitChapters)
        parts << (chapters > 0 ? QCoreApplication::translate(context, "split at %1").arg(count)
                               : QCoreApplication::translate(context, "split at its chapters"));
    else if (choice.chapters && chapters > 0)
        parts << count;
    if (choice.section)
        parts
            << QCoreApplication::translate(context, "section %1").arg(SectionText(*choice.section));
    if (choice.sponsor.mode == SponsorChoice::Mode::Mark)
        parts << QCoreApplication::translate(context, "sponsor segments marked");
    else if (choice.sponsor.mode == SponsorChoice::Mode::Cut)
        parts << QCoreApplication::translate(context, "sponsor segments cut");
    return parts.join(QStringLiteral(" · "));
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
            return r.carries.isEmpty() ? r.format : r.format + QStringLiteral(" · ") + r.carries;
        case State:
            return r.state;
        case Progress:
            // 0 is a real value and shows as "0 %"; -1 leaves the cell blank.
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
