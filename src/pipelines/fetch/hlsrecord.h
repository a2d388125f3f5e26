#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a kept HLS download holds: the first `pieces` pieces (the init
// section, then the segments) written in order, `bytes` long, of the
// playlist that `fingerprint` names. Written beside the part file
// (RecordPath) by the part record's own writer and read by its reader, so
// that the bytes a queued item keeps count like any other; the HLS fields
// ride along (PartRecord::hls).
struct HlsRecord {
    QString url; // the playlist's, without credentials: for the log only
    QByteArray fingerprint;
    int pieces = 0;
    qint64 bytes = 0;
    bool complete = false; // every piece is there: only the remux is left
};

// Atomically, after the caller has synced the bytes it lists.
bool SaveHlsRecord(const QString &path, const HlsRecord &record, QString *error);
// Nothing when there is none (*problem empty) or it is damaged or not ours (*problem says why).
std::optional<HlsRecord> LoadHlsRecord(const QString &path, QString *problem);
