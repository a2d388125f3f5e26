/*
 * Packs generated bytes with the system's gzip program, then feeds the stream, cut, extended or
 * damaged, to a fresh GzipDecoder per case, gathering the output of successive feeds in one array.
 */
#include "pipelines/gzipdecoder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
QByteArray gzip(const QByteArray &data) {
    QProcess p;
    p.start("gzip", {"-c"});
    p.write(data);
    // Gives gzip its end of input; without it gzip keeps waiting for more and waitForFinished()
    // runs into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}
} // namespace

// Whatever the pieces the body arrives in, the decoded bytes are the file's,
// and only a stream with its trailer counts as ended.
TEST(GzipDecoder, DecodesInAnyPiecesAndKnowsItsEnd) {
    QByteArray file(300000, Qt::Uninitialized);
    // The product needs 64 bits: the last one, 299999 * 7919 = 2375692081, is past a 32-bit int.
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((qint64(i) * 7919) >> 5);
    const QByteArray coded = gzip(file);
    // Also stops here if gzip gave nothing, since the cuts below need a header and trailer to cut
    // at.
    ASSERT_GT(coded.size(), 20);
    const struct {
        const char *name;
        QByteArray data;
        int piece;
        bool ended;
        qsizetype decodedAtLeast;
    } cases[] = {
        {"whole", coded, int(coded.size()), true, file.size()},
        {"a byte at a time", coded, 1, true, file.size()},
        {"bytes after the end", coded + "trailing", 4096, true, file.size()},
        {"cut short", coded.left(coded.size() / 2), 4096, false, 1},
        {"without its trailer", coded.left(coded.size() - 8), 4096, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GzipDecoder decoder;
        QByteArray out;
        QString error;
        for (qsizetype at = 0; at < c.data.size(); at += c.piece)
            ASSERT_TRUE(decoder.feed(c.data.constData() + at,
                                     qMin<qsizetype>(c.piece, c.data.size() - at), &out, &error))
                << error.toStdString();
        EXPECT_EQ(decoder.ended(), c.ended);
        EXPECT_GE(out.size(), c.decodedAtLeast);
        // With the size check above, a prefix as long as the file is the whole file.
        EXPECT_TRUE(file.startsWith(out));
    }
    // The second keeps the ten-byte header; then 'g' (0x67) has low bits 111, a deflate block of
    // the reserved type 3.
    for (const QByteArray &bad : {QByteArray("not gzip at all"), coded.left(10) + "garbage!"}) {
        GzipDecoder decoder;
        QByteArray out;
        QString error;
        EXPECT_FALSE(decoder.feed(bad.constData(), bad.size(), &out, &error));
        EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    }
}
