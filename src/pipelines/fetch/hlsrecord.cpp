#include "pipelines/fetch/hlsrecord.h"

#include "pipelines/partrecord.h"

bool SaveHlsRecord(const QString &path, const HlsRecord &record, QString *error) {
    PartRecord part;
    part.url = record.url;
    if (record.bytes > 0)
        part.filled = {{0, record.bytes}};
    part.hls = PartRecord::Pieces{record.fingerprint, record.pieces, record.complete};
    return SavePartRecord(path, part, error);
}

std::optional<HlsRecord> LoadHlsRecord(const QString &path, QString *problem) {
    const std::optional<PartRecord> part = LoadPartRecord(path, problem);
    if (!part)
        return std::nullopt;
    // The pieces lie unbroken from byte 0.
    const bool prefix =
        part->filled.isEmpty() || (part->filled.size() == 1 && part->filled.first().first == 0);
    HlsRecord record;
    record.url = part->url;
    record.bytes = part->filledBytes();
    if (part->hls) {
        record.fingerprint = part->hls->fingerprint;
        record.pieces = part->hls->pieces;
        record.complete = part->hls->complete;
    }
    if (!part->hls || record.fingerprint.isEmpty() || record.pieces < 0 || !prefix ||
        record.bytes < 0 || (record.pieces == 0) != (record.bytes == 0)) {
        *problem = path + QStringLiteral(" is damaged");
        return std::nullopt;
    }
    return record;
}
