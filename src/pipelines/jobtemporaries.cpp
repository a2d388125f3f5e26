/*
 * Remembers each path it made or was given, so that removeAll can delete the files and then call
 * ReleaseTemp for each path; a repeated call finds an empty list.
 */
#include "pipelines/jobtemporaries.h"

#include "core/fileutil.h"

#include <QFile>

QString JobTemporaries::make(const QString &folder, const QString &stem, const QString &ext) {
    const QString path = NewTempIn(folder, stem, ext);
    paths_ << path;
    return path;
}

void JobTemporaries::removeAll() {
    for (const QString &path : std::as_const(paths_)) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".part"));
        ReleaseTemp(path);
    }
    paths_.clear();
}
