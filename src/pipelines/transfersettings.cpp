/*
 * Parses a small text of name=value lines into transfer options, starting from the defaults so
 * that a refused line changes nothing but the warning.
 */
#include "pipelines/transfersettings.h"

#include "core/settingsfile.h"

TransferOptions ReadTransferSettings(const QString &path, QString *warning) {
    TransferOptions options;
    // A settings file is a few lines; anything longer is not one.
    const SettingsFile file = ReadSettingsFile(path, 64 * 1024);
    if (!file.problem.isEmpty()) {
        *warning = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.problem;
        return options;
    }
    const QList<QByteArray> lines = file.bytes.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // With no equals sign this is -1, and the equals > 0 test below sends the line to the
        // warning; "=4" gives 0 and goes the same way.
        const qsizetype equals = line.indexOf('=');
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        // A later good line overrides an earlier one, while "connections=20" keeps the number set
        // so far.
        if (equals > 0 && name == "connections" && ok && number >= 1 &&
            number <= TransferOptions::kMaxConnections) {
            options.connections = number;
            continue;
        }
        *warning = path + QStringLiteral(": ignored \"") + SettingsExcerpt(line) +
                   QStringLiteral("\" (expected connections=1 to 16)");
    }
    return options;
}
