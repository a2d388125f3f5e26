#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

// One finished download as the history keeps it.
struct HistoryEntry {
    qint64 id = 0;
    QString page;      // the page's address, never its credentials
    QString videoId;   // as yt-dlp names it; empty when yt-dlp did not read the page
    QString extractor; // yt-dlp's extractor key ("Youtube", "Generic"); empty alike
    QString title;
    QString format; // the format row, as its list shows it
    QString path;
    qint64 size = 0;
    QDateTime when; // UTC
};

// Every finished download, in an SQLite database (history.sqlite in the
// state folder): written in transactions with a write-ahead log, so that a
// kill mid-write leaves the last committed state. A database that cannot be
// read is set aside (history.sqlite.damaged-<date and time>) and a new one
// made; notice() says so. One object per thread that uses it.
class DownloadHistory {
public:
    // The database at path, made when missing; null with *cause when it can
    // be neither opened nor made.
    static std::unique_ptr<DownloadHistory> open(const QString &path, QString *cause);
    ~DownloadHistory();
    DownloadHistory(const DownloadHistory &) = delete;
    DownloadHistory &operator=(const DownloadHistory &) = delete;

    // What open() did beyond opening: a damaged database set aside. Empty else.
    QString notice() const { return notice_; }

    // Records entry (its id and, when unset, its time are given here);
    // false, the history unchanged, when it cannot be written.
    bool record(HistoryEntry entry);
    // The latest download of the video (by extractor and id, else by the
    // page's address) whose file is still where it was put, or the video's
    // line of an imported yt-dlp archive (no path: yt-dlp's own download).
    // Only a download in the same format row counts: the sound of a video
    // kept as a video is another file.
    std::optional<HistoryEntry> downloaded(const QString &extractor, const QString &videoId,
                                           const QString &page, const QString &format) const;
    // Entries whose title, page, path or id hold text (all for empty), newest first.
    QList<HistoryEntry> search(const QString &text = {}) const;
    // One page of that list: at most count entries older than beforeId (0:
    // from the newest), so a long history is read a page at a time.
    QList<HistoryEntry> searchPage(const QString &text, qint64 beforeId, int count) const;
    // Forgets one entry; false when there is none of that id.
    bool forget(qint64 id);
    int forgetAll();

    // yt-dlp's archive files (--download-archive): lines "extractor id",
    // the extractor in lower case. Importing records each video not yet
    // known, without a path; the count recorded, -1 when it cannot write.
    int importArchive(const QByteArray &text);
    // A line for every video of the history that yt-dlp named.
    QByteArray exportArchive() const;

    // history.sqlite in the state folder.
    static QString defaultPath();

private:
    explicit DownloadHistory(QString connection) : connection_(std::move(connection)) {}
    QSqlDatabase db() const;
    bool prepareSchema(QString *cause);

    QString connection_;
    QString notice_;
};
