#include "pipelines/fetch/hlsrecord.h"

#include "core/fileutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>

namespace {
constexpr int kFormat = 1; // the part record's
constexpr qint64 kLargestRecord = 64 * 1024;
} // namespace

bool SaveHlsRecord(const QString &path, const HlsRecord &record, QString *error) {
    QJsonArray filled;
    if (record.bytes > 0)
        filled.append(QJsonArray{0.0, double(record.bytes)});
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("url"), record.url},
        {QStringLiteral("length"), -1},
        {QStringLiteral("declared"), false},
        {QStringLiteral("filled"), filled},
        {QStringLiteral("complete"), false},
        {QStringLiteral("hls"),
         QJsonObject{{QStringLiteral("fingerprint"), QString::fromLatin1(record.fingerprint)},
                     {QStringLiteral("pieces"), record.pieces},
                     {QStringLiteral("complete"), record.complete}}},
    };
    QString cause;
    if (WriteFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n',
                            &cause))
        return true;
    *error = QStringLiteral("cannot save ") + path + QStringLiteral(": ") + cause;
    return false;
}

std::optional<HlsRecord> LoadHlsRecord(const QString &path, QString *problem) {
    problem->clear();
    const SavedFile file = ReadSavedFile(AT_FDCWD, path, kLargestRecord);
    switch (file.outcome) {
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
    const QJsonObject object = QJsonDocument::fromJson(file.bytes).object();
    const QJsonObject hls = object.value(QStringLiteral("hls")).toObject();
    const QJsonArray filled = object.value(QStringLiteral("filled")).toArray();
    HlsRecord record;
    record.url = object.value(QStringLiteral("url")).toString();
    record.fingerprint = hls.value(QStringLiteral("fingerprint")).toString().toLatin1();
    record.pieces = hls.value(QStringLiteral("pieces")).toInt(-1);
    record.complete = hls.value(QStringLiteral("complete")).toBool();
    const double bytes = filled.isEmpty() ? 0 : filled.at(0).toArray().at(1).toDouble(-1);
    record.bytes = qint64(bytes);
    if (object.value(QStringLiteral("format")).toInt() != kFormat || record.fingerprint.isEmpty() ||
        record.pieces < 0 || bytes < 0 || bytes > 9e15 || bytes != double(record.bytes) ||
        (record.pieces == 0) != (record.bytes == 0)) {
        *problem = path + QStringLiteral(" is damaged");
        return std::nullopt;
    }
    return record;
}
