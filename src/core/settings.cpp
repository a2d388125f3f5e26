/*
 * Turns the five-line window file into a WindowSettings value and back. Reading pads or cuts the
 * text to exactly five lines, and writing gives WriteSettingsFile a function that builds the new
 * text from the bytes it has just read. Fields are known by line position alone, so reader and
 * writer must keep the same order.
 */
#include "core/settings.h"

#include "core/settingsfile.h"

#include <QByteArrayList>

namespace {

constexpr int kLineCount = 5;

// A row from its line: a non-negative decimal of at most nine digits, else -1.
int rowOf(const QByteArray &line) {
    // Nine digits stay below the limit of int, so toInt() cannot overflow: "0012" gives 12, while
    // "-1", "+3" and " 3" give -1.
    if (line.isEmpty() || line.size() > 9)
        return -1;
    for (const char c : line)
        if (c < '0' || c > '9')
            return -1;
    return line.toInt();
}

} // namespace

WindowSettings ReadWindowSettings(const QString &path, QString *warning) {
    WindowSettings settings;
    const SettingsFile file = ReadSettingsFile(path);
    if (warning)
        *warning = file.problem.isEmpty() ? QString()
                                          : QStringLiteral("cannot read the settings file ") +
                                                path + QStringLiteral(": ") + file.problem;
    if (!file.problem.isEmpty() || !file.exists)
        return settings;
    QByteArrayList lines;
    // Lines hold the texts' bytes as they are (UTF-8 on this system).
    for (QByteArray line : file.bytes.split('\n')) {
        if (lines.size() == kLineCount)
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    // Makes lines[0] to lines[4] valid for short files; an empty file ends with rows of -1 and
    // normalize unset.
    while (lines.size() < kLineCount)
        lines << QByteArray();
    settings.folder = QString::fromUtf8(lines[0]);
    settings.kindIndex = rowOf(lines[1]);
    settings.videoIndex = rowOf(lines[2]);
    settings.audioIndex = rowOf(lines[3]);
    if (!lines[4].isEmpty())
        settings.normalize = lines[4] == "1";
    return settings;
}

WindowSettings DefaultWindowSettings(const QString &downloadFolder) {
    return {downloadFolder, 0, 0, 0, true};
}

bool WriteWindowSettings(const QString &path, const WindowSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        // What follows the fifth line is kept byte for byte.
        qsizetype rest = 0;
        // Leaves rest just past the fifth newline, or at -1 when there are fewer: "a\nb" gives 2,
        // then -1, and nothing of the old text is kept.
        for (int line = 0; line < kLineCount && rest >= 0; ++line) {
            rest = old.indexOf('\n', rest);
            if (rest >= 0)
                ++rest;
        }
        QByteArray text;
        for (const QByteArray &line :
             {settings.folder.toUtf8(), QByteArray::number(settings.kindIndex),
              QByteArray::number(settings.videoIndex), QByteArray::number(settings.audioIndex),
              settings.normalize ? QByteArray(*settings.normalize ? "1" : "0") : QByteArray()})
            text += line + "\r\n";
        return rest > 0 ? text + old.mid(rest) : text;
    });
}
