#include "core/ytdlpoptions.h"

#include "core/settingsfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCookies = QStringLiteral("--cookies");
const QString kBrowser = QStringLiteral("--cookies-from-browser");
const QString kKeepCurrent = QStringLiteral("keep-yt-dlp-current");

// A line's option and its value: split at the first space or "=".
std::pair<QString, QString> optionOf(const QString &line) {
    qsizetype cut = line.indexOf(QLatin1Char(' '));
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && (cut < 0 || eq < cut))
        cut = eq;
    return {line.left(cut), cut < 0 ? QString() : line.mid(cut + 1).trimmed()};
}

} // namespace

QStringList YtdlpUserOptions::arguments() const {
    QStringList args;
    if (!cookiesFile.isEmpty())
        args << kCookies << cookiesFile;
    if (!browser.isEmpty())
        args << kBrowser << browser;
    return args;
}

QString YtdlpConfigName() {
    return QStringLiteral("ytdlp.cfg");
}

YtdlpUserOptions ReadYtdlpConfig(const QString &path, QStringList *warnings) {
    YtdlpUserOptions options;
    const SettingsFile file = ReadSettingsFile(path);
    if (!file.problem.isEmpty()) {
        warnings->append(QStringLiteral("%1 cannot be read: %2").arg(path, file.problem));
        return options;
    }
    const QStringList lines = QString::fromUtf8(file.bytes).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto [name, value] = optionOf(line);
        if (name == kCookies && !value.isEmpty())
            options.cookiesFile = QFileInfo(QFileInfo(path).dir(), value).absoluteFilePath();
        else if (name == kBrowser && !value.isEmpty() && !value.startsWith(QLatin1Char('-')))
            options.browser = value;
        else if (const QString flag = QString(value).remove(QLatin1Char('=')).trimmed();
                 name == kKeepCurrent &&
                 (flag == QLatin1String("yes") || flag == QLatin1String("no")))
            options.keepCurrent = flag == QLatin1String("yes");
        else
            warnings->append(QStringLiteral("%1, line %2 ignored: only --cookies FILE and "
                                            "--cookies-from-browser NAME are read there")
                                 .arg(path)
                                 .arg(i + 1));
    }
    return options;
}

bool WriteYtdlpConfig(const QString &path, const YtdlpUserOptions &options) {
    const auto line = [](const QString &name, const QString &value) {
        return value.isEmpty() ? QByteArray() : (name + QLatin1Char(' ') + value).toUtf8();
    };
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(
            old,
            {{kCookies.toUtf8(), line(kCookies, options.cookiesFile)},
             {kBrowser.toUtf8(), line(kBrowser, options.browser)},
             {kKeepCurrent.toUtf8(),
              line(kKeepCurrent, options.keepCurrent ? QStringLiteral("yes") : QString())}},
            [](const QByteArray &raw) {
                const QString text = QString::fromUtf8(raw).trimmed();
                const QString name = optionOf(text).first;
                return name == kCookies || name == kBrowser || name == kKeepCurrent ? name.toUtf8()
                                                                                    : QByteArray();
            });
    });
}
