#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Decodes a gzip-coded body as it arrives, for a server that compresses the
// file although it was asked to send it as it is. The gzip trailer (CRC-32
// and length) proves the end: ended() is true only once it matched.
class GzipDecoder {
public:
    GzipDecoder();
    ~GzipDecoder();
    GzipDecoder(const GzipDecoder &) = delete;
    GzipDecoder &operator=(const GzipDecoder &) = delete;

    // Appends what size bytes of the coded body decode to onto out; bytes
    // after the end are ignored. False with *error when they are not gzip.
    bool feed(const char *data, qint64 size, QByteArray *out, QString *error);
    bool ended() const { return ended_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool ended_ = false;
};
