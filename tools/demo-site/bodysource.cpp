/*
 * Supplies response bodies piece by piece: a read returns at most `max` bytes and advances the
 * offset, and a seek outside the body is refused, though its very end is allowed.
 */
#include "bodysource.h"

QByteArray MemoryBody::read(qint64 max) {
    const qint64 n = qMin(max, bytes_.size() - offset_);
    QByteArray chunk = bytes_.mid(offset_, n);
    offset_ += n;
    return chunk;
}

bool MemoryBody::seek(qint64 offset) {
    if (offset < 0 || offset > bytes_.size())
        return false;
    offset_ = offset;
    return true;
}

FileBody::FileBody(const QString &path) : file_(path) {
    if (file_.open(QIODevice::ReadOnly))
        size_ = file_.size();
}

QByteArray PatternBody::read(qint64 max) {
    const qint64 n = qMin(max, size_ - offset_);
    QByteArray chunk(n, Qt::Uninitialized);
    char *out = chunk.data();
    // byteAt, stepped: the generator feeds the download benchmark, byte by byte.
    int phase = int((offset_ + version_) % 251);
    for (qint64 i = 0; i < n; ++i) {
        out[i] = char(phase);
        if (++phase == 251)
            phase = 0;
    }
    offset_ += n;
    return chunk;
}

bool PatternBody::seek(qint64 offset) {
    if (offset < 0 || offset > size_)
        return false;
    offset_ = offset;
    return true;
}
