#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A settings file is a few lines; anything longer is not one.
inline constexpr qint64 kSettingsFileLimit = 64 * 1024;

// A settings file as read at start-up: only a regular file is opened, never
// waited on (a FIFO, device or folder under its name is refused at once),
// and at most maxBytes of it are read.
struct SettingsFile {
    bool exists = false;
    bool cut = false; // longer than maxBytes: only its beginning is in bytes
    QByteArray bytes;
    QString problem; // why it could not be read; empty when it was
};
SettingsFile ReadSettingsFile(const QString &path, qint64 maxBytes = kSettingsFileLimit);

// A line of a settings file as a warning may quote it: at most 40
// characters, anything unprintable as '?', "..." where it was cut.
QString SettingsExcerpt(const QByteArray &line);

// The key=value files (transfer.cfg, queue.cfg, audio.cfg): lines of
// "name=value", blanks around either ignored, empty lines and lines starting
// with '#' skipped. Each setting goes to take, which says whether it
// understood it; a line it did not is quoted in *warning (the last such
// line), followed by " (expected " + expected + ")". A file that cannot be
// read sets nothing and *warning says why; a missing one sets nothing.
// warning may be null.
using TakeSetting = std::function<bool(const QByteArray &name, const QByteArray &value)>;
void ReadKeyValueFile(const QString &path, const TakeSetting &take, const QString &expected,
                      QString *warning);

// A new line for each setting a file holds, by the name that line sets; an
// empty line: the setting's line goes.
using SettingLines = QList<std::pair<QByteArray, QByteArray>>;
// Which setting a line of a file sets; empty for none (a comment, a blank,
// anything not understood).
using SettingNameOf = std::function<QByteArray(const QByteArray &line)>;

// The file's text with its settings replaced: the first line that sets a
// name takes that name's new line (its CR, if it had one, kept), later lines
// for the same name go, names the text lacks are added at its end, and every
// other line stays byte for byte, so a hand-edited file survives a write.
QByteArray MergeSettingLines(const QByteArray &old, const SettingLines &lines,
                             const SettingNameOf &nameOf);
// The name a key=value line sets.
QByteArray KeyValueName(const QByteArray &line);

// Writes path through a temporary file and a rename, its new text made from
// what it holds now (empty when it is missing); compose gives none when the
// new text cannot keep what is there. False, and the file untouched, then
// and when it cannot be written or when what is there cannot be read whole
// (not a regular file, unreadable, longer than a settings file): a write
// never loses what it could not read.
bool WriteSettingsFile(
    const QString &path,
    const std::function<std::optional<QByteArray>(const QByteArray &old)> &compose);
