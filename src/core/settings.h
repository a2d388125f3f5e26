#pragma once

#include <QString>
#include <QStringList>

// cfg.txt: five lines ended by CR LF: download folder, kind index, video
// conversion index, audio format index, "1"/"0" for normalisation.
struct Settings {
    QString folder;
    int kindIndex = 0;
    int videoIndex = 0;
    int audioIndex = 0;
    bool normalize = true;
};

// The five lines of the file; a line missing at the end reads as empty. A
// file that exists but cannot be read reads as five empty lines, and
// *warning (when given) then says why; it is emptied otherwise.
QStringList ReadSettingsLines(const QString &path, QString *warning = nullptr);

// The default content for a new file.
QStringList DefaultSettingsLines(const QString &downloadFolder);

// Creates the file with the given lines; false when it cannot be written.
bool WriteSettingsLines(const QString &path, const QStringList &lines);

// A list index from a settings line: the value when the line is a
// non-negative decimal below count, else fallback.
int SettingsIndex(const QString &line, int count, int fallback);

QStringList SettingsToLines(const Settings &settings);
