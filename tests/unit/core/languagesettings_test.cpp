#include "core/languagesettings.h"
#include "core/uilanguage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// language.cfg names system, en, de or es; anything else keeps system and is
// named in the warning. A write keeps the lines it does not set.
TEST(LanguageSettings, ReadKeepsKnownLanguagesAndWriteKeepsOtherLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("language.cfg");
    const struct {
        const char *content;
        const char *language;
        const char *warning; // a part of it; null: none
    } cases[] = {
        {nullptr, "system", nullptr},
        {"language=de\n", "de", nullptr},
        {"# mine\r\n language = ES \r\n", "es", nullptr},
        {"language=fr\n", "system",
         "ignored \"language=fr\" (expected language=system, en, de or es)"},
        {"language=\nlanguage=en\n", "en", "ignored \"language=\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        QFile::remove(path);
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        QString warning;
        EXPECT_EQ(ReadLanguageSettings(path, &warning).language, c.language);
        if (c.warning)
            EXPECT_TRUE(warning.contains(c.warning)) << warning.toStdString();
        else
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }

    QFile::remove(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# chosen by hand\r\nlanguage=de\r\nfuture=1\r\n");
    }
    ASSERT_TRUE(WriteLanguageSettings(path, {QStringLiteral("es")}));
    EXPECT_EQ(fileBytes(path), "# chosen by hand\r\nlanguage=es\r\nfuture=1\r\n");
    EXPECT_EQ(ReadLanguageSettings(path, nullptr).language, "es");
}

// The setting wins; under system the first of the desktop's languages the
// program speaks, in any of the forms LANGUAGE, LANG or QLocale give it.
TEST(LanguageSettings, ChosenLanguageFollowsTheSettingThenTheDesktop) {
    const struct {
        const char *choice;
        QStringList preferred;
        const char *language;
    } cases[] = {
        {"de", {"es-ES"}, "de"},
        {"en", {"de-DE"}, "en"},
        {"system", {"de-AT", "en-US"}, "de"},
        {"system", {"fr-FR", "es_MX.UTF-8", "de"}, "es"},
        {"system", {"pt-BR", "fr"}, "en"},
        {"system", {"C"}, "en"},
        {"system", {}, "en"},
        {"klingon", {"DE"}, "de"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice + (" " + c.preferred.join(',')).toStdString());
        EXPECT_EQ(ChosenLanguage(c.choice, c.preferred), c.language);
    }
}
