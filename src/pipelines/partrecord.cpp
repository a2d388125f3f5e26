/*
 * Saves, reads and checks the JSON record that lies beside a download and tells which byte ranges
 * of it are filled. SavePartRecord writes one, and parseRecord turns a saved one back into a
 * PartRecord, both for a full path and for a name inside an item's folder. Parsing checks only the
 * form of the values; fits then decides whether the ranges agree with each other and with the size
 * of the file. RecordComplete and CompleteOnDisk are the two ends of one exchange: the first syncs
 * a finished file and records it, the second later accepts the file on the strength of that
 * record.
 */
#include "pipelines/partrecord.h"

#include "core/fileutil.h"
#include "core/statefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Written into each record and compared on loading: a record with another number, or with none, is
// reported as damaged.
constexpr int kFormat = 1;
// A record lists a few ranges per connection: anything larger is not ours.
constexpr qint64 kLargestRecord = 256 * 1024;

QString systemError(const QString &what, const QString &path) {
    return what + QLatin1Char(' ') + path + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

// Header values are bytes: Latin-1 carries each one unchanged through JSON.
QString text(const QByteArray &bytes) {
    return QString::fromLatin1(bytes);
}

// JSON numbers are doubles, which hold whole numbers exactly up to 2^53, about 9.007e15; the limit
// stays just below that. The range is tested before the conversion, since converting a double
// outside qint64 is undefined. -1 is let through because a length below zero means unknown, and
// 1.5 is refused because it does not survive the round trip.
std::optional<qint64> number(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < -1 || d > 9e15 || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}
} // namespace

// Ranges are half-open, so {0, 40} and {60, 100} make 80 bytes. The sum is right only if they do
// not overlap, which fits checks.
qint64 PartRecord::filledBytes() const {
    qint64 sum = 0;
    for (const Range &r : filled)
        sum += r.second - r.first;
    return sum;
}

// Ranges must be ascending, non-empty and without overlap, though they may touch. With length 100,
// {0, 40} and {60, 100} fit a file of 100 bytes, but not as complete, since only 80 are filled.
// With length -1, {0, 40} fits a file of 50 bytes: it may be longer than what the record lists,
// but not shorter.
bool PartRecord::fits(qint64 fileSize) const {
    qint64 at = 0;
    for (const Range &r : filled) {
        if (r.first < at || r.second <= r.first)
            return false;
        at = r.second;
    }
    if (length >= 0)
        return at <= length && fileSize == length && (!complete || filledBytes() == length);
    // Without a length the bytes run unbroken from 0.
    return filled.size() <= 1 && fileSize >= at && !complete;
}

QString RecordPath(const QString &target) {
    return target + QStringLiteral(".record");
}

bool SavePartRecord(const QString &path, const PartRecord &record, QString *error) {
    QJsonArray ranges;
    for (const PartRecord::Range &r : record.filled)
        ranges.append(QJsonArray{double(r.first), double(r.second)});
    QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("url"), record.url},
        {QStringLiteral("length"), double(record.length)},
        {QStringLiteral("declared"), record.declared},
        {QStringLiteral("validator"), text(record.validator)},
        {QStringLiteral("etag"), text(record.etag)},
        {QStringLiteral("lastModified"), text(record.lastModified)},
        {QStringLiteral("filled"), ranges},
        {QStringLiteral("complete"), record.complete},
    };
    // Left out altogether when the record has no hls part; parseRecord then leaves that member
    // unset as well.
    if (record.hls)
        object.insert(QStringLiteral("hls"),
                      QJsonObject{{QStringLiteral("fingerprint"), text(record.hls->fingerprint)},
                                  {QStringLiteral("pieces"), record.hls->pieces},
                                  {QStringLiteral("complete"), record.hls->complete}});
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';

    QString cause;
    if (WriteFileAtomically(path, data, &cause))
        return true;
    *error = QStringLiteral("cannot save ") + path + QStringLiteral(": ") + cause;
    return false;
}

namespace {

std::optional<PartRecord> parseRecord(const SavedFile &file, const QString &path,
                                      QString *problem) {
    switch (file.outcome) {
    // No record is not an error: problem is left untouched, so a caller that starts with an empty
    // text can tell this case from the ones below.
    case SavedFile::Outcome::Missing:
        return std::nullopt;
    case SavedFile::Outcome::Unreadable:
        *problem = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.problem;
        return std::nullopt;
    case SavedFile::Outcome::Refused:
        *problem =
            path + QStringLiteral(" is not a record of ours (") + file.problem + QLatin1Char(')');
        return std::nullopt;
    case SavedFile::Outcome::Read:
        break;
    }
    const QByteArray &data = file.bytes;
    const auto damaged = [&] {
        *problem = path + QStringLiteral(" is damaged");
        return std::nullopt;
    };
    QJsonParseError parseError{};
    const QJsonObject object = QJsonDocument::fromJson(data, &parseError).object();
    // A failed parse gives an empty object, and a missing format reads as 0, so both end here.
    if (parseError.error != QJsonParseError::NoError ||
        object.value(QStringLiteral("format")).toInt() != kFormat)
        return damaged();
    PartRecord record;
    record.url = object.value(QStringLiteral("url")).toString();
    const auto length = number(object.value(QStringLiteral("length")));
    if (!length)
        return damaged();
    record.length = *length;
    record.declared = object.value(QStringLiteral("declared")).toBool();
    record.validator = object.value(QStringLiteral("validator")).toString().toLatin1();
    record.etag = object.value(QStringLiteral("etag")).toString().toLatin1();
    record.lastModified = object.value(QStringLiteral("lastModified")).toString().toLatin1();
    record.complete = object.value(QStringLiteral("complete")).toBool();
    const QJsonValue ranges = object.value(QStringLiteral("filled"));
    if (!ranges.isArray())
        return damaged();
    // Only the shape is checked: two whole numbers, the first not negative. Order and overlap are
    // left to fits.
    for (const QJsonValue &range : ranges.toArray()) {
        const QJsonArray pair = range.toArray();
        if (pair.size() != 2)
            return damaged();
        const std::optional<qint64> first = number(pair.at(0));
        const std::optional<qint64> end = number(pair.at(1));
        if (!first || !end || *first < 0)
            return damaged();
        record.filled.append({*first, *end});
    }
    // Optional: a record without it is still valid. A piece count that is missing or not a whole
    // number becomes -1, not 0.
    if (const QJsonValue hls = object.value(QStringLiteral("hls")); hls.isObject()) {
        const QJsonObject pieces = hls.toObject();
        record.hls =
            PartRecord::Pieces{pieces.value(QStringLiteral("fingerprint")).toString().toLatin1(),
                               pieces.value(QStringLiteral("pieces")).toInt(-1),
                               pieces.value(QStringLiteral("complete")).toBool()};
    }
    return record;
}

} // namespace

std::optional<PartRecord> LoadPartRecord(const QString &path, QString *problem) {
    problem->clear();
    return parseRecord(ReadSavedFile(AT_FDCWD, path, kLargestRecord), path, problem);
}

bool RecordComplete(const QString &path, QString *error) {
    // O_NONBLOCK keeps the open from waiting for a writer if a named pipe stands at path; the
    // S_ISREG test below then turns it away.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(QStringLiteral("cannot read"), path);
        return false;
    }
    struct stat info {};
    // The data is synced before the record is written, so a record that says complete does not
    // reach the disk ahead of the bytes it vouches for.
    const bool synced = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd) == 0;
    if (!synced)
        *error = systemError(QStringLiteral("cannot sync"), path);
    ::close(fd);
    if (!synced)
        return false;
    PartRecord record;
    record.length = info.st_size;
    record.declared = true;
    // An empty file gets no range, because fits refuses {0, 0}; length 0 with nothing filled still
    // counts as complete.
    if (info.st_size > 0)
        record.filled = {{0, info.st_size}};
    record.complete = true;
    return SavePartRecord(RecordPath(path), record, error);
}

// Needs a readable record marked complete and a file that still agrees with it: if the record says
// 500 bytes and the file has 499, the answer is false. Any problem with the record is dropped and
// also gives false.
bool CompleteOnDisk(const QString &path) {
    QString problem;
    const auto record = LoadPartRecord(RecordPath(path), &problem);
    if (!record || !record->complete)
        return false;
    const QFileInfo file(path);
    // isFile() follows links, so a link to a regular file has to be excluded separately.
    return file.isFile() && !file.isSymLink() && record->fits(file.size());
}

// Adds up what the records in the item's folder claim, without looking at the files themselves: a
// complete record of 500 bytes and a partial one with {0, 40} give 540. A folder that cannot be
// opened or listed counts as 0, and a record that cannot be read is passed over.
qint64 PartialBytes(qint64 id) {
    const Descriptor folder = OpenPartialFolder(id);
    std::vector<std::string> names;
    if (!folder.valid() || !FolderNames(folder.get(), names))
        return 0;
    qint64 bytes = 0;
    for (const std::string &name : names) {
        if (!QByteArray::fromStdString(name).endsWith(".record"))
            continue;
        QString problem;
        const QString shown = QString::fromStdString(name);
        if (const std::optional<PartRecord> record =
                parseRecord(ReadSavedFile(folder.get(), shown, kLargestRecord), shown, &problem))
            bytes += record->complete ? record->length : record->filledBytes();
    }
    return bytes;
}
