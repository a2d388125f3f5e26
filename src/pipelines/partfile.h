#pragma once

#include <QString>

#include <memory>

// The file a transfer writes into: created afresh and exclusively, never
// through a link, written at positions, and removed unless it was moved to
// its final name or kept for a later attempt.
class PartFile {
public:
    // Removes whatever stands at path first (a stale file, a planted link),
    // then creates it with O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600. Null with
    // *error set when that fails.
    static std::unique_ptr<PartFile> create(const QString &path, QString *error);
    // The part file an earlier attempt kept: a regular file of ours, opened
    // without following a link. Null with *error set otherwise.
    static std::unique_ptr<PartFile> open(const QString &path, QString *error);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &path() const { return path_; }

    // Reserves length bytes, so a full disk shows before the transfer and
    // positioned writes never leave holes the size does not cover.
    bool reserve(qint64 length, QString *error);
    bool writeAt(const char *data, qint64 size, qint64 offset, QString *error);
    // Whether the size bytes at offset are data: how an answer that repeats
    // bytes already written shows it is the same version.
    bool matches(const char *data, qint64 size, qint64 offset, QString *error) const;
    // Back to zero bytes, for a body that starts again.
    bool clear(QString *error);
    // Cut to length bytes: what a record lists, without what came after it.
    bool truncate(qint64 length, QString *error);
    qint64 size() const;

    // Closes the file and renames it to target (replacing a file there).
    bool commit(const QString &target, QString *error);
    // Its bytes on disk (fdatasync): a record may now list them.
    bool sync(QString *error);
    // A second descriptor of the file, for a sync on another thread; -1
    // with errno set when there is none.
    int duplicate() const;
    // Left where it is when this object goes, for a later attempt.
    void keep() { committed_ = true; }

private:
    PartFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    QString failure(const char *what) const;

    int fd_;
    QString path_;
    bool committed_ = false;
};
