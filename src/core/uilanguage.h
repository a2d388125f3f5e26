#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

// The language the programs speak: choice is language.cfg's setting
// (system, en, de, es); under system the first of preferred (the desktop's
// languages, most wanted first, as QLocale::uiLanguages gives them) that the
// program is written in, English when none is. Always one of ProgramLanguages().
QString ChosenLanguage(const QString &choice, const QStringList &preferred);

// A language's translations, installed in the application while this lives:
// Qt's own (its dialogs' buttons and texts, from Qt's translations folder;
// none when that package is missing) and ours, built into the program.
// Nothing for English, the source. Make it before the first text is made.
class InstalledLanguage {
public:
    explicit InstalledLanguage(const QString &language);
    ~InstalledLanguage();
    InstalledLanguage(const InstalledLanguage &) = delete;
    InstalledLanguage &operator=(const InstalledLanguage &) = delete;

    // The language now spoken: English when ours could not be loaded.
    QString language() const { return language_; }

private:
    std::unique_ptr<QTranslator> qt_;
    std::unique_ptr<QTranslator> ours_;
    QString language_;
};

// The language language.cfg of the settings folder chooses, else the
// desktop's; a file that cannot be read leaves the choice to the desktop,
// and *warning says why.
QString ConfiguredLanguage(QString *warning);
