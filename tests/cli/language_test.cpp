// tavrix-cli in the user's language: the desktop's (LANGUAGE, LANG) unless
// language.cfg names one.
#include "clifixture.h"

#include <QDir>
#include <QFile>

namespace {

struct Case {
    const char *name;
    const char *languageVariable; // LANGUAGE; null: unset
    const char *lang;             // LANG
    const char *setting;          // language.cfg's content; null: no file
    const char *usageError;       // the line that names the mistake
    const char *hint;             // the line after it
};

const Case kCases[] = {
    {"LANGUAGE", "de", "C.UTF-8", nullptr, "tavrix-cli: kein Befehl angegeben",
     "„tavrix-cli --help“ liefert weitere Informationen."},
    {"LANG alone", nullptr, "es_ES.UTF-8", nullptr, "tavrix-cli: no se indicó ningún comando",
     "Pruebe «tavrix-cli --help» para más información."},
    {"language.cfg over LANGUAGE", "de", "C.UTF-8", "language=es\n",
     "tavrix-cli: no se indicó ningún comando", "Pruebe «tavrix-cli --help» para más información."},
    {"English chosen", "de", "de_DE.UTF-8", "language=en\n", "tavrix-cli: no command given",
     "Try 'tavrix-cli --help' for more information."},
};

} // namespace

TEST_F(CliTest, UsageAndErrorsSpeakTheChosenLanguage) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(configDir() + "/language.cfg");
        if (c.setting) {
            QDir().mkpath(configDir());
            QFile f(configDir() + "/language.cfg");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.setting);
        }
        QProcess process;
        QProcessEnvironment env = programEnvironment();
        env.remove("LANGUAGE");
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        if (c.languageVariable)
            env.insert("LANGUAGE", c.languageVariable);
        env.insert("LANG", c.lang);
        process.setProcessEnvironment(env);
        process.start(TAVRIX_CLI, {});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2);
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, (QStringList{c.usageError, c.hint}));
    }
    // The usage itself, translated block by block, the commands' forms as typed.
    QFile::remove(configDir() + "/language.cfg");
    QProcess process;
    QProcessEnvironment env = programEnvironment();
    env.insert("LANGUAGE", "de");
    process.setProcessEnvironment(env);
    process.start(TAVRIX_CLI, {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString usage = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(usage.startsWith("Aufruf:\n  tavrix-cli check URL")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("  --jobs N           Downloads gleichzeitig (1-4, Vorgabe 2)\n"))
        << usage.toStdString();
    // What was translated keeps to a terminal's 80 columns.
    for (const QString &line : usage.mid(usage.indexOf("\n\n")).split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}
