/*
 * Reads and writes the language choice through the shared settings-file helpers, supplying the
 * rule for an acceptable line and the spelling of the written one.
 */
#include "core/languagesettings.h"

#include "core/settingsfile.h"

QStringList ProgramLanguages() {
    // The reader accepts just these codes besides system; its hint text repeats them and must be
    // changed along with this list.
    return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es")};
}

LanguageSettings ReadLanguageSettings(const QString &path, QString *warning) {
    LanguageSettings settings;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            // Lower-cased before the check, so "DE" passes and is stored as "de".
            const QString language = QString::fromLatin1(value).toLower();
            if (name != "language" ||
                (language != QLatin1String("system") && !ProgramLanguages().contains(language)))
                return false;
            settings.language = language;
            return true;
        },
        QStringLiteral("language=system, en, de or es"), warning);
    return settings;
}

bool WriteLanguageSettings(const QString &path, const LanguageSettings &settings) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(old, {{"language", "language=" + settings.language.toLatin1()}},
                                 KeyValueName);
    });
}
