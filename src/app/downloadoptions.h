#pragma once

#include "core/extraschoice.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// A download's own choices of what it keeps beside picture and sound:
// subtitle languages, whether automatic captions count, subtitles beside
// the file or alone, chapters embedded or one file per chapter, a section,
// sponsor segments marked or cut and of which categories. Every
// control has a caption a screen reader reads and is reached by Tab in the
// order shown. The window places it where its
// download options belong and reads choice() when Download is pressed.
class DownloadOptions : public QWidget {
    Q_OBJECT
public:
    explicit DownloadOptions(QWidget *parent = nullptr);

    // The choice as the controls show it; nothing while the languages or the
    // section field holds text that says nothing (the field's note says so).
    std::optional<ExtrasChoice> choice() const;
    // Shows choice (the settings' defaults, or an item's own).
    void setChoice(const ExtrasChoice &choice);

    // The sponsor segment modes as shown, in the order of SponsorChoice::Mode.
    static QStringList SponsorModeTexts();
    // What is wrong with text as sponsor segment categories; empty when it reads.
    static QString SponsorCategoriesProblem(const QString &text);

signals:
    void changed();

private:
    void update();

    QLineEdit *languages_;
    QLabel *languagesNote_;
    QCheckBox *automatic_;
    QCheckBox *beside_;
    QCheckBox *only_;
    QCheckBox *chapters_;
    QCheckBox *split_;
    QLineEdit *section_;
    QLabel *sectionNote_;
    QComboBox *sponsor_;
    QLineEdit *sponsorCategories_;
    QLabel *sponsorNote_;
    QString sponsorApi_; // the settings', kept as shown
};
