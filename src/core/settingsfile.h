#pragma once

#include <QByteArray>
#include <QString>

// A settings file as read at start-up: only a regular file is opened, never
// waited on (a FIFO, device or folder under its name is refused at once),
// and at most maxBytes of it are read.
struct SettingsFile {
    bool exists = false;
    QByteArray bytes;
    QString problem; // why it could not be read; empty when it was
};
SettingsFile ReadSettingsFile(const QString &path, qint64 maxBytes);

// A line of a settings file as a warning may quote it: at most 40
// characters, anything unprintable as '?', "..." where it was cut.
QString SettingsExcerpt(const QByteArray &line);
