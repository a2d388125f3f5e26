#include "pipelines/transfersettings.h"

#include <QFile>

TransferOptions ReadTransferSettings(const QString &path, QString *warning) {
    TransferOptions options;
    QFile file(path);
    if (!file.exists())
        return options;
    if (!file.open(QIODevice::ReadOnly)) {
        *warning =
            QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return options;
    }
    // A settings file is a few lines; anything longer is not one.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        if (equals > 0 && name == "connections" && ok && number >= 1 &&
            number <= TransferOptions::kMaxConnections) {
            options.connections = number;
            continue;
        }
        *warning = path + QStringLiteral(": ignored \"") + QString::fromUtf8(line) +
                   QStringLiteral("\" (expected connections=1 to 16)");
    }
    return options;
}
