#pragma once

#include <QString>
#include <QStringList>

// language.cfg, beside cfg.txt: lines of "name=value"; today one name,
// "language": system (the desktop's languages decide: LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), en, de or es. A missing file or name keeps system.
// *warning says what could not be read, else stays empty. Both programs read
// it once at start: a change applies at the next start.
struct LanguageSettings {
    QString language = QStringLiteral("system");
};
LanguageSettings ReadLanguageSettings(const QString &path, QString *warning);
// Writes the setting, every other line kept; false when it cannot.
bool WriteLanguageSettings(const QString &path, const LanguageSettings &settings);

// The languages the program is written in, English (the source) first.
QStringList ProgramLanguages();

// The file's name in the settings folder.
inline QString LanguageSettingsName() {
    return QStringLiteral("language.cfg");
}
