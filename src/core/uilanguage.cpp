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

InstalledLanguage::InstalledLanguage(const QString &language)
    : language_(ProgramLanguages().first()) {
    if (language == language_ || !ProgramLanguages().contains(language))
        return;
    ours_ = std::make_unique<QTranslator>();
    if (!ours_->load(QStringLiteral(":/i18n/tavrix_") + language)) {
        ours_.reset();
        return;
    }
    qt_ = std::make_unique<QTranslator>();
    if (qt_->load(QStringLiteral("qtbase_") + language,
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt_.get());
    else
        qt_.reset();
    QCoreApplication::installTranslator(ours_.get());
    language_ = language;
}

InstalledLanguage::~InstalledLanguage() {
    if (ours_)
        QCoreApplication::removeTranslator(ours_.get());
    if (qt_)
        QCoreApplication::removeTranslator(qt_.get());
}

QString ConfiguredLanguage(QString *warning) {
    const LanguageSettings settings =
        ReadLanguageSettings(SettingsFolder() + LanguageSettingsName(), warning);
    return ChosenLanguage(settings.language, QLocale::system().uiLanguages());
}
