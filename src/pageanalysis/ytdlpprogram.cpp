#include "pageanalysis/ytdlpprogram.h"

#include "core/userinfo.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

QString FindYtdlp(QString *whyMissing) {
    const QString configured = qEnvironmentVariable("TAVRIX_YTDLP");
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
        *whyMissing = QStringLiteral("yt-dlp not found at %1 (TAVRIX_YTDLP)").arg(configured);
        return {};
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
    if (found.isEmpty())
        *whyMissing = QStringLiteral("yt-dlp not found: pages of other sites need it");
    return found;
}

YtdlpCommand YtdlpExtractCommand(const QString &url, const QStringList &userArguments) {
    YtdlpCommand command;
    command.args = {QStringLiteral("--ignore-config"), QStringLiteral("--dump-single-json"),
                    QStringLiteral("--flat-playlist"), QStringLiteral("--no-playlist"),
                    QStringLiteral("--no-warnings")};
    command.args += userArguments;
    if (!HasUserInfo(url)) {
        command.args << QStringLiteral("--") << url;
        return command;
    }
    // A batch file holds one address a line: a line break must not make two.
    command.args << QStringLiteral("--batch-file") << QStringLiteral("/dev/stdin");
    command.input = QString(url)
                        .replace(QLatin1Char('\r'), QLatin1String("%0D"))
                        .replace(QLatin1Char('\n'), QLatin1String("%0A"))
                        .toUtf8() +
                    '\n';
    return command;
}

QString YtdlpCommandText(const QString &program, const QStringList &args) {
    QString text = program;
    for (const QString &arg : args)
        text += QLatin1Char(' ') + arg;
    return text;
}

bool TakeYtdlpVersionTurn(const QString &program) {
    static QSet<QString> asked;
    if (asked.contains(program))
        return false;
    asked.insert(program);
    return true;
}
