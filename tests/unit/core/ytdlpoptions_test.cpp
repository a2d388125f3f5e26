// ytdlp.cfg's own line: keep yt-dlp current.
#include "core/ytdlpoptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks that the keep-yt-dlp-current line of a config file is parsed into keepCurrent and written
// back without disturbing its neighbours. The test works on a real file in a temporary directory:
// ReadYtdlpConfig turns it into options and warnings, WriteYtdlpConfig changes it in place, and
// Read fetches the raw bytes for an exact comparison. Read gives an empty array for a file it
// can't open.
QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Off by default and when the line says no; read as written; turned on and
// off, with the user's other lines, refused ones included, kept byte for byte.
TEST(YtdlpOptions, KeepCurrentIsReadAndWrittenBesideTheOtherLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ytdlp.cfg");
    QStringList warnings;
    // Nothing has been written yet, so this is the result for a config file that doesn't exist.
    EXPECT_FALSE(ReadYtdlpConfig(path, &warnings).keepCurrent);
    const struct {
        QByteArray text;
        bool keep;
        int warnings;
    } lines[] = {
        {"keep-yt-dlp-current yes\n", true, 0},    {"keep-yt-dlp-current=yes\n", true, 0},
        {"keep-yt-dlp-current = yes\n", true, 0},  {"keep-yt-dlp-current no\n", false, 0},
        {"keep-yt-dlp-current maybe\n", false, 1},
    };
    for (const auto &l : lines) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("--exec x\n" + l.text);
        f.close();
        warnings.clear();
        EXPECT_EQ(ReadYtdlpConfig(path, &warnings).keepCurrent, l.keep) << l.text.constData();
        // The refused --exec line costs one warning in every row, so "maybe" gives 1 + 1 = 2 and
        // the well-formed lines give 1.
        EXPECT_EQ(warnings.size(), 1 + l.warnings) << l.text.constData();
    }

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("# mine\n--exec x\n--cookies-from-browser firefox\n");
    }
    YtdlpUserOptions options;
    // The same browser as in the file, so its line has to come out unchanged.
    options.browser = "firefox";
    options.keepCurrent = true;
    ASSERT_TRUE(WriteYtdlpConfig(path, options));
    EXPECT_EQ(Read(path),
              "# mine\n--exec x\n--cookies-from-browser firefox\nkeep-yt-dlp-current yes\n");
    EXPECT_TRUE(ReadYtdlpConfig(path, &warnings).keepCurrent);
    options.keepCurrent = false;
    ASSERT_TRUE(WriteYtdlpConfig(path, options));
    // Turning the option off removes its line; no "keep-yt-dlp-current no" is left behind.
    EXPECT_EQ(Read(path), "# mine\n--exec x\n--cookies-from-browser firefox\n");
}
