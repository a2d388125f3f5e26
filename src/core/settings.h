#pragma once

#include <QString>

#include <optional>

// cfg.txt: five lines ended by CR LF: download folder, kind index, video
// conversion index, audio format index, "1"/"0" for normalisation. Lines
// after the fifth are no setting of this version; a write keeps them.
struct WindowSettings {
    QString folder; // empty: the default download folder
    // Rows of the window's lists; -1: the list's default. A row past the
    // end of its list is the front end's to refuse.
    int kindIndex = -1;
    int videoIndex = -1;
    int audioIndex = -1;
    std::optional<bool> normalize; // none: the box's default
};

// The file's settings; a line missing at the end, or one that says nothing
// this version reads, keeps the default. A file that exists but cannot be
// read gives the defaults, and *warning (when given) then says why; it is
// emptied otherwise.
WindowSettings ReadWindowSettings(const QString &path, QString *warning = nullptr);

// The content of a new file.
WindowSettings DefaultWindowSettings(const QString &downloadFolder);

// Writes the five lines (a row of -1 as "-1", a normalisation of none as an
// empty line), the lines after them kept as they were; false when the file
// cannot be written (see WriteSettingsFile).
bool WriteWindowSettings(const QString &path, const WindowSettings &settings);

inline QString WindowSettingsName() {
    return QStringLiteral("cfg.txt");
}
