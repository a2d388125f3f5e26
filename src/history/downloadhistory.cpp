#include "history/downloadhistory.h"

#include "core/fileutil.h"
#include "core/statefolder.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSchemaVersion = 1;

QString NewConnectionName() {
    static QAtomicInteger<quint64> next;
    return QStringLiteral("tavrix-history-%1").arg(next.fetchAndAddRelaxed(1));
}

HistoryEntry EntryOf(const QSqlQuery &q) {
    HistoryEntry e;
    e.id = q.value(0).toLongLong();
    e.page = q.value(1).toString();
    e.videoId = q.value(2).toString();
    e.extractor = q.value(3).toString();
    e.title = q.value(4).toString();
    e.format = q.value(5).toString();
    e.path = q.value(6).toString();
    e.size = q.value(7).toLongLong();
    e.when = QDateTime::fromSecsSinceEpoch(q.value(8).toLongLong(), QTimeZone::utc());
    return e;
}

const char *const kColumns = "id, page, video_id, extractor, title, format, path, size, time";

} // namespace

QString DownloadHistory::defaultPath() {
    return StateFolder() + QStringLiteral("history.sqlite");
}

std::unique_ptr<DownloadHistory> DownloadHistory::open(const QString &path, QString *cause) {
    std::unique_ptr<DownloadHistory> history(new DownloadHistory(NewConnectionName()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), history->connection_);
            db.setDatabaseName(path);
            // A busy database (another process writing) is waited for a while.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            QString why;
            if (db.open() && history->prepareSchema(&why))
                return history;
            if (why.isEmpty())
                why = db.lastError().text();
            db.close();
            if (attempt == 1 || !QFileInfo::exists(path)) {
                if (cause)
                    *cause = QStringLiteral("cannot open the history %1: %2").arg(path, why);
                QSqlDatabase::removeDatabase(history->connection_);
                return nullptr;
            }
        }
        QSqlDatabase::removeDatabase(history->connection_);
        // Damaged: kept for the user under another name, a new one made.
        const QFileInfo file(path);
        const int folder = ::open(QFile::encodeName(file.absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QString aside =
            folder >= 0 ? SetAside(folder, file.fileName(), QStringLiteral("damaged")) : QString();
        if (folder >= 0) {
            for (const char *suffix : {"-wal", "-shm"})
                ::unlinkat(folder, QFile::encodeName(file.fileName() + suffix).constData(), 0);
            ::close(folder);
        }
        if (aside.isEmpty()) {
            if (cause)
                *cause = QStringLiteral("the history %1 is damaged and cannot be set aside: %2")
                             .arg(path, ErrnoText(errno));
            return nullptr;
        }
        history->notice_ = QStringLiteral("The history %1 was damaged: it was set aside as %2 and "
                                          "a new one begun")
                               .arg(path, aside);
    }
    return nullptr;
}

DownloadHistory::~DownloadHistory() {
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase DownloadHistory::db() const {
    return QSqlDatabase::database(connection_, false);
}

bool DownloadHistory::prepareSchema(QString *cause) {
    QSqlQuery q(db());
    // Reading the schema proves the file is a database at all.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok")) {
        *cause = q.lastError().text().isEmpty() ? QStringLiteral("the database is damaged")
                                                : q.lastError().text();
        return false;
    }
    for (const char *statement :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
          "CREATE TABLE IF NOT EXISTS downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, page TEXT "
          "NOT NULL, video_id TEXT NOT NULL DEFAULT '', extractor TEXT NOT NULL DEFAULT '', title "
          "TEXT NOT NULL DEFAULT '', format TEXT NOT NULL DEFAULT '', path TEXT NOT NULL DEFAULT "
          "'', size INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL)",
          // By id alone: extractors are compared without case, which no index serves.
          "CREATE INDEX IF NOT EXISTS by_video_id ON downloads (video_id)",
          "CREATE INDEX IF NOT EXISTS by_page ON downloads (page)"}) {
        if (!q.exec(QString::fromLatin1(statement))) {
            *cause = q.lastError().text();
            return false;
        }
    }
    q.exec(QStringLiteral("PRAGMA user_version"));
    if (q.next() && q.value(0).toInt() == 0)
        q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    return true;
}

bool DownloadHistory::record(HistoryEntry entry) {
    QSqlDatabase d = db();
    if (!d.transaction())
        return false;
    QSqlQuery q(d);
    q.prepare(QStringLiteral("INSERT INTO downloads (page, video_id, extractor, title, format, "
                             "path, size, time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!entry.when.isValid())
        entry.when = QDateTime::currentDateTimeUtc();
    // A null text would be SQL's NULL: the columns hold empty ones.
    const auto text = [](const QString &s) { return QVariant(s.isNull() ? QString(u""_s) : s); };
    for (const QVariant &v : {text(entry.page), text(entry.videoId), text(entry.extractor),
                              text(entry.title), text(entry.format), text(entry.path),
                              QVariant(entry.size), QVariant(entry.when.toSecsSinceEpoch())})
        q.addBindValue(v);
    if (!q.exec() || !d.commit()) {
        d.rollback();
        return false;
    }
    return true;
}

std::optional<HistoryEntry> DownloadHistory::downloaded(const QString &extractor,
                                                        const QString &videoId, const QString &page,
                                                        const QString &format) const {
    QSqlQuery q(db());
    if (!videoId.isEmpty()) {
        q.prepare(
            QStringLiteral("SELECT %1 FROM downloads WHERE video_id = ? AND lower(extractor) = "
                           "lower(?) ORDER BY id DESC")
                .arg(QLatin1String(kColumns)));
        q.addBindValue(videoId);
        q.addBindValue(extractor);
    } else {
        q.prepare(QStringLiteral("SELECT %1 FROM downloads WHERE page = ? AND video_id = '' "
                                 "ORDER BY id DESC")
                      .arg(QLatin1String(kColumns)));
        q.addBindValue(page);
    }
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        HistoryEntry e = EntryOf(q);
        if (e.path.isEmpty() || (e.format == format && QFileInfo(e.path).isFile()))
            return e;
    }
    return std::nullopt;
}

QList<HistoryEntry> DownloadHistory::search(const QString &text) const {
    return searchPage(text, 0, -1);
}

QList<HistoryEntry> DownloadHistory::searchPage(const QString &text, qint64 beforeId,
                                                int count) const {
    // SQLite's lower() folds only ASCII letters: a text with others ("ÄRGER")
    // is compared here, row by row, as Qt folds case.
    const bool folded =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7f; });
    QSqlQuery q(db());
    QStringList where;
    if (!text.isEmpty() && !folded)
        where << QStringLiteral("(instr(lower(title), lower(:t)) OR instr(lower(page), lower(:t)) "
                                "OR instr(lower(path), lower(:t)) OR video_id = :t)");
    if (beforeId > 0)
        where << QStringLiteral("id < :before");
    QString sql = QStringLiteral("SELECT %1 FROM downloads").arg(QLatin1String(kColumns));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // By the key, newest first: a page goes on from the last one's id
    // without counting the rows before it.
    q.prepare(sql + QStringLiteral(" ORDER BY id DESC LIMIT :count"));
    if (!text.isEmpty() && !folded)
        q.bindValue(QStringLiteral(":t"), text);
    if (beforeId > 0)
        q.bindValue(QStringLiteral(":before"), beforeId);
    q.bindValue(QStringLiteral(":count"), folded ? -1 : count);
    QList<HistoryEntry> entries;
    if (!q.exec())
        return entries;
    while ((count < 0 || entries.size() < count) && q.next()) {
        HistoryEntry e = EntryOf(q);
        if (!folded || e.title.contains(text, Qt::CaseInsensitive) ||
            e.page.contains(text, Qt::CaseInsensitive) ||
            e.path.contains(text, Qt::CaseInsensitive) || e.videoId == text)
            entries << std::move(e);
    }
    return entries;
}

bool DownloadHistory::forget(qint64 id) {
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM downloads WHERE id = ?"));
    q.addBindValue(id);
    return q.exec() && q.numRowsAffected() > 0;
}

int DownloadHistory::forgetAll() {
    QSqlQuery q(db());
    return q.exec(QStringLiteral("DELETE FROM downloads")) ? q.numRowsAffected() : -1;
}

int DownloadHistory::importArchive(const QByteArray &text) {
    QSqlDatabase d = db();
    if (!d.transaction())
        return -1;
    int added = 0;
    QSqlQuery q(d);
    q.prepare(QStringLiteral("INSERT INTO downloads (page, video_id, extractor, time) SELECT '', "
                             ":id, :extractor, :time WHERE NOT EXISTS (SELECT 1 FROM downloads "
                             "WHERE video_id = :id AND lower(extractor) = :extractor)"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QByteArray &raw : text.split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() != 2 || fields.at(0).isEmpty() || fields.at(0).startsWith('#'))
            continue;
        q.bindValue(QStringLiteral(":id"), QString::fromUtf8(fields.at(1)));
        q.bindValue(QStringLiteral(":extractor"), QString::fromUtf8(fields.at(0)).toLower());
        q.bindValue(QStringLiteral(":time"), now);
        if (!q.exec()) {
            d.rollback();
            return -1;
        }
        added += q.numRowsAffected();
    }
    return d.commit() ? added : -1;
}

QByteArray DownloadHistory::exportArchive() const {
    QSqlQuery q(db());
    QByteArray text;
    if (q.exec(QStringLiteral("SELECT DISTINCT lower(extractor), video_id FROM downloads WHERE "
                              "video_id != '' AND extractor != '' ORDER BY 1, 2")))
        while (q.next())
            text += q.value(0).toString().toUtf8() + ' ' + q.value(1).toString().toUtf8() + '\n';
    return text;
}
