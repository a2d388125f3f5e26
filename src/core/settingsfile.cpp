/*
 * Reads settings files up to a size limit, parses and edits their lines, and replaces them whole.
 * ReadSettingsFile does the reading for both ReadKeyValueFile and WriteSettingsFile, which test
 * its problem field before they use the bytes. MergeSettingLines works on text alone and leaves it
 * to nameOf to say which setting a line sets; KeyValueName answers that for name=value lines.
 */
#include "core/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kExcerptLength = 40;

// Call this straight after the call that failed, as a later one may change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SettingsFile ReadSettingsFile(const QString &path, qint64 maxBytes) {
    SettingsFile file;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as missing. Another failure, such as EACCES, is a problem with a file
        // that exists, so WriteSettingsFile refuses to replace it.
        file.exists = errno != ENOENT;
        if (file.exists)
            file.problem = systemError();
        return file;
    }
    file.exists = true;
    struct stat info {};
    // Asking the open descriptor, not the path, ties the type and size to the very file that is
    // read, even if the path is renamed meanwhile.
    if (::fstat(fd, &info) != 0) {
        file.problem = systemError();
    } else if (!S_ISREG(info.st_mode)) {
        file.problem = QStringLiteral("not a regular file");
    } else {
        file.cut = info.st_size > maxBytes;
        file.bytes.resize(qsizetype(qMin<qint64>(maxBytes, info.st_size)));
        qsizetype got = 0;
        // read() may return less than asked, so it is repeated until the buffer is full. A result
        // of 0 means the file shrank after fstat(); the truncate() below then drops the unfilled
        // tail.
        while (got < file.bytes.size()) {
            const ssize_t n = ::read(fd, file.bytes.data() + got, size_t(file.bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.problem = systemError();
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        file.bytes.truncate(got);
    }
    ::close(fd);
    // A read that fails halfway must not hand its first part to a caller.
    if (!file.problem.isEmpty())
        file.bytes.clear();
    return file;
}

QString SettingsExcerpt(const QByteArray &line) {
    const QString text = QString::fromUtf8(line);
    QString excerpt;
    for (const QChar c : text.left(kExcerptLength))
        excerpt += c.isPrint() ? c : QLatin1Char('?');
    if (text.size() > kExcerptLength)
        excerpt += QStringLiteral("...");
    return excerpt;
}

void ReadKeyValueFile(const QString &path, const TakeSetting &take, const QString &expected,
                      QString *warning) {
    QString unused;
    if (!warning)
        warning = &unused; // a caller that has said the warnings already
    const SettingsFile file = ReadSettingsFile(path);
    if (!file.problem.isEmpty()) {
        *warning = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.problem;
        return;
    }
    for (const QByteArray &raw : file.bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray name = KeyValueName(line);
        // The value starts after the first '=', so "a=b=c" gives name "a" and value "b=c". A line
        // without a name never reaches take.
        if (!name.isEmpty() && take(name, line.mid(line.indexOf('=') + 1).trimmed()))
            continue;
        *warning = path + QStringLiteral(": ignored \"") + SettingsExcerpt(line) +
                   QStringLiteral("\" (expected ") + expected + QLatin1Char(')');
    }
}

QByteArray KeyValueName(const QByteArray &line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('#'))
        return {};
    const qsizetype equals = trimmed.indexOf('=');
    // Both "abc" and "=x" give an empty name, as there is no '=' or nothing before it.
    return equals > 0 ? trimmed.left(equals).trimmed() : QByteArray();
}

QByteArray MergeSettingLines(const QByteArray &old, const SettingLines &lines,
                             const SettingNameOf &nameOf) {
    // Names whose new line is already in text; the first loop uses it to drop duplicates, the
    // second to find what is still to be added.
    QList<QByteArray> done;
    QByteArray text;
    // split() returns at least one piece even for empty text, so pieces.first() below is valid.
    const QList<QByteArray> pieces = old.split('\n');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray &piece = pieces.at(i);
        // The last piece is a line only when something follows the last newline.
        const bool last = i + 1 == pieces.size();
        if (last && piece.isEmpty())
            break;
        const QByteArray name = nameOf(piece);
        // With a new line "a=9" for "a", the text "a=1\na=2\nb=3" becomes "a=9\nb=3".
        const auto setting = std::find_if(lines.begin(), lines.end(),
                                          [&](const auto &line) { return line.first == name; });
        if (name.isEmpty() || setting == lines.end()) {
            text += piece;
        } else if (done.contains(name) || setting->second.isEmpty()) {
            continue; // the name's one line is already written, or it goes
        } else {
            done.append(name);
            text += setting->second;
            if (piece.endsWith('\r'))
                text += '\r';
        }
        if (!last)
            text += '\n';
    }
    // Added lines end as the file's first line does.
    const QByteArray end = pieces.first().endsWith('\r') ? "\r\n" : "\n";
    for (const auto &[name, line] : lines) {
        if (done.contains(name) || line.isEmpty())
            continue;
        // Old text may end without a newline; without this, a line added after "x=1" would join
        // it.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += end;
        text += line + end;
    }
    return text;
}

bool WriteSettingsFile(
    const QString &path,
    const std::function<std::optional<QByteArray>(const QByteArray &old)> &compose) {
    const SettingsFile file = ReadSettingsFile(path);
    // Composing from a cut file would lose everything past the limit, so a cut file is refused
    // like an unreadable one.
    if (!file.problem.isEmpty() || file.cut)
        return false;
    // A rename needs write access to the folder, not to the file, so a read-only file is turned
    // away here, before compose runs.
    if (file.exists && !QFileInfo(path).isWritable())
        return false;
    const std::optional<QByteArray> text = compose(file.bytes);
    QSaveFile save(path);
    if (!text || !save.open(QIODevice::WriteOnly))
        return false;
    save.write(*text);
    // commit() also fails when the write before it failed, and the old file then stays in place.
    return save.commit();
}
