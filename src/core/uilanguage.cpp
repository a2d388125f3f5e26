#include "core/uilanguage.h"

#include "core/fileutil.h"
#include "core/languagesettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString ChosenLanguage(const QString &choice, const QStringList &preferred) {
    const QStringList known = ProgramLanguages();
    if (known.contains(choice))
        return choice;
    for (const QString &wanted : preferred) {
        // "de-AT", "de_DE.UTF-8", "es": the language is the part before the region.
        const QString language = wanted.section(QLatin1Char('-'), 0, 0)
                                     .section(QLatin1Char('_'), 0, 0)
                                     .section(QLatin1Char('.'), 0, 0)
                                     .toLower();
        if (known.contains(language))
            return language;
    }
    return known.first();
}

QString InstallTranslations(const QString &language) {
    if (language == ProgramLanguages().first())
        return language;
    // Owned by the application, they live as long as it does.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto *ours = new QTranslator(QCoreApplication::instance());
    if (!ours->load(QStringLiteral(":/i18n/tavrix_") + language))
        return ProgramLanguages().first();
    QCoreApplication::installTranslator(ours);
    return language;
}

QString InstallChosenTranslations(QString *warning) {
    const LanguageSettings settings =
        ReadLanguageSettings(SettingsFolder() + LanguageSettingsName(), warning);
    return InstallTranslations(ChosenLanguage(settings.language, QLocale::system().uiLanguages()));
}
