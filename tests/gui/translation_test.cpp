// The window, the settings window and the download options in German and
// Spanish: every text translated where it is known, none clipped in a
// control of fixed size.
#include "app/settingsdialog.h"
#include "core/uilanguage.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListView>
#include <gtest/gtest.h>

namespace {

// A caption as drawn: without the '&' that marks its access key.
QString drawn(const QString &text) {
    QString shown = text;
    return shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The texts of dialog-like widget w that do not fit where they are drawn.
QStringList clipped(const QWidget &w) {
    QStringList found;
    const auto report = [&found](const QWidget *control, const QString &text) {
        found << QStringLiteral("%1 \"%2\"").arg(control->objectName(), text);
    };
    for (const QLabel *label : w.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&w) || label->text().isEmpty() || label->wordWrap())
            continue;
        if (label->fontMetrics().horizontalAdvance(drawn(label->text())) >
            label->contentsRect().width())
            report(label, label->text());
    }
    for (const QPushButton *b : w.findChildren<QPushButton *>())
        if (b->isVisibleTo(&w) &&
            b->fontMetrics().horizontalAdvance(drawn(b->text())) + 8 > b->width())
            report(b, b->text());
    for (const QCheckBox *box : w.findChildren<QCheckBox *>())
        if (box->isVisibleTo(&w) && box->sizeHint().width() > box->width())
            report(box, box->text());
    for (const QGroupBox *group : w.findChildren<QGroupBox *>())
        if (group->fontMetrics().horizontalAdvance(group->title()) + 16 > group->width())
            report(group, group->title());
    return found;
}

// The access keys of w's own captions (a dialog's standard buttons are Qt's)
// that more than one of them claims.
QStringList sharedAccessKeys(const QWidget &w) {
    QMap<QChar, QStringList> claims;
    const auto claim = [&claims](const QString &text) {
        static const QRegularExpression key(QStringLiteral("&([^&])"));
        if (const QRegularExpressionMatch m = key.match(text); m.hasMatch())
            claims[m.captured(1).at(0).toLower()] << text;
    };
    for (const QLabel *label : w.findChildren<QLabel *>())
        claim(label->text());
    for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (!qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            claim(b->text());
    QStringList shared;
    for (const QStringList &texts : claims)
        if (texts.size() > 1)
            shared << texts.join(QStringLiteral(" / "));
    return shared;
}

// The items of the form's lists, which have fixed widths, each as wide as drawn.
QMap<QString, QList<int>> itemWidths(const MainWindow &w) {
    QMap<QString, QList<int>> widths;
    for (const char *name : {"kindList", "videoFormatList", "audioFormatList"}) {
        const QComboBox *list = control<QComboBox>(w, name);
        for (int i = 0; i < list->count(); ++i)
            widths[name] << list->lineEdit()->fontMetrics().horizontalAdvance(list->itemText(i));
    }
    return widths;
}

struct Language {
    const char *code;
    const char *download;      // the Download button
    const char *ready;         // the ready status
    const char *settingsTitle; // the settings window's title
    const char *chapters;      // a box of the download options
    const char *qtCancel;      // a button of Qt's own, from Qt's translations
};

const Language kLanguages[] = {
    {"de", "Herunterladen", "STATUS: BEREIT", "Einstellungen", "Kapitel &einbetten", "Abbrechen"},
    {"es", "Descargar", "ESTADO: LISTO", "Configuración", "&Incrustar capítulos", "Cancelar"},
};

} // namespace

TEST_F(WindowTest, EachLanguageIsSpokenWithoutClippedTexts) {
    // The English form first: a list item the English lets run past its box
    // may do so in a translation too, no other. The English settings window
    // holds the same rules as its translations.
    QMap<QString, QList<int>> english;
    {
        auto w = start();
        w->show();
        english = itemWidths(*w);
        SettingsDialog settings(SettingsModel{}, w.get());
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        EXPECT_EQ(clipped(settings).join("; ").toStdString(), "");
        EXPECT_EQ(sharedAccessKeys(settings).join("; ").toStdString(), "");
    }
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.code);
        const InstalledLanguage installed{QString::fromLatin1(language.code)};
        ASSERT_EQ(installed.language(), language.code);
        auto w = start();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(control<QPushButton>(*w, "downloadButton")->text(), language.download);
        EXPECT_EQ(control<QLabel>(*w, "statusLine")->accessibleName(), language.ready);
        EXPECT_EQ(clipped(*w).join("; ").toStdString(), "");
        // The captions placed on the form end before the controls right of them.
        EXPECT_LT(control<QLabel>(*w, "donateLabel")->geometry().right(),
                  control<QPushButton>(*w, "cancelButton")->x());
        EXPECT_LT(control<QLabel>(*w, "videoFormatLabel")->geometry().right(),
                  control<QComboBox>(*w, "videoFormatList")->x());
        EXPECT_LT(control<QLabel>(*w, "audioFormatLabel")->geometry().right(),
                  control<QComboBox>(*w, "audioFormatList")->x());
        const QMap<QString, QList<int>> translated = itemWidths(*w);
        for (auto list = translated.cbegin(); list != translated.cend(); ++list) {
            const int room = control<QComboBox>(*w, qPrintable(list.key()))->lineEdit()->width();
            for (int i = 0; i < list->size(); ++i)
                EXPECT_LE(list->at(i), qMax(room, english[list.key()].value(i)))
                    << list.key().toStdString() << " row " << i << ": "
                    << control<QComboBox>(*w, qPrintable(list.key()))->itemText(i).toStdString();
        }

        SettingsDialog settings(SettingsModel{}, w.get());
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        EXPECT_EQ(settings.windowTitle(), language.settingsTitle);
        EXPECT_EQ(clipped(settings).join("; ").toStdString(), "");
        EXPECT_EQ(sharedAccessKeys(settings).join("; ").toStdString(), "");
        auto *cancel = settings.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
        EXPECT_EQ(drawn(cancel->text()), language.qtCancel);
        settings.close();

        control<QAction>(*w, "downloadOptionsAction")->trigger();
        auto *options = control<QDialog>(*w, "downloadOptionsDialog");
        ASSERT_TRUE(options);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
        EXPECT_EQ(control<QCheckBox>(*options, "embedChapters")->text(), language.chapters);
        EXPECT_EQ(clipped(*options).join("; ").toStdString(), "");
        EXPECT_EQ(sharedAccessKeys(*options).join("; ").toStdString(), "");
        options->close();
    }
}

// The Language row shows the stored choice and Save writes the new one to
// language.cfg, the other settings' files untouched; it says when it applies.
TEST(LanguageRowTest, ShowsTheChoiceAndSaveWritesLanguageCfg) {
    QTemporaryDir folder;
    SettingsModel model;
    model.language.language = QStringLiteral("es");
    SettingsDialog dialog(model);
    auto *row = dialog.findChild<QComboBox *>(QStringLiteral("languageField"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentText(), QStringLiteral("Español"));
    EXPECT_EQ(row->accessibleName(), "Language");
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("languageNote"))->text(),
              "A change of language applies at the next start.");
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Up); // Deutsch, above Español
    const SettingsModel edited = dialog.edited(nullptr);
    EXPECT_EQ(edited.language.language, "de");
    QString failed;
    ASSERT_TRUE(SettingsDialog::Save(model, edited, folder.path() + "/", &failed))
        << failed.toStdString();
    EXPECT_EQ(ReadLanguageSettings(folder.filePath("language.cfg"), nullptr).language, "de");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"language.cfg"});
}
