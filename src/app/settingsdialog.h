#pragma once

#include "core/settingsmodel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

// The settings window: the settings beyond the form, each written to its own
// file in that file's format (a line it does not know kept as it is). It
// edits a copy of the settings model; the window applies what it gives back.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(const SettingsModel &model, QWidget *parent = nullptr);

    // The model as the fields say; fields that do not read (a speed limit
    // or a proxy that is none) keep what was there, and *problem says which.
    SettingsModel edited(QString *problem) const;

    // Writes the files of the sections that differ from before into folder;
    // false, with the files that failed in *failed, when one cannot be written.
    static bool Save(const SettingsModel &before, const SettingsModel &after, const QString &folder,
                     QString *failed);

private:
    void acceptIfValid();
    // The download folder (cfg.txt's), with Browse...
    void addFolderRow(QFormLayout *form);
    // The defaults of a download's subtitles, chapters and sponsor segments
    // (extras.cfg), and what the history skips (queue.cfg).
    void addExtrasRows(QFormLayout *form);
    void addSponsorRows(QFormLayout *form);
    void editFolder(SettingsModel &m, QString *problem) const;
    void editExtras(SettingsModel &m, QString *problem) const;
    void editSponsor(SettingsModel &m, QString *problem) const;

    SettingsModel model_;
    // The download folder, the extras' defaults and what the history skips.
    QLineEdit *folder_ = nullptr;
    QLineEdit *languages_ = nullptr;
    QCheckBox *automatic_ = nullptr;
    QCheckBox *beside_ = nullptr;
    QCheckBox *chapters_ = nullptr;
    QCheckBox *split_ = nullptr;
    QComboBox *sponsor_ = nullptr;
    QLineEdit *sponsorCategories_ = nullptr;
    QLineEdit *sponsorApi_ = nullptr;
    QComboBox *skip_ = nullptr;
    QSpinBox *connections_;
    QSpinBox *parallel_;
    QLineEdit *limit_;
    QLineEdit *proxy_;
    QComboBox *mode_;
    QDoubleSpinBox *target_;
    QDoubleSpinBox *ceiling_;
    QCheckBox *tags_;
    QLineEdit *cookies_;
    QLineEdit *browser_;
    QCheckBox *keepYtdlp_ = nullptr;
    // The language of both programs, from their next start.
    QComboBox *language_ = nullptr;
    QLabel *problem_;
};
