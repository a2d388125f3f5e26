/*
 * Builds a small tree of files and folders with fixed contents and modes, and tells later what
 * became different in it. The constructor ends with a snapshot; changes() takes a second one and
 * compares the two line by line. A line holds the relative path, the mode and, for a regular file
 * that opens, a hash of its bytes, so times and owners play no part.
 */
#include "canary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes, mode_t mode) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // The mode is set by chmod after creation because the umask would cut a mode given at
    // creation.
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

Canary::Canary(const QString &path) : path_(path) {
    QDir(path).removeRecursively();
    QDir().mkpath(path + "/12345");
    QDir().mkpath(path + "/sub");
    writeFile(path + "/canary.txt", "untouched\n", 0644);
    writeFile(path + "/download.mp4", "a file named like a partial download\n", 0640);
    writeFile(path + "/12345/download.mp4.part", "bytes\n", 0664);
    writeFile(path + "/sub/download.record", "{}\n", 0644);
    ::chmod(QFile::encodeName(path + "/12345").constData(), 0755);
    ::chmod(QFile::encodeName(path + "/sub").constData(), 0750);
    ::chmod(QFile::encodeName(path).constData(), 0755);
    made_ = snapshot();
}

QStringList Canary::snapshot() const {
    QStringList lines;
    QDirIterator it(path_, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator lists only what lies below the folder, so the folder itself is added by hand.
    QStringList paths{path_};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        struct stat st {};
        // lstat describes a link itself, so a file replaced by a link shows in the mode and its
        // target is not read.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // The octal mode includes the file type: a regular file of 0644 gives 100644.
        QString line = QDir(path_).relativeFilePath(path) + " " + QString::number(st.st_mode, 8);
        QFile file(path);
        if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
            line +=
                " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        lines << line;
    }
    lines.sort();
    return lines;
}

QString Canary::changes() const {
    const QStringList now = snapshot();
    QStringList changed;
    // An altered entry is told twice, with its old line and its new one; a removed or added entry
    // only once.
    for (const QString &line : made_)
        if (!now.contains(line))
            changed << "was: " + line;
    for (const QString &line : now)
        if (!made_.contains(line))
            changed << "now: " + line;
    return changed.join('\n');
}
