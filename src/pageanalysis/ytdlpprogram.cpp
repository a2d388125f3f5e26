#include "pageanalysis/ytdlpprogram.h"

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

QStringList YtdlpExtractArguments(const QString &url, const QStringList &userArguments) {
    return QStringList{QStringLiteral("--ignore-config"), QStringLiteral("--dump-single-json"),
                       QStringLiteral("--flat-playlist"), QStringLiteral("--no-playlist"),
                       QStringLiteral("--no-warnings")} +
           userArguments + QStringList{QStringLiteral("--"), url};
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
