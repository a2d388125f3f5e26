#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What a kept part file holds, written beside it (target + ".record") so that
// a later attempt, even of another process, continues it instead of starting
// again. The validator and the length decide whether the bytes still belong
// to the resource; the address is kept for the log only, since stream
// addresses expire between attempts.
struct PartRecord {
    using Range = QPair<qint64, qint64>; // [first, end)

    QString url;
    qint64 length = -1;    // the body's length; -1 while unknown
    bool declared = false; // the server declared that length (else the body's end showed it)
    QByteArray validator;  // for If-Range: a strong ETag or Last-Modified; may be empty
    QByteArray etag;       // weak or strong: what tells two versions apart
    QByteArray lastModified;
    QList<Range> filled;   // sorted, disjoint: bytes on disk in the part file
    bool complete = false; // every byte is there and the part has its final name

    // What a kept HLS download adds (HlsRecord): its pieces, not a body's
    // bytes, say where it is; written under "hls" and read back as it is.
    struct Pieces {
        QByteArray fingerprint; // of the playlist
        int pieces = -1;        // -1: not given
        bool complete = false;  // every piece is there: only the remux is left
    };
    std::optional<Pieces> hls;

    qint64 filledBytes() const;
    // Whether the record can describe a file of fileSize bytes: ranges in
    // order, within the length, and the file as long as they need.
    bool fits(qint64 fileSize) const;
};

QString RecordPath(const QString &target);

// Writes the record atomically: a temporary file beside it, fsync, rename,
// and the folder synced. The caller has synced the bytes the record lists.
bool SavePartRecord(const QString &path, const PartRecord &record, QString *error);

// The record at path; nothing when there is none (*problem empty) or when
// it cannot be read or is damaged (*problem names why). Never follows a
// link, never waits on a FIFO, reads nothing larger than a record can be.
std::optional<PartRecord> LoadPartRecord(const QString &path, QString *problem);

// Records path, a finished file made by some other step (a merge, yt-dlp),
// as complete: its bytes synced first. False with *error when that fails.
bool RecordComplete(const QString &path, QString *error);

// Whether path is a regular file whose record says complete and whose size
// is the recorded length: a download an earlier attempt finished.
bool CompleteOnDisk(const QString &path);

// The bytes item id's earlier attempts left in its partial folder to
// continue from: what the records there list as filled (a part file is as
// long as its body from the start, so its size says nothing), a complete
// download whole. Nothing is read through a link.
qint64 PartialBytes(qint64 id);
