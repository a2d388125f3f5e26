#pragma once

#include <QString>
#include <QStringList>

// The language the programs speak: choice is language.cfg's setting
// (system, en, de, es); under system the first of preferred (the desktop's
// languages, most wanted first, as QLocale::uiLanguages gives them) that the
// program is written in, English when none is. Always one of ProgramLanguages().
QString ChosenLanguage(const QString &choice, const QStringList &preferred);

// Installs Qt's own translations for language (its dialogs' buttons and
// texts, from Qt's translations folder; none when that package is missing)
// and ours, built into the program. Nothing for English, the source.
// Returns the language now spoken.
QString InstallTranslations(const QString &language);

// Reads language.cfg of the settings folder and installs what it chooses;
// a file that cannot be read leaves the choice to the desktop, and *warning
// says why.
QString InstallChosenTranslations(QString *warning);
