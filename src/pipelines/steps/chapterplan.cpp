/*
 * Turns ffmpeg's ffmetadata text into a chapter list in seconds and back, and tells which
 * containers can carry chapters. Parsing works in passes: continued lines are joined, sections are
 * gathered in raw timebase units, then valid ones are converted. Writer and parser share the
 * escaping rules through escaped() and unescaped().
 */
#include "pipelines/steps/chapterplan.h"

#include <QList>

#include <cmath>

namespace {

QString unescaped(const QByteArray &value) {
    QByteArray out;
    // Bytes are gathered first and decoded as a whole, so UTF-8 sequences stay intact. "A\=B"
    // gives "A=B"; a lone backslash at the very end is kept.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return QString::fromUtf8(out);
}

QByteArray escaped(const QString &value) {
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

ChapterList ParseFfmetadataChapters(const QByteArray &text) {
    struct Raw {
        double num = 1, den = 1000;
        // -1 means the key was not seen; such a chapter is dropped below.
        qint64 start = -1, end = -1;
        QString title;
    };
    QList<Raw> raws;
    bool inChapter = false;
    // A value may go on over lines ended by a backslash.
    QByteArrayList lines;
    for (const QByteArray &line : text.split('\n')) {
        if (!lines.isEmpty() && lines.last().endsWith('\\') && !lines.last().endsWith("\\\\"))
            lines.last() = lines.last().chopped(1) + '\n' + line;
        else
            lines << line;
    }
    for (const QByteArray &raw : std::as_const(lines)) {
        const QByteArray line = raw.trimmed();
        // Another section, such as [STREAM], ends the chapter, so its own title does not overwrite
        // the chapter's.
        if (line.startsWith('[')) {
            inChapter = line == "[CHAPTER]";
            if (inChapter)
                raws.append(Raw{});
            continue;
        }
        // inChapter also guarantees that raws is not empty for raws.last() below.
        if (!inChapter || line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).toUpper();
        const QByteArray value = line.mid(eq + 1);
        Raw &chapter = raws.last();
        if (key == "TIMEBASE") {
            const QByteArrayList parts = value.split('/');
            // Both parts must be above zero, as they are divided later; otherwise 1/1000 stays.
            if (parts.size() == 2 && parts[0].toDouble() > 0 && parts[1].toDouble() > 0) {
                chapter.num = parts[0].toDouble();
                chapter.den = parts[1].toDouble();
            }
        } else if (key == "START")
            chapter.start = value.toLongLong();
        else if (key == "END")
            chapter.end = value.toLongLong();
        else if (key == "TITLE")
            chapter.title = unescaped(value);
    }
    ChapterList chapters;
    for (const Raw &raw : std::as_const(raws)) {
        // With 1/1000, START=1500 and END=4000 become 1.5 and 4 seconds.
        const double unit = raw.num / raw.den;
        if (raw.start >= 0 && raw.end > raw.start)
            chapters.append({raw.start * unit, raw.end * unit, raw.title});
    }
    return chapters;
}

QByteArray FfmetadataText(const ChapterList &chapters) {
    QByteArray text = ";FFMETADATA1\n";
    // Rounded to the nearest millisecond: 12.3456 s is written as 12346.
    for (const Chapter &chapter : chapters)
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" +
                QByteArray::number(std::llround(chapter.start * 1000)) +
                "\nEND=" + QByteArray::number(std::llround(chapter.end * 1000)) +
                "\ntitle=" + escaped(chapter.title) + '\n';
    return text;
}

bool ContainerHoldsChapters(const QString &extension) {
    return !ChapterMuxer(extension).isEmpty();
}

QString ChapterMuxer(const QString &extension) {
    // Case does not matter, but the leading dot does: ".MKV" gives matroska, "mkv" gives nothing.
    const QString ext = extension.toLower();
    if (ext == QLatin1String(".mp4") || ext == QLatin1String(".m4a") ||
        ext == QLatin1String(".m4v") || ext == QLatin1String(".mov"))
        return QStringLiteral("mp4");
    if (ext == QLatin1String(".mkv") || ext == QLatin1String(".mka"))
        return QStringLiteral("matroska");
    if (ext == QLatin1String(".webm"))
        return QStringLiteral("webm");
    return {};
}
