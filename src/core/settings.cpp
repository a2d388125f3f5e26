#include "core/settings.h"

#include "core/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr int kLineCount = 5;
}

QStringList ReadSettingsLines(const QString &path, QString *warning) {
    QStringList lines;
    const SettingsFile file = ReadSettingsFile(path, 64 * 1024);
    const QString problem = file.problem;
    // Lines hold the texts' bytes as they are (UTF-8 on this system).
    for (QByteArray line : file.bytes.split('\n')) {
        if (lines.size() == kLineCount || !file.exists)
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    if (!problem.isEmpty())
        lines.clear();
    if (warning)
        *warning = problem.isEmpty() ? QString()
                                     : QStringLiteral("cannot read the settings file ") + path +
                                           QStringLiteral(": ") + problem;
    while (lines.size() < kLineCount)
        lines << QString();
    return lines;
}

QStringList DefaultSettingsLines(const QString &downloadFolder) {
    return {downloadFolder, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("1")};
}

bool WriteSettingsLines(const QString &path, const QStringList &lines) {
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n");
    }
    return file.commit();
}

int SettingsIndex(const QString &line, int count, int fallback) {
    if (line.isEmpty() || line.size() > 9)
        return fallback;
    for (const QChar c : line)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fallback;
    const int value = line.toInt();
    return value < count ? value : fallback;
}

QStringList SettingsToLines(const Settings &settings) {
    return {settings.folder, QString::number(settings.kindIndex),
            QString::number(settings.videoIndex), QString::number(settings.audioIndex),
            settings.normalize ? QStringLiteral("1") : QStringLiteral("0")};
}
