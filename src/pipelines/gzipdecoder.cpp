/*
 * Wraps zlib's inflate so that a gzip body can be fed in chunks of any size. The z_stream lives in
 * Stream and keeps its place between calls of feed, so the chunks must come in the order they were
 * received.
 */
#include "pipelines/gzipdecoder.h"

#include <zlib.h>

struct GzipDecoder::Stream {
    z_stream z{};
    bool ready = false;
};

GzipDecoder::GzipDecoder() : stream_(std::make_unique<Stream>()) {
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    stream_->ready = inflateInit2(&stream_->z, 16 + MAX_WBITS) == Z_OK;
}

GzipDecoder::~GzipDecoder() {
    if (stream_->ready)
        inflateEnd(&stream_->z);
}

bool GzipDecoder::feed(const char *data, qint64 size, QByteArray *out, QString *error) {
    z_stream &z = stream_->z;
    const auto damaged = [&] {
        *error = QStringLiteral("the server's gzip-coded body is damaged (") +
                 QString::fromLatin1(z.msg ? z.msg : "not gzip") + QLatin1Char(')');
        return false;
    };
    if (!stream_->ready) {
        *error = QStringLiteral("cannot decode gzip: out of memory");
        return false;
    }
    char piece[64 * 1024];
    while (size > 0 && !ended_) {
        // avail_in is only a uInt while size is 64-bit, so a large chunk goes in slices of at most
        // 1 MiB.
        const uInt in = uInt(qMin<qint64>(size, 1 << 20));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = in;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(piece);
            z.avail_out = sizeof piece;
            const int result = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is no damage: it comes when the last output exactly filled piece and the
            // next call finds neither input nor pending output.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return damaged();
            out->append(piece, qsizetype(sizeof piece - z.avail_out));
            ended_ = result == Z_STREAM_END;
            // Done with this input when all of it went in and the output had room.
            if (ended_ || result == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out > 0))
                break;
        }
        if (!ended_ && z.avail_in > 0)
            return damaged(); // inflate took nothing more
        // Moves on by what inflate took, which is less than in when the gzip end lies inside this
        // slice.
        data += in - z.avail_in;
        size -= in - z.avail_in;
    }
    return true;
}
