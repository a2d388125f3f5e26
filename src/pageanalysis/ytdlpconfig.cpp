/*
 * Decides which cookie options go to yt-dlp. Options set from within the program win; until then
 * each call of CurrentYtdlpOptions reads the settings file anew, so an edit counts from the next
 * call. The parser knows two option names and turns any other line that is neither blank nor a
 * comment into a warning.
 */
#include "pageanalysis/ytdlpconfig.h"

#include "core/fileutil.h"
#include "core/settingsfile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

constexpr qint64 kLongestFile = 64 * 1024;

// Empty until SetYtdlpOptions is first called; after that even blank options keep the file from
// being read.
std::optional<YtdlpUserOptions> &SetOptions() {
    static std::optional<YtdlpUserOptions> options;
    return options;
}

} // namespace

QStringList YtdlpUserOptions::arguments() const {
    QStringList args;
    if (!cookiesFile.isEmpty())
        args << QStringLiteral("--cookies") << cookiesFile;
    if (!browser.isEmpty())
        args << QStringLiteral("--cookies-from-browser") << browser;
    return args;
}

QString YtdlpConfigName() {
    return QStringLiteral("ytdlp.cfg");
}

YtdlpUserOptions ReadYtdlpConfig(const QString &path, QStringList *warnings) {
    YtdlpUserOptions options;
    const SettingsFile file = ReadSettingsFile(path, kLongestFile);
    if (!file.problem.isEmpty()) {
        warnings->append(QStringLiteral("%1 cannot be read: %2").arg(path, file.problem));
        return options;
    }
    const QStringList lines = QString::fromUtf8(file.bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The name ends at the first space or "=": "--cookies a=b.txt" is cut at 9, not at 11, so
        // the value stays "a=b.txt". With neither, cut is -1 and left() gives the whole line.
        qsizetype cut = line.indexOf(QLatin1Char(' '));
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && (cut < 0 || eq < cut))
            cut = eq;
        const QString name = line.left(cut);
        const QString value = cut < 0 ? QString() : line.mid(cut + 1).trimmed();
        // A relative path is taken from the config file's folder, not from the working directory.
        // A later line replaces an earlier one.
        if (name == QLatin1String("--cookies") && !value.isEmpty())
            options.cookiesFile = QFileInfo(QFileInfo(path).dir(), value).absoluteFilePath();
        else if (name == QLatin1String("--cookies-from-browser") && !value.isEmpty() &&
                 !value.startsWith(QLatin1Char('-')))
            options.browser = value;
        else
            warnings->append(QStringLiteral("%1, line %2 ignored: only --cookies FILE and "
                                            "--cookies-from-browser NAME are read there")
                                 .arg(path)
                                 .arg(i + 1));
    }
    return options;
}

YtdlpUserOptions CurrentYtdlpOptions(QStringList *warnings) {
    if (SetOptions())
        return *SetOptions();
    return ReadYtdlpConfig(SettingsFolder() + YtdlpConfigName(), warnings);
}

void SetYtdlpOptions(const YtdlpUserOptions &options) {
    SetOptions() = options;
}
